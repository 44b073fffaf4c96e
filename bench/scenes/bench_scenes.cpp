// The real scenes' frames through the headless runner, drawing every frame as a
// device does (the runner's --draw-every-frame), and the frames of every scene
// change on a tour of the whole game at a device's 60 Hz pace.
//
//   bench_scenes [--cpus 2,3] [--seconds 5] [--sizes 768x1024,1080x2340] [--only frames|changes]
//
// At the end, each scene's p99 stands beside the worst frame of the changes into
// it, at the size the frames and the tour share (1080 x 2340 by default), with
// the tour's peak resident memory.
//
// Each case runs in a child process of its own, pinned to the first one or two
// of the given processors before anything starts, so the renderer sizes itself
// to them and every case starts as a fresh game. The tables at the end compare
// within this run only.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ScenePrefetch.h"
#include "common/SceneRegistry.h"
#include "fw/director.h"
#include "fw/file_io.h"
#include "fw/log.h"
#include "fw/object.h"
#include "headless/runner.h"
#include "../bench_game.h"

#ifndef QC_RESOURCE_DIR
#define QC_RESOURCE_DIR "Resources"
#endif
#ifndef QC_TOUR_REPLAY
#define QC_TOUR_REPLAY "tour.replay"
#endif

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct Size {
    int w, h;
};

struct Options {
    std::vector<int> cpus;
    double seconds = 5;
    std::vector<Size> sizes{{static_cast<int>(fw::kDesignSize.width), static_cast<int>(fw::kDesignSize.height)}, {1080, 2340}};
    std::vector<Size> tourSizes{{1080, 2340}};
    bool frames = true, changes = true;
};

struct Stats {
    double median = 0, p99 = 0, max = 0;
    int over = 0;  // frames over the 60 Hz budget
    std::size_t n = 0;
};

// Taken by value because it sorts. The median is the upper middle one, so four values give the
// third; p99 of 300 values is the one at index 297. No values give zeros all round.
Stats statsOf(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * 0.99))];
    s.max = v.back();
    s.over = static_cast<int>(std::count_if(v.begin(), v.end(), [](double x) { return x > kFrameBudgetMs; }));
    return s;
}

// ----- inside a child -----

void startGame(Size size, const std::string& dataDir) { startBenchGame(size.w, size.h, dataDir); }

constexpr double kKiBPerMiB = 1 << 10;
// VmHWM (the peak) or VmRSS (now) of this process, in MiB.
double residentMiB(const char* field = "VmHWM:") {
    // The file pads its numbers with blanks, which strtod skips before it stops at the unit. A
    // missing field gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field), nullptr) / kKiBPerMiB;  // the file counts kB
    return 0;
}

// The game's name of what is running: the scene's layer, or "->X" while a transition brings X in.
std::string runningName() {
    // A scene is named by the class of its first child, or by its own class when it has no
    // children.
    auto layerOf = [](fw::Scene* s) -> std::string {
        if (!s) return "none";
        const auto& kids = s->getChildren();
        return kids.empty() ? s->className() : kids.front()->className();
    };
    fw::Scene* s = fw::Director::shared().getRunningScene();
    if (auto* t = dynamic_cast<fw::TransitionScene*>(s)) return "->" + layerOf(t->getInScene());
    return layerOf(s);
}

// A scene alone for `seconds`, unpaced; the first second (its build and first
// pictures) is left out: the tour measures that.
void runFrames(const std::string& scene, Size size, double seconds, FILE* out) {
    startGame(size, "/tmp/qc-bench-scenes-" + std::to_string(getpid()));
    fw::AutoreleasePool pool;
    RunOptions opt;
    opt.headless = true;
    opt.scene = scene;
    opt.until = 1.0 + seconds;
    opt.drawEveryFrame = true;
    std::vector<double> total, draw;
    opt.onFrame = [&](const FrameCost& c) {
        // At 60 frames a second, the 60 frames left out are the one second added to until above,
        // so 5 seconds asked for leave about 300 frames to measure.
        if (c.frame < 60) return;
        total.push_back(c.updateMs + c.drawMs);
        draw.push_back(c.drawMs);
        benchmark::DoNotOptimize(c);
    };
    runHeadless(opt, {});
    fw::Director::shared().reset();
    const Stats s = statsOf(total);
    // main reads this line back with sscanf, so the order and number of fields must match there.
    // Blanks part the fields, so a scene's name must not hold one.
    std::fprintf(out, "F %s %dx%d %.4f %.4f %.4f %d %zu %.4f\n", scene.c_str(), size.w, size.h, s.median, s.p99, s.max,
                 s.over, s.n, statsOf(draw).median);
}

struct TourFrame {
    std::string name;
    double updateMs, totalMs, residentMiB;
};

// The tour at 60 Hz: after each frame the main thread sleeps to the next tick,
// as a device's loop does, which is when work off the main thread gets a core.
void runTour(Size size, FILE* out) {
    std::ifstream in(QC_TOUR_REPLAY);
    std::stringstream text;
    text << in.rdbuf();
    ReplayError err;
    auto events = parseReplay(text.str(), err);
    if (!events) {
        std::fprintf(stderr, "%s:%d: %s\n", QC_TOUR_REPLAY, err.line, err.message.c_str());
        return;
    }
    startGame(size, "/tmp/qc-bench-tour-" + std::to_string(getpid()));
    fw::AutoreleasePool pool;
    RunOptions opt;
    opt.headless = true;
    opt.drawEveryFrame = true;
    std::vector<TourFrame> frames;
    const auto start = std::chrono::steady_clock::now();
    opt.onFrame = [&](const FrameCost& c) {
        // The frame's costs are already in c, so reading /proc here is not charged to the frame
        // but taken from the wait that follows.
        frames.push_back({runningName(), c.updateMs, c.updateMs + c.drawMs, residentMiB("VmRSS:")});
        // Ticks are counted from start and not from the last frame, so lateness does not add up.
        // If the tick has passed already, as after a slow build, the call returns at once and the
        // following frames catch up.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>((c.frame + 1) / 60.0)));
    };
    runHeadless(opt, *events);
    fw::Director::shared().reset();

    // A change runs from the frame that asks for it (and builds the next scene)
    // to half a second after the scene has arrived, or to the next change.
    auto runEnd = [&](std::size_t i) {
        while (i + 1 < frames.size() && frames[i + 1].name == frames[i].name) ++i;
        return i;
    };
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const std::string& prev = frames[i - 1].name;
        // Names running A, ->B, B hold one change and not two: the step from A to ->B counts, and
        // the step from ->B to B is skipped here.
        if (frames[i].name == prev || prev == "->" + frames[i].name) continue;  // no change, or a transition handing over
        std::string to = frames[i].name;
        const bool viaTransition = to.rfind("->", 0) == 0;
        if (viaTransition) to = to.substr(2);
        std::size_t end = runEnd(i);
        // settle becomes the first frame after the transition. With ->B on frames 100 to 129 and B
        // from 130 to 400, end becomes 160, as 30 frames are half a second at 60 Hz. A transition
        // that gives way to another scene keeps settle at i and is measured over its own frames
        // only.
        std::size_t settle = i;
        if (viaTransition && end + 1 < frames.size() && frames[end + 1].name == to) settle = end + 1;
        if (settle != i || !viaTransition) end = std::min(runEnd(settle), settle + 30);
        double worst = 0, resident = 0;
        int over = 0;
        for (std::size_t k = i; k <= end; ++k) {
            worst = std::max(worst, frames[k].totalMs);
            resident = std::max(resident, frames[k].residentMiB);
            over += frames[k].totalMs > kFrameBudgetMs;
        }
        const std::string from = prev.rfind("->", 0) == 0 ? prev.substr(2) : prev;
        // Frame i is the first to carry the new name, so its update time holds the building of the
        // next scene. The parent parses these fields by position.
        std::fprintf(out, "C %dx%d %s %s %.4f %.4f %d %s %.1f\n", size.w, size.h, from.c_str(), to.c_str(),
                     frames[i].updateMs, worst, over, viaTransition ? "turn" : "cut", resident);
    }
    // Without an argument this is the peak of the whole process, and not the VmRSS sampled for
    // each change.
    std::fprintf(out, "M %dx%d %.2f %zu\n", size.w, size.h, residentMiB(), frames.size());
}

// ----- the parent -----

std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // Only processors this process may run on are listed, so a taskset around the benchmark is
    // respected. If the call fails the list is empty.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// Runs body in a child pinned to `cores` processors; returns what it printed.
template <class Body>
std::string inChild(const std::vector<int>& cpus, int cores, Body body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Flushes all output streams first, because fork copies their buffers and text still waiting
    // in them could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < cores && i < static_cast<int>(cpus.size()); ++i) CPU_SET(cpus[i], &set);
        // Threads inherit the affinity of the one that makes them, so pinning has to come before
        // body starts any. With fewer processors than cores asked for, the child gets what there
        // is.
        sched_setaffinity(0, sizeof set, &set);
        FILE* out = fdopen(fds[1], "w");
        body(out);
        // _Exit need not flush streams, so without this the results could be lost in the buffer.
        // It also skips the exit handlers and static destructors inherited from the parent.
        std::fclose(out);
        std::_Exit(0);
    }
    // While the parent held a write end, read would never report the end of the data.
    close(fds[1]);
    std::string text;
    char buf[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block in
    // its write, and the two would wait for each other.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "a benchmark child failed (%d)\n", status);
    return text;
}

std::string sizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool parseSizes(const char* text, std::vector<Size>& out) {
    // Drops the defaults, so the option replaces them. "768x1024,1080x2340" gives two sizes, while
    // "768", "0x10" or an empty text makes the call fail.
    out.clear();
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, ',');) {
        Size s{};
        if (std::sscanf(item.c_str(), "%dx%d", &s.w, &s.h) != 2 || s.w <= 0 || s.h <= 0) return false;
        out.push_back(s);
    }
    return !out.empty();
}

struct FrameRow {
    Stats s;
    double drawMedian = 0;
};

std::string rowKey(const std::string& scene, Size s, int cores) {
    return scene + " " + sizeName(s) + " " + std::to_string(cores);
}

void printFrames(const std::vector<std::string>& scenes, const Options& o,
                 std::map<std::string, FrameRow>& rows) {
    const auto key = rowKey;
    std::printf("\nScene frames (update + draw, ms; median / p99; after the first second)\n");
    std::printf("%-18s", "scene");
    for (Size s : o.sizes)
        for (int c : {1, 2}) std::printf(" %9s %dc %-7s", sizeName(s).c_str(), c, "");
    if (o.sizes.size() >= 2) std::printf(" %9s %9s", "big/small", "1c/2c");
    std::printf("\n");
    for (const auto& scene : scenes) {
        std::printf("%-18s", scene.c_str());
        for (Size s : o.sizes)
            for (int c : {1, 2}) {
                const Stats& st = rows[key(scene, s, c)].s;
                std::printf(" %7.2f / %-7.2f", st.median, st.p99);
            }
        if (o.sizes.size() >= 2) {
            const double small = rows[key(scene, o.sizes.front(), 1)].s.median;
            const double big1 = rows[key(scene, o.sizes.back(), 1)].s.median;
            const double big2 = rows[key(scene, o.sizes.back(), 2)].s.median;
            std::printf(" %8.2fx %8.2fx", small > 0 ? big1 / small : 0, big2 > 0 ? big1 / big2 : 0);
        }
        std::printf("\n");
    }
}

// The worst frame of the tour's changes into each scene, by rowKey.
using WorstChange = std::map<std::string, double>;

// Each scene's p99 beside the worst frame of the changes into it, at the size
// the scenes and the tour have in common (the largest such), on 1 and 2 cores.
void printPerScene(const std::vector<std::string>& scenes, const Options& o, std::map<std::string, FrameRow>& rows,
                   const WorstChange& worst, const WorstChange& peakMiB) {
    const Size* size = nullptr;
    for (const Size& s : o.sizes)
        for (const Size& t : o.tourSizes)
            if (s.w == t.w && s.h == t.h && (!size || s.w * s.h > size->w * size->h)) size = &s;
    if (!size || !o.frames || !o.changes) return;
    std::printf("\nEach scene at %s (ms): p99 of its frames; the worst frame of the tour's changes into it\n",
                sizeName(*size).c_str());
    std::printf("%-18s %9s %9s %11s %11s\n", "scene", "p99 1c", "p99 2c", "change 1c", "change 2c");
    for (const auto& scene : scenes) {
        std::printf("%-18s", scene.c_str());
        for (int c : {1, 2}) std::printf(" %9.2f", rows[rowKey(scene, *size, c)].s.p99);
        for (int c : {1, 2}) {
            const auto it = worst.find(rowKey(scene, *size, c));
            if (it == worst.end()) std::printf(" %11s", "-");
            else std::printf(" %11.2f", it->second);
        }
        std::printf("\n");
    }
    const auto peak = [&](int c) {
        const auto it = peakMiB.find(rowKey("tour", *size, c));
        return it == peakMiB.end() ? 0.0 : it->second;
    };
    std::printf("tour peak resident memory: %.1f MiB on 1 core, %.1f MiB on 2 cores\n", peak(1), peak(2));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const std::vector<int> allowed = allowedCpus();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cpus" && i + 1 < argc) {
            std::stringstream ss(argv[++i]);
            for (std::string c; std::getline(ss, c, ',');) o.cpus.push_back(std::atoi(c.c_str()));
        } else if (a == "--seconds" && i + 1 < argc) {
            o.seconds = std::max(0.5, std::atof(argv[++i]));
        } else if (a == "--sizes" && i + 1 < argc) {
            if (!parseSizes(argv[++i], o.sizes)) return std::fprintf(stderr, "bad --sizes\n"), 2;
        } else if (a == "--tour-sizes" && i + 1 < argc) {
            if (!parseSizes(argv[++i], o.tourSizes)) return std::fprintf(stderr, "bad --tour-sizes\n"), 2;
        } else if (a == "--only" && i + 1 < argc) {
            const std::string what = argv[++i];
            o.frames = what == "frames";
            o.changes = what == "changes";
        } else {
            std::fprintf(stderr,
                         "usage: bench_scenes [--cpus A,B] [--seconds S] [--sizes WxH,...] [--tour-sizes WxH,...] "
                         "[--only frames|changes]\n");
            return 2;
        }
    }
    if (o.cpus.empty()) o.cpus.assign(allowed.begin(), allowed.begin() + std::min<std::size_t>(2, allowed.size()));
    if (o.cpus.size() < 2) std::fprintf(stderr, "note: one processor only; the 2-core columns share it\n");

    registerGameScenes();
    std::vector<std::string> scenes;
    for (const auto& n : SceneRegistry::shared().names())
        if (n != "Framework_Showcase") scenes.push_back(n);
    std::printf("processors %d,%d; %.1f s of frames a case; resources %s\n", o.cpus.front(), o.cpus.back(), o.seconds,
                QC_RESOURCE_DIR);

    std::map<std::string, FrameRow> rows;
    WorstChange worstInto;
    WorstChange peakMiB;  // of the tour, by rowKey("tour", size, cores)
    if (o.frames) {
        for (const auto& scene : scenes)
            for (Size s : o.sizes)
                for (int c : {1, 2}) {
                    const std::string text = inChild(o.cpus, c, [&](FILE* out) { runFrames(scene, s, o.seconds, out); });
                    char name[128], size[32];
                    FrameRow r;
                    if (std::sscanf(text.c_str(), "F %127s %31s %lf %lf %lf %d %zu %lf", name, size, &r.s.median,
                                    &r.s.p99, &r.s.max, &r.s.over, &r.s.n, &r.drawMedian) == 8)
                        rows[scene + " " + sizeName(s) + " " + std::to_string(c)] = r;
                    std::fprintf(stderr, "%s %s %dc: median %.2f ms\n", scene.c_str(), sizeName(s).c_str(), c, r.s.median);
                }
        printFrames(scenes, o, rows);
    }

    if (o.changes) {
        for (Size s : o.tourSizes) {
            std::map<int, std::vector<std::string>> lines;
            std::map<int, std::string> memory;
            for (int c : {1, 2}) {
                std::stringstream text(inChild(o.cpus, c, [&](FILE* out) { runTour(s, out); }));
                for (std::string line; std::getline(text, line);) {
                    if (line.rfind("C ", 0) == 0) lines[c].push_back(line.substr(2));
                    if (line.rfind("M ", 0) == 0) memory[c] = line.substr(2);
                }
            }
            std::printf("\nScene changes on the tour at %s, 60 Hz (ms: the asking frame's update, where the next "
                        "scene is built; the worst frame to half a second after arrival; frames over 16.7; the most "
                        "resident memory meanwhile)\n",
                        sizeName(s).c_str());
            std::printf("%-40s %5s %9s %9s %5s %9s %9s %5s %8s\n", "change", "how", "1c build", "1c worst", ">16",
                        "2c build", "2c worst", ">16", "1c MiB");
            const auto& one = lines[1];
            const auto& two = lines[2];
            double worst1 = 0, worst2 = 0, build1 = 0;
            for (std::size_t i = 0; i < one.size(); ++i) {
                char sz[32], from[96], to[96], how[8];
                double b1 = 0, w1 = 0, b2 = 0, w2 = 0, mib = 0;
                int o1 = 0, o2 = 0;
                std::sscanf(one[i].c_str(), "%31s %95s %95s %lf %lf %d %7s %lf", sz, from, to, &b1, &w1, &o1, how, &mib);
                if (i < two.size()) std::sscanf(two[i].c_str(), "%*s %*s %*s %lf %lf %d", &b2, &w2, &o2);
                for (const auto& [c, w] : {std::pair{1, w1}, std::pair{2, w2}}) {
                    double& into = worstInto[rowKey(to, s, c)];
                    into = std::max(into, w);
                }
                worst1 = std::max(worst1, w1);
                worst2 = std::max(worst2, w2);
                build1 = std::max(build1, b1);
                std::printf("%-40s %5s %9.2f %9.2f %5d %9.2f %9.2f %5d %8.1f\n", (std::string(from) + " > " + to).c_str(),
                            how, b1, w1, o1, b2, w2, o2, mib);
            }
            std::printf("worst frame of any change: %.2f ms on 1 core, %.2f ms on 2 cores (%.2fx); slowest build %.2f ms\n",
                        worst1, worst2, worst2 > 0 ? worst1 / worst2 : 0, build1);
            for (int c : {1, 2}) {
                double mib = 0;
                std::sscanf(memory[c].c_str(), "%*s %lf", &mib);
                std::printf("tour peak resident memory on %d core%s: %.1f MiB\n", c, c > 1 ? "s" : "", mib);
                peakMiB[rowKey("tour", s, c)] = mib;
            }
        }
    }
    printPerScene(scenes, o, rows, worstInto, peakMiB);
    return 0;
}
