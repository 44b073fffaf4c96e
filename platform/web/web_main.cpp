// The web host: the page's script (page/qc.js) owns the loop and the input
// and calls these entries. Frames are steps of exactly 1/60 s, as in the
// headless runner, so that a replay gives the same dump in the page as there;
// the page decides how many steps the time that passed is worth. The frame is
// drawn by the GPU renderer into the canvas's WebGL 2 context, or by the
// software renderer as pixels the page puts into a 2D canvas.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "showcase/Framework_Showcase.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/gl_frame.h"
#include "fw/gpu.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/object.h"
#include "headless/dump.h"
#include "headless/runner.h"
#include "common/demoClass.h"
#include "web_host.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct WebHost {
    std::unique_ptr<AppDelegate> app;
    fw::Image frame;
    bool started = false;
    // The canvas's WebGL 2 context, and the GPU renderer in it (null: frames
    // are drawn in software and copied in through glFrame).
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<fw::GlRenderer> gl;
    std::unique_ptr<fw::GlFrame> glFrame;
    bool contextLost = false;
    std::vector<fw::DrawQuad> quads;
};

WebHost& host() {
    static WebHost h;
    return h;
}

fw::TouchPhase phaseOf(int p) {
    switch (p) {
        case 0: return fw::TouchPhase::Began;
        case 1: return fw::TouchPhase::Moved;
        case 2: return fw::TouchPhase::Ended;
        default: return fw::TouchPhase::Cancelled;
    }
}

}  // namespace

extern "C" {

// resources: the folder of the game's assets; data: the writable folder (the
// page mounts persistent storage there); scene: empty for the splash;
// realClock: the gesture layer's clock follows the wall clock (play) or the
// steps (replays, where it must match the headless runner).
EMSCRIPTEN_KEEPALIVE int qc_start(const char* resources, const char* data, const char* scene, double seed,
                                  int widthPx, int heightPx, int realClock) {
    WebHost& h = host();
    if (h.started) {
        fw::log("web: the game is already running");
        return 0;
    }
    // An unknown scene gets start-up's own log line and an empty scene.
    const std::string first = scene ? scene : "";
    auto& d = fw::Director::shared();
    if (!(seed >= 0 && seed < 1.8e19)) {
        fw::log("web: seed %g is not a whole number from 0 up; seeding with 1", seed);
        seed = 1;
    }
    d.random().seed(static_cast<unsigned long long>(seed));
    d.setFrameSize(widthPx, heightPx);
    fw::FileUtils::shared().setSearchPaths({resources ? resources : "/res"});
    fw::FileUtils::shared().setWritablePath(data ? data : "/data");
    installWebFileHooks();
    d.store().setPath(fw::FileUtils::shared().writableFile("UserDefault.kv"));
    if (realClock) d.setClock(std::make_shared<fw::SystemClock>());
    d.audio().setBackend(makeWebAudioBackend());
    setHostBridge(makeWebHostBridge());
    // A replay's steps end in a dump, which reads the records; play reads none.
    keepRecords(!realClock);

    registerShowcaseScene();
    h.app = std::make_unique<AppDelegate>(first);
    d.setApplication(h.app.get());
    if (!h.app->applicationDidFinishLaunching()) {
        fw::log("web: start-up failed");
        return 0;
    }
    h.started = true;
    return 1;
}

EMSCRIPTEN_KEEPALIVE void qc_resize(int widthPx, int heightPx) { fw::Director::shared().setFrameSize(widthPx, heightPx); }

// 1: fill (the canvas is the whole page, the design space centred in it); 0:
// exact (the canvas is the game's view, stretched to it). Before qc_start.
EMSCRIPTEN_KEEPALIVE void qc_fit(int fill) {
    fw::Director::shared().setFitPolicy(fill ? fw::FitPolicy::Fill : fw::FitPolicy::Exact);
}

// Runs `steps` frames; returns how many ran (none while in the background).
EMSCRIPTEN_KEEPALIVE int qc_step(int steps) {
    auto& d = fw::Director::shared();
    if (!host().started) return 0;
    int ran = 0;
    for (int i = 0; i < steps && d.isAnimating(); ++i, ++ran) {
        fw::AutoreleasePool pool;
        d.mainLoop(static_cast<float>(kStep));
    }
    return ran;
}

// Draws the running scene; the pixels (RGBA, opaque) stay valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* qc_draw() {
    WebHost& h = host();
    if (!h.started) return nullptr;
    fw::Director::shared().drawScene(h.frame);
    return h.frame.pixels.data();
}
EMSCRIPTEN_KEEPALIVE int qc_frame_width() { return host().frame.width; }
EMSCRIPTEN_KEEPALIVE int qc_frame_height() { return host().frame.height; }

// Makes the canvas's WebGL 2 context and the GPU renderer in it. 2: frames
// are drawn on the GPU; 1: the context works but the renderer could not start,
// so frames are drawn in software and copied into it; 0: no WebGL 2 (one log
// line), the page draws qc_draw's pixels in a 2D canvas.
EMSCRIPTEN_KEEPALIVE int qc_gl_start() {
    WebHost& h = host();
    if (!h.context) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.majorVersion = 2;
        a.minorVersion = 0;
        // Opaque like the 2D canvas; no multisampling, so an edge is the renderer's own.
        a.alpha = false;
        a.depth = false;
        a.stencil = false;
        a.antialias = false;
        a.premultipliedAlpha = true;
        a.preserveDrawingBuffer = false;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE made = emscripten_webgl_create_context("#game", &a);
        if (made <= 0) {
            fw::log("web: no WebGL 2 context (%d); drawing in software", static_cast<int>(made));
            return 0;
        }
        h.context = made;
    }
    if (emscripten_webgl_make_context_current(h.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        fw::log("web: the WebGL 2 context cannot be made current; drawing in software");
        return 0;
    }
    if (!h.glFrame) h.glFrame = std::make_unique<fw::GlFrame>();
    if (!h.gl) h.gl = fw::GlRenderer::create();
    if (!h.gl) {
        fw::log("web: the GPU renderer cannot start; frames are drawn in software and shown through WebGL");
        return 1;
    }
    fw::Director::shared().setPicturesReleasedHook([] {
        if (host().gl) host().gl->releaseUnused();
    });
    return 2;
}

// The page's word that the context is gone (webglcontextlost), and that it is
// back (webglcontextrestored): every GL name is gone with it, and the next
// frame makes them again from the pictures.
EMSCRIPTEN_KEEPALIVE void qc_gl_lost() {
    if (!host().context) return;
    host().contextLost = true;
    fw::log("web: the WebGL context is lost");
}
EMSCRIPTEN_KEEPALIVE void qc_gl_restored() {
    WebHost& h = host();
    if (!h.context) return;
    if (h.gl) h.gl->contextLost();
    if (h.glFrame) h.glFrame->contextLost();
    h.contextLost = false;
    fw::log("web: the WebGL context is back");
}

// Draws the running scene into the canvas's WebGL context: 1 when drawn, 0
// when it cannot be (not started, no context, the context lost).
EMSCRIPTEN_KEEPALIVE int qc_draw_gl() {
    WebHost& h = host();
    if (!h.started || !h.context || h.contextLost || !h.glFrame) return 0;
    auto& d = fw::Director::shared();
    d.buildDrawList(h.quads);
    const int w = d.frameWidth(), ht = d.frameHeight();
    if (h.gl && h.gl->drawToFramebuffer(h.quads, w, ht, fw::Color4B{0, 0, 0, 255})) return 1;
    // The GPU could not draw this one: the same quads in software, copied in.
    if (h.frame.width != w || h.frame.height != ht) h.frame = fw::Image(w, ht);
    d.renderer().clear(h.frame, fw::Color4B{0, 0, 0, 255});
    d.renderer().draw(h.quads, h.frame);
    return h.glFrame->upload(h.frame) && h.glFrame->show(0, w, ht, 0, 0, w, ht) ? 1 : 0;
}

// The last frame's draw calls, texture switches, runs and bytes uploaded, for the benchmark.
EMSCRIPTEN_KEEPALIVE double qc_gl_stat(int which) {
    const WebHost& h = host();
    if (!h.gl) return -1;
    const fw::GpuFrameStats& s = h.gl->lastFrame();
    switch (which) {
        case 0: return s.drawCalls;
        case 1: return s.textureSwitches;
        case 2: return s.runs;
        case 3: return static_cast<double>(s.bytesUploaded);
        default: return -1;
    }
}

// count touches as (id, x, y) triples in frame pixels, origin top left.
EMSCRIPTEN_KEEPALIVE void qc_touches(int phase, int count, const double* triples) {
    if (!host().started || count <= 0 || !triples) return;
    std::vector<fw::RawTouch> touches;
    touches.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        touches.push_back({static_cast<int>(triples[3 * i]), static_cast<float>(triples[3 * i + 1]),
                           static_cast<float>(triples[3 * i + 2])});
    fw::Director::shared().queueTouches(phaseOf(phase), touches);
}

EMSCRIPTEN_KEEPALIVE void qc_back() {
    if (host().started) fw::Director::shared().queueBackKey();
}

EMSCRIPTEN_KEEPALIVE void qc_tilt(float ax, float ay, float az) {
    auto& d = fw::Director::shared();
    if (host().started) d.queueAcceleration({ax, ay, az, d.timeSeconds()});
}

EMSCRIPTEN_KEEPALIVE void qc_background() {
    if (host().started) host().app->applicationDidEnterBackground();
}
EMSCRIPTEN_KEEPALIVE void qc_foreground() {
    if (host().started) host().app->applicationWillEnterForeground();
}

EMSCRIPTEN_KEEPALIVE void qc_banner(const char* text) {
    if (host().started && text) sendBanner(text);
}

// The page calls this once the share sheet or the download is done.
EMSCRIPTEN_KEEPALIVE void qc_share_done() {
    if (host().started) nativeSaveShareCallback();
}

// The rest of the callbacks a host application makes (as the JNI glue's),
// for a page that serves rewarded videos: "ad_available", "ad_video_shown".
EMSCRIPTEN_KEEPALIVE int qc_host_callback(const char* name) {
    if (!host().started || !name) return 0;
    const std::string n = name;
    if (n == "ad_available") nativeIsAdColonyAdAvailable();
    else if (n == "ad_video_shown") nativeAdColonyVideoShown();
    else {
        fw::log("web: no host callback \"%s\"", name);
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE int qc_dump(const char* path) { return host().started && path && writeDump(path) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int qc_shot(const char* path) { return host().started && path && writeShot(path) ? 1 : 0; }

// The director's time, for the page's benchmarks and tests.
EMSCRIPTEN_KEEPALIVE double qc_time() { return fw::Director::shared().timeSeconds(); }

}  // extern "C"
