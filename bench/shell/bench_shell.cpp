// Start-up and scene-change costs of the shell, in process: building the first
// scene and drawing its first frame, and going from Play to the home scene's
// first frame.
#include <benchmark/benchmark.h>

#include "AppDelegate.h"
#include "shell/HelloWorld.h"
#include "fw/director.h"
#include "fw/log.h"
#include "fw/texture.h"

#ifndef QC_RESOURCE_DIR
#define QC_RESOURCE_DIR "Resources"
#endif

namespace {

void prepare() {
    fw::setLogQuiet(true);
    auto& d = fw::Director::shared();
    d.reset();
    d.setFrameSize(768, 1024);
    fw::FileUtils::shared().setSearchPaths({QC_RESOURCE_DIR});
    fw::FileUtils::shared().setWritablePath("/tmp/qc-bench");
    d.store().setPath("/tmp/qc-bench/UserDefault.kv");
    fw::TextureCache::shared().removeAllTextures();
}

// Runs the frames that make the running scene's first picture.
void firstFrame(fw::Image& frame) {
    fw::Director::shared().mainLoop(1.0f / 60.0f);
    fw::Director::shared().drawScene(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
}

void BM_StartUpToFirstSplashFrame(benchmark::State& state) {
    fw::AutoreleasePool pool;
    fw::Image frame;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        AppDelegate app;
        fw::Director::shared().setApplication(&app);
        state.ResumeTiming();
        app.applicationDidFinishLaunching();
        firstFrame(frame);
        state.PauseTiming();
        fw::Director::shared().setApplication(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstSplashFrame)->Unit(benchmark::kMillisecond);

void BM_PlayToFirstHomeFrame(benchmark::State& state) {
    fw::AutoreleasePool pool;
    fw::Image frame;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        AppDelegate app;
        fw::Director::shared().setApplication(&app);
        app.applicationDidFinishLaunching();
        // The splash waits for the player for at least half a second.
        for (int i = 0; i < 30; ++i) fw::Director::shared().mainLoop(1.0f / 60.0f);
        if (state.range(0) == 0) fw::TextureCache::shared().removeAllTextures();
        state.ResumeTiming();
        fw::Director::shared().replaceScene(HelloWorld::scene());
        firstFrame(frame);
        state.PauseTiming();
        fw::Director::shared().setApplication(nullptr);
        state.ResumeTiming();
    }
}
// Arg 1: as in play, the splash has warmed the cache; arg 0: every picture decoded cold.
BENCHMARK(BM_PlayToFirstHomeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
