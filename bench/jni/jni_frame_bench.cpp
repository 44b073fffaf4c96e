// The phone host's frame through its JNI entry points, at a phone's 1080 x 2340:
// today's software path (nativeRender draws the frame on the CPU, then
// nativeReadFrame converts it to ARGB and copies it into a Java int[], which a
// host would still have to upload) against the GL path (nativeDrawFrame with a
// GL context current: the frame's quads go to the GPU renderer).
//
// There is no GPU here: the GL context is Mesa's llvmpipe, which rasterises on
// the CPU. So the GL path is timed twice: "submit" is the CPU work of the frame
// up to handing it to GL (what the phone's CPU pays; glFinish runs with the clock
// stopped), "finished" waits for llvmpipe's drawing too (a CPU doing a GPU's
// work, not what a phone pays). Every case also steps the game 1/60 s, as a
// host's frame does.
//
// bench_jni_frames [--benchmark_filter=...]; run on a quiet machine, compare within one run.
#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

#include "fw/gl_frame.h"
#include "fw/gpu.h"
#include "fw/log.h"
#include "fw/types.h"

#define QC_JNI_CAT2(a, b) a##_##b
#define QC_JNI_CAT(a, b) QC_JNI_CAT2(a, b)
#define RENDERER_FN(name) QC_JNI_CAT(QC_JNI_RENDERER_SYM, name)

extern "C" {
jint JNI_OnLoad(JavaVM* vm, void*);
void RENDERER_FN(nativeSetPaths)(JNIEnv*, jclass, jstring, jstring);
void RENDERER_FN(nativeInit)(JNIEnv*, jclass, jint, jint);
void RENDERER_FN(nativeRender)(JNIEnv*, jclass);
void RENDERER_FN(nativeSurfaceCreated)(JNIEnv*, jclass);
void RENDERER_FN(nativeSurfaceChanged)(JNIEnv*, jclass, jint, jint);
void RENDERER_FN(nativeDrawFrame)(JNIEnv*, jclass);
jboolean RENDERER_FN(nativeReadFrame)(JNIEnv*, jclass, jintArray);
void RENDERER_FN(nativeTouchesBegin)(JNIEnv*, jclass, jintArray, jfloatArray, jfloatArray);
void RENDERER_FN(nativeTouchesEnd)(JNIEnv*, jclass, jintArray, jfloatArray, jfloatArray);
}

namespace {

constexpr int kW = 1080, kH = 2340;

struct Host {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jintArray argb = nullptr;
    int scene = 0;  // 0: the splash, 1: home
};

Host& host() {
    static Host h;
    if (!h.vm) {
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        if (JNI_CreateJavaVM(&h.vm, reinterpret_cast<void**>(&h.env), &args) != JNI_OK) {
            std::fprintf(stderr, "bench_jni_frames: no JVM\n");
            std::exit(1);
        }
        JNI_OnLoad(h.vm, nullptr);
        fw::setLogQuiet(true);
        jstring resources = h.env->NewStringUTF(QC_RESOURCE_DIR);
        jstring data = h.env->NewStringUTF("");
        RENDERER_FN(nativeSetPaths)(h.env, nullptr, resources, data);
        RENDERER_FN(nativeInit)(h.env, nullptr, kW, kH);
        h.argb = static_cast<jintArray>(h.env->NewGlobalRef(h.env->NewIntArray(kW * kH)));
        for (int i = 0; i < 60; ++i) RENDERER_FN(nativeRender)(h.env, nullptr);
    }
    return h;
}

// The splash's play picture, tapped: the home screen with its doors and dust.
void goHome(Host& h) {
    if (h.scene == 1) return;
    JNIEnv* env = h.env;
    jintArray ids = env->NewIntArray(1);
    jfloatArray xs = env->NewFloatArray(1), ys = env->NewFloatArray(1);
    const jint id = 1;
    // The splash's Play button, design point (398, 236), in frame pixels (origin top left).
    const fw::Size design = fw::kDesignSize;
    const jfloat x = 398.f * kW / design.width, y = (design.height - 236.f) * kH / design.height;
    env->SetIntArrayRegion(ids, 0, 1, &id);
    env->SetFloatArrayRegion(xs, 0, 1, &x);
    env->SetFloatArrayRegion(ys, 0, 1, &y);
    RENDERER_FN(nativeTouchesBegin)(env, nullptr, ids, xs, ys);
    RENDERER_FN(nativeRender)(env, nullptr);
    RENDERER_FN(nativeTouchesEnd)(env, nullptr, ids, xs, ys);
    for (int i = 0; i < 150; ++i) RENDERER_FN(nativeRender)(env, nullptr);
    h.scene = 1;
}

Host& onScene(const benchmark::State& state) {
    Host& h = host();
    if (state.range(0) == 1) goHome(h);
    return h;
}

const char* sceneName(int64_t s) { return s == 1 ? "home" : "splash"; }

void softwareFrame(benchmark::State& state) {
    Host& h = onScene(state);
    state.SetLabel(sceneName(state.range(0)));
    for (auto _ : state) {
        RENDERER_FN(nativeRender)(h.env, nullptr);
        benchmark::DoNotOptimize(RENDERER_FN(nativeReadFrame)(h.env, nullptr, h.argb));
    }
}

// A GL surface of the phone's size: a windowless context with a framebuffer
// bound in it, as the activity's renderer thread has.
struct Surface {
    std::unique_ptr<fw::HeadlessGlContext> context;
    fw::GlFrame framebuffer;
    bool open(Host& h, benchmark::State& state) {
        std::string why;
        context = fw::HeadlessGlContext::create(&why);
        if (!context || !framebuffer.bind(kW, kH)) {
            state.SkipWithError(("no GL context: " + why).c_str());
            return false;
        }
        RENDERER_FN(nativeSurfaceCreated)(h.env, nullptr);
        RENDERER_FN(nativeSurfaceChanged)(h.env, nullptr, kW, kH);
        // Textures are made on the first frames; the steady frames are timed.
        for (int i = 0; i < 5; ++i) RENDERER_FN(nativeDrawFrame)(h.env, nullptr);
        fw::finishGl();
        return true;
    }
};

void glFrame(benchmark::State& state, bool waitForDrawing) {
    Host& h = onScene(state);
    Surface surface;
    if (!surface.open(h, state)) return;
    state.SetLabel(std::string(sceneName(state.range(0))) + ", " + surface.context->rendererName());
    for (auto _ : state) {
        RENDERER_FN(nativeDrawFrame)(h.env, nullptr);
        if (waitForDrawing) {
            fw::finishGl();
        } else {
            state.PauseTiming();
            fw::finishGl();
            state.ResumeTiming();
        }
    }
}

void glSubmit(benchmark::State& state) { glFrame(state, false); }
void glFinished(benchmark::State& state) { glFrame(state, true); }

}  // namespace

BENCHMARK(softwareFrame)->Name("jni/software_render_and_read_frame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(glSubmit)->Name("jni/gl_draw_frame_submit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(glFinished)->Name("jni/gl_draw_frame_finished_llvmpipe")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
