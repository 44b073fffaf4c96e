// What the GPU renderer costs per frame of every real scene at a phone's
// 1080 x 2340, through Mesa's llvmpipe in a context without a window. Its GPU
// times mean nothing (there is no GPU), so this measures what a GPU's cost
// follows, per frame of steady play (after the scene's first second):
// - draw calls and texture switches, against the runs in the draw list
//   (consecutive quads sharing picture, blend and clip, counted here from the
//   list itself; a solid quad joins any run);
// - texel bytes uploaded, in steady play and in the scene's first second
//   (what a scene change costs when none of its pictures is on the GPU yet);
//   the studio is also measured while a finger paints on its canvas;
// - CPU time to build the draw list and submit it: the director's list, then
//   drawToFramebuffer until glFlush returns. glFinish runs after the timed
//   part, so llvmpipe's rasterising (on its own threads) is not counted; the
//   submitting thread's CPU time is given beside the wall time. llvmpipe runs
//   the vertex stage and bins the triangles inside the draw calls, on the
//   submitting thread (a GPU's work), so the list's build (buildMs) and the
//   renderer's own part (prepareMs) are given apart.
//
// llvmpipe gets rasterising threads of its own (LP_NUM_THREADS=2 unless set):
// with none it rasterises inside glFlush, on the measured thread.
//
//   taskset -c 2 build/release/bench/bench_gpu [--benchmark_filter=Design]
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ScenePrefetch.h"
#include "common/SceneRegistry.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/gpu.h"
#include "fw/log.h"
#include "fw/object.h"
#include "headless/runner.h"
#include "../bench_game.h"

#ifndef QC_RESOURCE_DIR
#define QC_RESOURCE_DIR "Resources"
#endif

namespace {

constexpr int kWidth = 1080, kHeight = 2340;
constexpr long kWarmFrames = 60;  // the scene's first second: its build and first pictures
constexpr double kSeconds = 4;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs in the list by the renderer's batching rule, counted from the list alone.
int listRuns(const std::vector<fw::DrawQuad>& quads) {
    int runs = 0;
    const fw::Image* texture = nullptr;
    bool open = false;
    fw::BlendFunc blend;
    bool clipped = false;
    fw::PixelClip clip;
    for (const fw::DrawQuad& q : quads) {
        const bool sameState = open && q.blend == blend && q.clipped == clipped && (!clipped || q.clip == clip);
        if (!sameState || (q.image && texture && q.image != texture)) {
            ++runs;
            open = true;
            texture = nullptr;
            blend = q.blend, clipped = q.clipped, clip = q.clip;
        }
        if (q.image) texture = q.image;
    }
    return runs;
}

struct Totals {
    long frames = 0;
    double drawCalls = 0, switches = 0, runs = 0, listRuns = 0, quads = 0;
    double bytes = 0;
    std::vector<double> wallMs, cpuMs, buildMs, prepareMs;
    void add(const fw::GpuFrameStats& s, int inList, double wall, double cpu, double build) {
        buildMs.push_back(build);
        prepareMs.push_back(s.prepareMs);
        ++frames;
        drawCalls += s.drawCalls, switches += s.textureSwitches, runs += s.runs, listRuns += inList;
        quads += static_cast<double>(s.quads);
        bytes += static_cast<double>(s.bytesUploaded);
        wallMs.push_back(wall), cpuMs.push_back(cpu);
    }
    double per(double v) const { return frames ? v / static_cast<double>(frames) : 0; }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double percentile99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * 0.99))];
}

// A finger painting circles on the studio's canvas from 1.5 s to 3.5 s.
std::vector<ReplayEvent> paintingStroke() {
    std::vector<ReplayEvent> events;
    auto at = [&](double t, ReplayEvent::Kind kind, float x, float y) {
        ReplayEvent e;
        e.time = t, e.kind = kind;
        e.fingers.push_back({1, x, y});
        events.push_back(e);
    };
    at(1.5, ReplayEvent::Kind::Down, 300, 600);
    for (int i = 1; i < 120; ++i) {
        const double a = i * 0.09;
        at(1.5 + i / 60.0, ReplayEvent::Kind::Move, static_cast<float>(300 + 90 * std::cos(a)), static_cast<float>(600 + 90 * std::sin(a)));
    }
    at(3.5, ReplayEvent::Kind::Up, 300, 690);
    return events;
}

void runScene(benchmark::State& state, const std::string& scene, bool painting) {
    static std::unique_ptr<fw::HeadlessGlContext> context;
    std::string why;
    if (!context && !(context = fw::HeadlessGlContext::create(&why))) {
        state.SkipWithError(("no OpenGL ES 3 context: " + why).c_str());
        return;
    }
    context->makeCurrent();
    for (auto _ : state) {
        const std::string data = "/tmp/qc-bench-gpu-" + std::to_string(getpid());
        startBenchGame(kWidth, kHeight, data);
        auto& d = fw::Director::shared();

        auto gpu = fw::GlRenderer::create();
        auto target = fw::GlOffscreenFramebuffer::create(kWidth, kHeight);
        if (!gpu || !target) {
            state.SkipWithError("no GPU renderer");
            return;
        }
        d.setPicturesReleasedHook([&] { gpu->releaseUnused(); });
        target->bind();
        std::vector<fw::DrawQuad> quads;
        Totals first, steady, paint;
        bool fellBack = false;
        const std::vector<ReplayEvent> events = painting ? paintingStroke() : std::vector<ReplayEvent>{};
        long frame = 0;
        {
            fw::AutoreleasePool pool;
            RunOptions opt;
            opt.headless = true;
            opt.scene = scene;
            opt.until = painting ? 4.0 : 1.0 + kSeconds;
            opt.drawEveryFrame = true;
            opt.drawFrame = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = threadCpuMs();
                d.buildDrawList(quads);
                const double built = threadCpuMs() - c0;
                fellBack |= !gpu->drawToFramebuffer(quads, kWidth, kHeight, {0, 0, 0, 255});
                gpu->flush();
                const double cpu = threadCpuMs() - c0;
                const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                gpu->finish();  // the driver's rasterising, left out of the times above
                const double t = frame / 60.0;
                Totals& into = frame < kWarmFrames ? first : (painting && t >= 1.6 && t < 3.5) ? paint : steady;
                into.add(gpu->lastFrame(), listRuns(quads), wall, cpu, built);
                ++frame;
            };
            runHeadless(opt, events);
        }
        d.setPicturesReleasedHook(nullptr);
        target.reset();
        gpu.reset();
        d.reset();
        std::filesystem::remove_all(data);

        const Totals& main = painting ? paint : steady;
        state.SetIterationTime(median(main.cpuMs) / 1e3);
        state.counters["quads"] = main.per(main.quads);
        state.counters["listRuns"] = main.per(main.listRuns);
        state.counters["drawCalls"] = main.per(main.drawCalls);
        state.counters["texSwitches"] = main.per(main.switches);
        state.counters["upB/frame"] = main.per(main.bytes);
        state.counters["steadyUpB/frame"] = steady.per(steady.bytes);
        state.counters["firstSecUpB"] = first.bytes;
        state.counters["cpuMs_med"] = median(main.cpuMs);
        state.counters["cpuMs_p99"] = percentile99(main.cpuMs);
        state.counters["wallMs_med"] = median(main.wallMs);
        state.counters["buildMs_med"] = median(main.buildMs);
        state.counters["prepareMs_med"] = median(main.prepareMs);
        state.counters["fellBack"] = fellBack;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // With one processor to run on, llvmpipe rasterises on the thread that
    // flushes, which would count its pixel work as submission: give it threads
    // of its own (they share the pinned processor, off the measured thread).
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    for (const std::string& name : SceneRegistry::shared().names())
        benchmark::RegisterBenchmark(("gpu/" + name).c_str(), [name](benchmark::State& s) { runScene(s, name, false); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gpu/Design/painting", [](benchmark::State& s) { runScene(s, "Design", true); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
