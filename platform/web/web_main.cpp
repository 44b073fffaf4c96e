// The web host: the page's script (page/qc.js) owns the loop and the input
// and calls these entries. Frames are steps of exactly 1/60 s, as in the
// headless runner, so that a replay gives the same dump in the page as there;
// the page decides how many steps the time that passed is worth.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "showcase/Framework_Showcase.h"
#include "fw/director.h"
#include "fw/file_io.h"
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
