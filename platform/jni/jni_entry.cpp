// The library's exported JNI entry points. The host's Java classes declare
// them as static native methods:
//   renderer class (QC_JAVA_RENDERER): paths, renderer initialisation, frames,
//     the frame's pixels, the GL surface's life (created, changed, drawn),
//     touches, back key, pause/resume, the debug lines;
//   bridge class (QC_JAVA_BRIDGE, "AndroidJNI"): the four game callbacks and
//     the JSON message entry.
// Everything runs on the calling thread, which the host keeps the same.
#include <jni.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/HostBridge.h"
#include "common/demoClass.h"
#include "fw/director.h"
#include "fw/gl_frame.h"
#include "fw/gpu.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/object.h"
#include "fw/texture.h"
#include "host_messages.h"
#include "jni_app_delegate.h"
#include "jni_glue.h"
#include "jni_host_bridge.h"

#ifndef QC_JNI_RENDERER_SYM
#error "QC_JNI_RENDERER_SYM (the mangled renderer class, Java_..._FrameworkRenderer) must be defined by the build"
#endif
#ifndef QC_JNI_BRIDGE_SYM
#error "QC_JNI_BRIDGE_SYM (the mangled bridge class, Java_..._AndroidJNI) must be defined by the build"
#endif
#ifndef QC_JAVA_MAIN_ACTIVITY
#define QC_JAVA_MAIN_ACTIVITY "com/quibbleton/clinic/MainActivity"
#endif
#ifndef QC_JAVA_ACTIVITY_BASE
#define QC_JAVA_ACTIVITY_BASE "com/quibbleton/framework/FrameworkActivity"
#endif
#ifndef QC_JAVA_BRIDGE
#define QC_JAVA_BRIDGE "com/quibbleton/clinic/AndroidJNI"
#endif
#ifndef QC_JAVA_ANALYTICS
#define QC_JAVA_ANALYTICS "com/quibbleton/clinic/GoogleAnalytics"
#endif
#ifndef QC_JNI_DEFAULT_RESOURCE_DIR
#define QC_JNI_DEFAULT_RESOURCE_DIR "Resources"
#endif

#define QC_JNI_CAT2(a, b) a##_##b
#define QC_JNI_CAT(a, b) QC_JNI_CAT2(a, b)
#define RENDERER_FN(name) QC_JNI_CAT(QC_JNI_RENDERER_SYM, name)
#define BRIDGE_FN(name) QC_JNI_CAT(QC_JNI_BRIDGE_SYM, name)

namespace {

// The environment variable that points the analytics role at another class,
// read once at library load (the tests use it to run a host without sendScreen).
constexpr const char* kAnalyticsClassVariable = "QC_JNI_ANALYTICS_CLASS";
constexpr int kMaxFrameSide = 8192;
constexpr std::size_t kMaxTouches = 32;
constexpr float kFrameSeconds = 1.0f / 60.0f;

using qcjni::JniAppDelegate;

struct Glue {
    qcjni::ClassPaths classes{{"main_activity", QC_JAVA_MAIN_ACTIVITY},
                              {"activity_base", QC_JAVA_ACTIVITY_BASE},
                              {"bridge", QC_JAVA_BRIDGE},
                              {"analytics", QC_JAVA_ANALYTICS}};
    std::string resourceDir;
    std::string writableDir;
    bool started = false;
    // The director keeps a plain pointer to the application for the whole
    // process, so the application lives as long (it is never destroyed).
    JniAppDelegate* app = nullptr;
    fw::Image frame;
    bool frameDrawn = false;
    // Frames go to the host's GL surface while a context is current on the
    // rendering thread: drawn by the GPU renderer, or (when it cannot start or
    // draw a frame) drawn in software and copied in through glFrame.
    const void* glContext = nullptr;  // the context the GL names below belong to
    std::unique_ptr<fw::GlRenderer> gl;
    std::unique_ptr<fw::GlFrame> glFrame;
    std::vector<fw::DrawQuad> quads;
    std::size_t logCursor = 0;
    std::vector<std::function<void()>> foregroundListeners;
};

Glue& glue() {
    static Glue* g = new Glue();  // outlives every static destructor that might log
    return *g;
}

bool requireStarted(const char* what) {
    if (glue().started) return true;
    fw::logOnce(std::string("jni-before-start-") + what, "jni: %s before the renderer was initialised: ignored", what);
    return false;
}

void startUp(int width, int height) {
    Glue& g = glue();
    auto& d = fw::Director::shared();
    d.setFrameSize(width, height);
    const std::string resources = g.resourceDir.empty() ? QC_JNI_DEFAULT_RESOURCE_DIR : g.resourceDir;
    std::string data = g.writableDir;
    if (data.empty()) {
        std::error_code ec;
        const auto tmp = std::filesystem::temp_directory_path(ec);
        data = ((ec ? std::filesystem::path(".") : tmp) / "quibbleton-data").string();
    }
    fw::FileUtils::shared().setSearchPaths({resources});
    fw::FileUtils::shared().setWritablePath(data);
    d.store().setPath(fw::FileUtils::shared().writableFile("UserDefault.kv"));
    setHostBridge(std::make_unique<qcjni::JniHostBridge>(g.classes));
    keepRecords(false);  // nothing on the phone reads them
    g.app = new JniAppDelegate();
    d.setApplication(g.app);
    g.started = true;
    fw::log("jni: started %dx%d, resources \"%s\", data \"%s\"", width, height, resources.c_str(), data.c_str());
    if (!g.app->applicationDidFinishLaunching()) fw::log("jni: start-up reported failure");
}

void recreateDrawingState(int width, int height) {
    // The software renderer keeps nothing in the lost context; the frame buffer
    // is reallocated on the next draw if its size ever changes.
    fw::log("jni: drawing context recreated (%dx%d); drawing state rebuilt", width, height);
    fw::log("event_come_to_foreground");
    // Copied: a listener may add listeners.
    const auto listeners = glue().foregroundListeners;
    for (const auto& l : listeners) l();
}

// A new GL context is current (the surface was made again, or a host that
// never said so draws in another one): the names of the old one are gone.
void adoptContext(const void* context) {
    Glue& g = glue();
    g.glContext = context;
    if (g.glFrame) g.glFrame->contextLost();
    else g.glFrame = std::make_unique<fw::GlFrame>();
    if (g.gl) {
        g.gl->contextLost();
        return;
    }
    g.gl = fw::GlRenderer::create();
    if (!g.gl) {
        fw::log("jni: frames are drawn in software and copied to the GL surface");
        return;
    }
    fw::log("jni: frames are drawn on the GPU");
    fw::Director::shared().setPicturesReleasedHook([] {
        if (glue().gl) glue().gl->releaseUnused();
    });
}

// Draws the frame into the framebuffer bound in the GL context current on this
// thread; false when there is none.
bool drawToSurface() {
    const void* context = fw::currentGlContext();
    if (!context) return false;
    Glue& g = glue();
    if (context != g.glContext) adoptContext(context);
    auto& d = fw::Director::shared();
    d.buildDrawList(g.quads);
    const int w = d.frameWidth(), h = d.frameHeight();
    g.frameDrawn = false;
    if (g.gl && g.gl->drawToFramebuffer(g.quads, w, h, fw::Color4B{0, 0, 0, 255})) return true;
    // The GPU could not draw this one: the same quads in software, copied in.
    if (g.frame.width != w || g.frame.height != h) g.frame = fw::Image(w, h);
    d.renderer().clear(g.frame, fw::Color4B{0, 0, 0, 255});
    d.renderer().draw(g.quads, g.frame);
    g.frameDrawn = true;
    const unsigned surface = fw::GlFrame::boundFramebuffer();
    if (g.glFrame->upload(g.frame)) g.glFrame->show(surface, w, h, 0, 0, w, h);
    return true;
}

bool validFrameSize(const char* what, jint width, jint height) {
    if (width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide) return true;
    fw::log("jni: %s with %dx%d pixels (1 to %d a side expected); ignored", what, static_cast<int>(width),
            static_cast<int>(height), kMaxFrameSide);
    return false;
}

void renderFrame() {
    if (!requireStarted("frame")) return;
    fw::AutoreleasePool pool;
    auto& d = fw::Director::shared();
    d.mainLoop(kFrameSeconds);
    if (drawToSurface()) return;
    d.drawScene(glue().frame);
    glue().frameDrawn = true;
}

void forwardTouches(JNIEnv* env, fw::TouchPhase phase, const char* what, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!requireStarted(what)) return;
    if (!ids || !xs || !ys) {
        fw::log("jni: %s: missing id or coordinate array; ignored", what);
        return;
    }
    const jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
        fw::log("jni: %s: %d ids but %d x and %d y values; ignored", what, static_cast<int>(n),
                static_cast<int>(env->GetArrayLength(xs)), static_cast<int>(env->GetArrayLength(ys)));
        return;
    }
    if (n == 0 || static_cast<std::size_t>(n) > kMaxTouches) {
        fw::log("jni: %s: %d touches (1 to %zu expected); ignored", what, static_cast<int>(n), kMaxTouches);
        return;
    }
    std::vector<jint> id(static_cast<std::size_t>(n));
    std::vector<jfloat> x(id.size()), y(id.size());
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    std::vector<fw::RawTouch> raw;
    raw.reserve(id.size());
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            fw::log("jni: %s: touch %d at a non-finite point; dropped", what, static_cast<int>(id[i]));
            continue;
        }
        raw.push_back({static_cast<int>(id[i]), x[i], y[i]});
    }
    if (!raw.empty()) fw::Director::shared().queueTouches(phase, raw);
}

}  // namespace

namespace qcjni {
void addComeToForegroundListener(std::function<void()> listener) {
    if (listener) glue().foregroundListeners.push_back(std::move(listener));
}
void setHostPaths(const std::string& resourceDir, const std::string& writableDir) {
    Glue& g = glue();
    if (g.started) {
        fw::log("jni: folders are fixed once started; \"%s\" and \"%s\" ignored", resourceDir.c_str(),
                writableDir.c_str());
        return;
    }
    g.resourceDir = resourceDir;
    g.writableDir = writableDir;
}
}  // namespace qcjni

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    qcjni::setJavaVM(vm);
    if (const char* analytics = std::getenv(kAnalyticsClassVariable); analytics && *analytics) {
        glue().classes["analytics"] = analytics;
    }
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) { qcjni::setJavaVM(nullptr); }

// ----- renderer class -----

JNIEXPORT void JNICALL RENDERER_FN(nativeSetPaths)(JNIEnv* env, jclass, jstring resourceDir, jstring writableDir) {
    qcjni::setHostPaths(qcjni::fromJavaString(env, resourceDir), qcjni::fromJavaString(env, writableDir));
}

// 0: exact fit (the default), 1: fill. Only before the first nativeInit: the
// game lays its first scene out for the view it starts with.
JNIEXPORT void JNICALL RENDERER_FN(nativeSetViewFit)(JNIEnv*, jclass, jint fit) {
    if (glue().started) {
        fw::log("jni: the view fit is chosen before the renderer starts; %d ignored", static_cast<int>(fit));
        return;
    }
    if (fit != 0 && fit != 1) {
        fw::log("jni: view fit %d is neither 0 (exact) nor 1 (fill); ignored", static_cast<int>(fit));
        return;
    }
    fw::Director::shared().setFitPolicy(fit == 1 ? fw::FitPolicy::Fill : fw::FitPolicy::Exact);
}

JNIEXPORT void JNICALL RENDERER_FN(nativeInit)(JNIEnv*, jclass, jint width, jint height) {
    fw::AutoreleasePool pool;
    if (!validFrameSize("renderer initialised", width, height)) return;
    if (!glue().started) startUp(width, height);
    else recreateDrawingState(width, height);
}

// Frames go to the GL context current on this thread when there is one (the
// GL surface's framebuffer bound now), otherwise into the library's frame
// for nativeReadFrame.
JNIEXPORT void JNICALL RENDERER_FN(nativeRender)(JNIEnv*, jclass) { renderFrame(); }

// A GL activity's renderer, on its rendering thread. Surface created: a new
// context is current, and every GL name of an earlier one is gone.
JNIEXPORT void JNICALL RENDERER_FN(nativeSurfaceCreated)(JNIEnv*, jclass) {
    fw::AutoreleasePool pool;
    const void* context = fw::currentGlContext();
    if (!context) {
        fw::log("jni: surface created, but no GL context is current on this thread; frames stay in software");
        return;
    }
    adoptContext(context);
    if (glue().started) {
        auto& d = fw::Director::shared();
        recreateDrawingState(d.frameWidth(), d.frameHeight());
    }
}

// Surface changed: the first call starts the game at that size (as the first
// nativeInit), later ones resize the frame.
JNIEXPORT void JNICALL RENDERER_FN(nativeSurfaceChanged)(JNIEnv*, jclass, jint width, jint height) {
    fw::AutoreleasePool pool;
    if (!validFrameSize("surface changed", width, height)) return;
    if (!glue().started) startUp(width, height);
    else fw::Director::shared().setFrameSize(width, height);
}

// Draw frame: one frame of 1/60 s into the surface (as nativeRender).
JNIEXPORT void JNICALL RENDERER_FN(nativeDrawFrame)(JNIEnv*, jclass) { renderFrame(); }

// Copies the last frame drawn in software into the host's buffer as ARGB, rows
// top to bottom; false (buffer untouched) before the first frame, when it is
// too small, or when the last frame went to the GL surface from the GPU.
JNIEXPORT jboolean JNICALL RENDERER_FN(nativeReadFrame)(JNIEnv* env, jclass, jintArray argb) {
    Glue& g = glue();
    if (!g.frameDrawn || g.frame.empty()) return JNI_FALSE;
    const std::size_t need = static_cast<std::size_t>(g.frame.width) * g.frame.height;
    if (!argb || static_cast<std::size_t>(env->GetArrayLength(argb)) < need) {
        fw::log("jni: frame read needs %zu pixels; buffer too small", need);
        return JNI_FALSE;
    }
    std::vector<jint> row(static_cast<std::size_t>(g.frame.width));
    for (int y = 0; y < g.frame.height; ++y) {
        const std::uint8_t* p = g.frame.row(y);
        for (int x = 0; x < g.frame.width; ++x, p += 4) {
            // The frame is drawn over opaque black, so premultiplied equals straight colour here.
            row[x] = static_cast<jint>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                       (std::uint32_t{p[1]} << 8) | p[2]);
        }
        env->SetIntArrayRegion(argb, static_cast<jsize>(y) * g.frame.width, g.frame.width, row.data());
    }
    return JNI_TRUE;
}

JNIEXPORT void JNICALL RENDERER_FN(nativeTouchesBegin)(JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    forwardTouches(env, fw::TouchPhase::Began, "touches began", ids, xs, ys);
}
JNIEXPORT void JNICALL RENDERER_FN(nativeTouchesMove)(JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    forwardTouches(env, fw::TouchPhase::Moved, "touches moved", ids, xs, ys);
}
JNIEXPORT void JNICALL RENDERER_FN(nativeTouchesEnd)(JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    forwardTouches(env, fw::TouchPhase::Ended, "touches ended", ids, xs, ys);
}
JNIEXPORT void JNICALL RENDERER_FN(nativeTouchesCancel)(JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    forwardTouches(env, fw::TouchPhase::Cancelled, "touches cancelled", ids, xs, ys);
}

JNIEXPORT void JNICALL RENDERER_FN(nativeKeyBack)(JNIEnv*, jclass) {
    if (requireStarted("back key")) fw::Director::shared().queueBackKey();
}

JNIEXPORT void JNICALL RENDERER_FN(nativeOnPause)(JNIEnv*, jclass) {
    if (!requireStarted("background")) return;
    fw::AutoreleasePool pool;
    glue().app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL RENDERER_FN(nativeOnResume)(JNIEnv*, jclass) {
    if (!requireStarted("foreground")) return;
    fw::AutoreleasePool pool;
    glue().app->applicationWillEnterForeground();
}

// The debug lines logged since the last call, oldest first: an Android host
// has no stderr to read, so it drains these into its own log.
JNIEXPORT jobjectArray JNICALL RENDERER_FN(nativeTakeLogLines)(JNIEnv* env, jclass) {
    Glue& g = glue();
    const auto& record = fw::logRecord();
    if (g.logCursor > record.size()) g.logCursor = 0;  // someone cleared the record
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        env->ExceptionClear();
        return nullptr;
    }
    // Lines logged while the array is built wait for the next call.
    const std::size_t end = record.size();
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(end - g.logCursor), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) {
        env->ExceptionClear();
        return nullptr;
    }
    for (std::size_t i = g.logCursor; i < end; ++i) {
        jstring s = qcjni::newJavaString(env, record[i]);
        if (!s) break;
        env->SetObjectArrayElement(out, static_cast<jsize>(i - g.logCursor), s);
        env->DeleteLocalRef(s);
    }
    g.logCursor = end;
    return out;
}

// ----- bridge class -----

JNIEXPORT void JNICALL BRIDGE_FN(ScaleMyView)(JNIEnv* env, jclass, jstring text) {
    if (!requireStarted("ScaleMyView")) return;
    fw::AutoreleasePool pool;
    nativeScaleMyView(qcjni::fromJavaString(env, text));
}

JNIEXPORT void JNICALL BRIDGE_FN(saveShareCallback)(JNIEnv*, jclass) {
    fw::AutoreleasePool pool;
    nativeSaveShareCallback();
}

JNIEXPORT void JNICALL BRIDGE_FN(isAdColonyAdAvailable)(JNIEnv*, jclass) {
    if (!requireStarted("isAdColonyAdAvailable")) return;
    fw::AutoreleasePool pool;
    nativeIsAdColonyAdAvailable();
}

JNIEXPORT void JNICALL BRIDGE_FN(AdColonyVideoShown)(JNIEnv*, jclass) {
    if (!requireStarted("AdColonyVideoShown")) return;
    fw::AutoreleasePool pool;
    nativeAdColonyVideoShown();
}

JNIEXPORT void JNICALL BRIDGE_FN(nativeSendMessage)(JNIEnv* env, jclass, jstring json) {
    fw::AutoreleasePool pool;
    qcjni::deliverHostMessage(qcjni::fromJavaString(env, json));
}

}  // extern "C"
