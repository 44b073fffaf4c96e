// Frame times of the software renderer beside pixman and Qt 5's raster engine
// compositing the same draw lists. Run pinned to one core:
//   taskset -c 0 ./bench_render --benchmark_repetitions=5 [--kernels=SSE4] [--pictures=DIR]
// The tables at the end give median ms per frame of each and ours against
// each ("x pixman" is pixman's time over ours); "b - a" is the cost of the
// full-screen sprite turned by 10 degrees. Ours is timed on one, two and four
// threads (pin to as many cores to see the split pay off), the others on one,
// and a second table sets one / one particles against normal-blend ones.
// A third sets the frames drawn from the copies the renderer keeps of stretched
// sprites against the same frames filtered anew ("plain", as before there
// were copies) and against sprites that move every frame (no copy fits them),
// with the memory the copies take. Without Qt at configure time (qtbase5-dev)
// the Qt columns stay empty and the program says so.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_lists.h"
#include "fw/image.h"
#include "fw/log.h"
#include "span_simd.h"
#ifdef QC_BENCH_QT
#include "qt_frame.h"
#endif

namespace {

using bench::Frame;
using bench::List;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{768, 1024}, {1080, 2340}};
constexpr List kLists[] = {List::Standard, List::WithRotated, List::RotatedOnly};
constexpr List kParticleLists[] = {List::Particles, List::ParticlesPlus};
constexpr int kThreads[] = {1, 2, 4};

// One thread gives "ours", four give "ours-t4". The tables also look up the bare "ours", so the
// one-thread name must stay as it is.
std::string oursName(int threads) { return threads == 1 ? "ours" : "ours-t" + std::to_string(threads); }

// The same list as pixman images and composite calls.
class PixmanFrame {
public:
    explicit PixmanFrame(const Frame& f) : width_(f.width), height_(f.height), dest_(static_cast<std::size_t>(f.width) * f.height) {
        dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, dest_.data(), width_ * 4);
        for (const fw::DrawQuad& q : f.quads) {
            Op op;
            auto it = sources_.find(q.image);
            if (it == sources_.end()) {
                Source s;
                s.bits = bench::toArgb(*q.image);
                s.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, q.image->width, q.image->height, s.bits.data(),
                                                   q.image->width * 4);
                it = sources_.emplace(q.image, std::move(s)).first;
            }
            op.src = it->second.image;
            const fw::Affine m = bench::texelToPixel(q);
            const fw::Rect box = m.applyToRect(q.src);
            op.x = std::max(0, static_cast<int>(std::floor(box.minX())));
            op.y = std::max(0, static_cast<int>(std::floor(box.minY())));
            op.w = std::min(width_, static_cast<int>(std::ceil(box.maxX()))) - op.x;
            op.h = std::min(height_, static_cast<int>(std::ceil(box.maxY()))) - op.y;
            const bool plain = m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::round(m.tx) &&
                               m.ty == std::round(m.ty);
            if (plain) {
                op.offsetX = static_cast<int>(m.tx), op.offsetY = static_cast<int>(m.ty);
            } else {
                const fw::Affine inv = m.inverse();
                pixman_transform_t t;
                pixman_transform_init_identity(&t);
                t.matrix[0][0] = pixman_double_to_fixed(inv.a);
                t.matrix[0][1] = pixman_double_to_fixed(inv.c);
                t.matrix[0][2] = pixman_double_to_fixed(inv.tx);
                t.matrix[1][0] = pixman_double_to_fixed(inv.b);
                t.matrix[1][1] = pixman_double_to_fixed(inv.d);
                t.matrix[1][2] = pixman_double_to_fixed(inv.ty);
                op.transform = t;
                op.transformed = true;
            }
            if (q.color.a != 255) {
                const pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(q.color.a * 257)};
                op.mask = pixman_image_create_solid_fill(&c);
            }
            ops_.push_back(op);
        }
    }
    ~PixmanFrame() {
        for (Op& op : ops_)
            if (op.mask) pixman_image_unref(op.mask);
        for (auto& [img, s] : sources_) pixman_image_unref(s.image);
        pixman_image_unref(dst_);
    }
    PixmanFrame(const PixmanFrame&) = delete;
    PixmanFrame& operator=(const PixmanFrame&) = delete;

    void draw() {
        // Ops run in list order, since each blends over those before it. dest_ is not cleared
        // between calls, so a second draw() composites onto the first one's picture.
        for (const Op& op : ops_) {
            if (op.w <= 0 || op.h <= 0) continue;
            // The transform and filter live on the shared source image, so set them per sprite.
            if (op.transformed) {
                pixman_image_set_transform(op.src, &op.transform);
                pixman_image_set_filter(op.src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                // The source origin equals the destination origin because the transform already
                // takes target pixels to texels. Box corners that a turned sprite does not cover
                // sample outside the image, which pixman reads as transparent by default.
                pixman_image_composite32(PIXMAN_OP_OVER, op.src, op.mask, dst_, op.x, op.y, 0, 0, op.x, op.y, op.w, op.h);
            } else {
                pixman_image_set_transform(op.src, nullptr);
                pixman_image_set_filter(op.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
                // The source position is the target position less the sprite's offset: at offset
                // -10, a sprite clipped to x 0 starts reading at texel 10.
                pixman_image_composite32(PIXMAN_OP_OVER, op.src, op.mask, dst_, op.x - op.offsetX, op.y - op.offsetY,
                                         0, 0, op.x, op.y, op.w, op.h);
            }
        }
    }

    // The result in our byte order, to check both drew the same picture.
    fw::Image result() const { return bench::fromArgb(dest_.data(), width_, height_); }

private:
    struct Source {
        std::vector<std::uint32_t> bits;
        pixman_image_t* image = nullptr;
    };
    struct Op {
        pixman_image_t* src = nullptr;
        pixman_image_t* mask = nullptr;
        pixman_transform_t transform{};
        bool transformed = false;
        int offsetX = 0, offsetY = 0;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int width_, height_;
    std::vector<std::uint32_t> dest_;
    pixman_image_t* dst_ = nullptr;
    std::map<const fw::Image*, Source> sources_;
    std::vector<Op> ops_;
};

// Joins who, list and size with slashes, ending in for example 1080x2340. The reporter finds its
// times by this name, so registration and tables must both build it here.
std::string benchName(const char* who, List list, Size s) {
    return std::string(who) + "/" + bench::listName(list) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
}

enum class Mode { Kept, Plain, Moving };

std::string oursName(int threads, Mode mode) {
    const char* suffix = mode == Mode::Plain ? "-plain" : mode == Mode::Moving ? "-moving" : "";
    return oursName(threads) + suffix;
}

// MiB the copies took at the end of each benchmark, by its name.
std::map<std::string, double>& preparedMiB() {
    static std::map<std::string, double> m;
    return m;
}

void runOurs(benchmark::State& state, List list, Size size, int threads, Mode mode) {
    const Frame f = bench::makeFrame(list, size.w, size.h);
    // Moving: every sprite a fraction of a point on from the frame before, as a tween moves it.
    Frame moved = f;
    // One renderer serves the whole loop, so copies kept from early frames are there for later
    // ones. The library may call runOurs several times to settle its iteration count, and each
    // call starts with a new renderer.
    auto renderer = fw::makeSoftwareRenderer(threads, mode == Mode::Plain ? 0 : fw::kDefaultPreparedBudget);
    fw::Image target(size.w, size.h);
    int step = 0;
    for (auto _ : state) {
        if (mode == Mode::Moving) {
            // Each shift is worked out from the untouched quads in f, so rounding errors do not
            // pile up. Step 100 shifts by 37 and 29, and wrapping at 1000 keeps the shift below
            // 370 and 290.
            step = (step + 1) % 1000;
            const fw::Affine by = fw::Affine::translation(0.37f * step, 0.29f * step);
            for (std::size_t i = 0; i < f.quads.size(); ++i) moved.quads[i].toTarget = f.quads[i].toTarget * by;
        }
        renderer->draw(mode == Mode::Moving ? moved.quads : f.quads, target);
        benchmark::DoNotOptimize(target.pixels.data());
        benchmark::ClobberMemory();
    }
    const double mib = static_cast<double>(renderer->preparedBytes()) / (1 << 20);
    state.counters["copies_MiB"] = mib;
    preparedMiB()[benchName(oursName(threads, mode).c_str(), list, size)] = mib;
}

// PixmanFrame or QtFrame: built once, then the whole list drawn per iteration.
template <class Other>
void runOther(benchmark::State& state, List list, Size size) {
    const Frame f = bench::makeFrame(list, size.w, size.h);
    Other other(f);
    for (auto _ : state) {
        other.draw();
        benchmark::ClobberMemory();
    }
}

// Where --pictures=DIR asks for them: every library's picture of every list, to look at.
std::string& picturesDir() {
    static std::string dir;
    return dir;
}

void savePicture(const std::string& what, const char* who, const fw::Image& img) {
    if (picturesDir().empty()) return;
    std::string name = what + "-" + who + ".png";
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string path = picturesDir() + "/" + name;
    if (!fw::savePngFile(path, img, true)) std::fprintf(stderr, "could not write %s\n", path.c_str());
}

void printDifference(const char* to, const std::string& what, const fw::Image& ours, const fw::Image& theirs) {
    savePicture(what, to, theirs);
    double sum = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        const int d = std::abs(int(ours.pixels[i]) - int(theirs.pixels[i]));
        sum += d;
        if (d > 8) ++off;
    }
    std::printf("check %-24s mean channel difference to %-6s %.3f, channels off by more than 8: %.3f%%\n", what.c_str(),
                to, sum / ours.pixels.size(), 100.0 * off / ours.pixels.size());
}

// The libraries must draw the same thing, or the times mean nothing.
void compareOutputs() {
    for (Size s : kSizes)
        for (List list : kLists) {
            const Frame f = bench::makeFrame(list, s.w, s.h);
            const std::string what = benchName("", list, s).substr(1);
            fw::Image ours(s.w, s.h);
            fw::makeSoftwareRenderer(1)->draw(f.quads, ours);
            savePicture(what, "ours", ours);
            PixmanFrame pf(f);
            pf.draw();
            printDifference("pixman", what, ours, pf.result());
#ifdef QC_BENCH_QT
            bench::QtFrame qf(f);
            qf.draw();
            printDifference("Qt", what, ours, qf.result());
            if (qf.approximated() > 0)
                std::printf("check %-24s %d quads drawn by Qt only near ours (tint or blend)\n", what.c_str(),
                            qf.approximated());
#endif
        }
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median repetition counts: the machine is shared.
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            runs_[r.run_name.str()].push_back(r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, times] : runs_) {
            std::sort(times.begin(), times.end());
            const std::size_t k = times.size() / 2;
            ms_[name] = times.size() % 2 ? times[k] : (times[k - 1] + times[k]) / 2;
        }
        std::printf("\n%-8s %-11s %10s %10s %9s %10s %9s %9s %9s\n", "list", "target", "ours ms", "pixman ms",
                    "x pixman", "Qt ms", "x Qt", "2 thr", "4 thr");
        for (Size s : kSizes) {
            for (List list : kLists) row(bench::listName(list), list, list, s);
            row("b - a", List::WithRotated, List::Standard, s);
        }
        // The anchors the renderer is held to, one core each.
        const Size design = kSizes[0];
        anchor("game-like frame (a)", List::Standard, design);
        anchor("rotated full-screen sprite", List::RotatedOnly, design);
        std::printf("\n%-8s %-11s %9s %9s %7s %9s %9s %7s %9s %10s\n", "list", "target", "plain ms", "kept ms", "ratio",
                    "plain t2", "kept t2", "ratio", "moving ms", "copies MiB");
        for (Size s : kSizes)
            for (List list : kLists) {
                const double p1 = get(oursName(1, Mode::Plain), list, s), k1 = get("ours", list, s);
                const double p2 = get(oursName(2, Mode::Plain), list, s), k2 = get(oursName(2), list, s);
                const double mv = get(oursName(1, Mode::Moving), list, s);
                const auto mib = preparedMiB().find(benchName("ours", list, s));
                if (p1 < 0 || k1 < 0) continue;
                std::printf("%-8s %4dx%-6d %9.3f %9.3f %6.2fx", bench::listName(list), s.w, s.h, p1, k1, p1 / k1);
                if (p2 > 0 && k2 > 0) std::printf(" %9.3f %9.3f %6.2fx", p2, k2, p2 / k2);
                else std::printf(" %9s %9s %7s", "-", "-", "-");
                if (mv > 0) std::printf(" %9.3f", mv);
                else std::printf(" %9s", "-");
                std::printf(" %10.1f\n", mib == preparedMiB().end() ? 0.0 : mib->second);
            }
        std::printf("\n%-11s %12s %14s %8s\n", "particles", "normal ms", "one/one ms", "ratio");
        for (Size s : kSizes) {
            const double normal = get("ours", List::Particles, s), plus = get("ours", List::ParticlesPlus, s);
            if (normal > 0 && plus > 0)
                std::printf("%4dx%-6d %12.3f %14.3f %7.2fx\n", s.w, s.h, normal, plus, plus / normal);
        }
    }

private:
    double get(const std::string& who, List l, Size s) const {
        auto it = ms_.find(benchName(who.c_str(), l, s));
        return it == ms_.end() ? -1.0 : it->second;
    }
    // ms of `who` drawing `list`, less `minus` when that is another list; -1 when either did not run.
    double cost(const char* who, List list, List minus, Size s) const {
        const double whole = get(who, list, s);
        if (minus == list || whole < 0) return whole;
        const double part = get(who, minus, s);
        return part < 0 ? -1 : whole - part;
    }
    static void printOther(double theirs, double ours) {
        if (theirs > 0) std::printf(" %10.3f %8.2fx", theirs, theirs / ours);
        else std::printf(" %10s %9s", "-", "-");
    }
    void row(const char* label, List list, List minus, Size s) {
        const double ours = cost("ours", list, minus, s);
        if (ours <= 0) return;
        std::printf("%-8s %4dx%-6d %10.3f", label, s.w, s.h, ours);
        printOther(cost("pixman", list, minus, s), ours);
        printOther(cost("qt", list, minus, s), ours);
        // The thread columns are for whole frames only.
        for (const int t : {2, 4}) {
            const double tn = minus == list ? get(oursName(t), list, s) : -1;
            if (tn > 0) std::printf(" %8.2fx", ours / tn);
            else std::printf(" %9s", "-");
        }
        std::printf("\n");
    }
    void anchor(const char* label, List list, Size s) const {
        const double ours = get("ours", list, s), pixman = get("pixman", list, s), qt = get("qt", list, s);
        if (ours <= 0) return;
        std::printf("%s %dx%d, 1 core: ours %.3f ms", label, s.w, s.h, ours);
        if (pixman > 0) std::printf(", %.2fx pixman (%.3f ms)", pixman / ours, pixman);
        if (qt > 0) std::printf(", %.2fx Qt raster (%.3f ms)", qt / ours, qt);
        std::printf("\n");
    }
    std::map<std::string, std::vector<double>> runs_;
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    fw::setLogQuiet(true);
    // --kernels=NAME times one kernel set (portable, SSE4, AVX2, AVX3, NEON) instead of the best;
    // --pictures=DIR writes each library's picture of each list there.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--pictures=", 0) == 0) {
            picturesDir() = arg.substr(11);
        } else if (arg.rfind("--kernels=", 0) != 0) {
            continue;
        } else if (!fw::detail::simd::useKernelSet(arg.substr(10))) {
            std::fprintf(stderr, "unknown kernel set %s\n", arg.c_str() + 10);
            return 1;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc, --i;
    }
    std::printf("kernels: %s\n", fw::detail::simd::kernelSet().c_str());
#ifdef QC_BENCH_QT
    std::printf("Qt: %s, raster engine\n", bench::QtFrame::version());
#else
    std::printf("Qt: not built in (qtbase5-dev was missing at configure time); pixman is the only anchor\n");
#endif
    for (Size s : kSizes) {
        for (List list : kLists) {
            for (int t : kThreads)
                benchmark::RegisterBenchmark(benchName(oursName(t).c_str(), list, s).c_str(), runOurs, list, s, t, Mode::Kept)
                    ->Unit(benchmark::kMillisecond);
            for (int t : {1, 2})
                benchmark::RegisterBenchmark(benchName(oursName(t, Mode::Plain).c_str(), list, s).c_str(), runOurs, list,
                                             s, t, Mode::Plain)
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(benchName(oursName(1, Mode::Moving).c_str(), list, s).c_str(), runOurs, list, s,
                                         1, Mode::Moving)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(benchName("pixman", list, s).c_str(), runOther<PixmanFrame>, list, s)
                ->Unit(benchmark::kMillisecond);
#ifdef QC_BENCH_QT
            benchmark::RegisterBenchmark(benchName("qt", list, s).c_str(), runOther<bench::QtFrame>, list, s)
                ->Unit(benchmark::kMillisecond);
#endif
        }
        for (List list : kParticleLists)
            benchmark::RegisterBenchmark(benchName("ours", list, s).c_str(), runOurs, list, s, 1, Mode::Kept)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    compareOutputs();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
