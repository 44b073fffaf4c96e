#include "monkey.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fw/director.h"
#include "fw/log.h"
#include "fw/menu.h"
#include "fw/scene.h"

extern char** environ;

namespace {

// Texts a host could plausibly send, and some it should never send.
const char* const kBannerTexts[] = {"90", "50", "100", "1", "0", "-5", "101", "abc", "12abc",
                                    "1e40", "99999999999999999999", "0.5", "nan", "-0"};

// Places no finger should ever be, but a broken touch driver might report.
const float kFarAway[] = {-2e7f, 2e7f, -1e9f, 1e9f, 3e38f, -3e38f, 1e-42f};

void collectTouchable(fw::Node* n, bool inEnabledMenu, std::vector<fw::Vec2>& out, fw::Size win) {
    if (!n->isVisible()) return;
    if (auto* menu = dynamic_cast<fw::Menu*>(n)) inEnabledMenu = menu->isEnabled();
    if (auto* item = dynamic_cast<fw::MenuItem*>(n); item && inEnabledMenu && item->isEnabled() && item->getParent()) {
        const fw::Rect r = item->rect();
        const fw::Vec2 c = item->getParent()->convertToWorldSpace(
            {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        if (c.x >= 0 && c.y >= 0 && c.x <= win.width && c.y <= win.height) out.push_back(c);
    }
    for (const auto& child : n->getChildren()) collectTouchable(child.get(), inEnabledMenu, out, win);
}

std::atomic<long> gFrames{0};

long residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

}  // namespace

Monkey::Monkey(std::uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 7) {}

float Monkey::coord(float extent) {
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const float r = u(rng_);
    if (r < 0.04f) return kFarAway[rng_() % std::size(kFarAway)];
    if (r < 0.10f) return -200.f + u(rng_) * (extent + 400.f);
    return u(rng_) * extent;
}

void Monkey::aimAtSomethingTouchable(float& x, float& y) {
    auto& d = fw::Director::shared();
    fw::Scene* scene = d.getRunningScene();
    if (!scene) return;
    std::vector<fw::Vec2> targets;
    collectTouchable(scene, true, targets, d.getWinSize());
    if (targets.empty()) return;
    const fw::Vec2 t = targets[rng_() % targets.size()];
    x = t.x;
    y = t.y;
}

ReplayEvent Monkey::touch(ReplayEvent::Kind kind, double time, const std::vector<Finger>& fingers) {
    ReplayEvent e;
    e.kind = kind;
    e.time = time;
    for (const Finger& f : fingers) e.fingers.push_back({f.id, f.x, f.y});
    return e;
}

std::vector<ReplayEvent> Monkey::eventsFor(double time) {
    using K = ReplayEvent::Kind;
    const fw::Size win = fw::Director::shared().getWinSize();
    std::vector<ReplayEvent> out;
    std::uniform_real_distribution<float> u(0.f, 1.f);

    if (!held_.empty()) {
        if (pendingMoves_ > 0) {
            --pendingMoves_;
            for (Finger& f : held_) {
                // Mostly small steps, as a finger moves; now and then a jump.
                if (u(rng_) < 0.05f) {
                    f.x = coord(win.width);
                    f.y = coord(win.height);
                } else {
                    f.x += (u(rng_) - 0.5f) * 60.f;
                    f.y += (u(rng_) - 0.5f) * 60.f;
                }
            }
            out.push_back(touch(K::Move, time, held_));
        } else {
            // Usually every finger lifts together; sometimes one at a time,
            // sometimes the lift is lost altogether.
            const float r = u(rng_);
            if (r < 0.75f) {
                out.push_back(touch(K::Up, time, held_));
                held_.clear();
            } else if (r < 0.95f) {
                out.push_back(touch(K::Up, time, {held_.back()}));
                held_.pop_back();
                pendingMoves_ = static_cast<int>(rng_() % 4);
            } else {
                held_.clear();
            }
        }
        return out;
    }

    // Nothing held: idle most frames so that actions and timers get to run.
    if (u(rng_) < 0.6f) return out;
    const float r = u(rng_);
    if (r < 0.55f) {
        // A tap or a drag, usually on something touchable.
        Finger f{nextId_, coord(win.width), coord(win.height)};
        if (u(rng_) < 0.7f) aimAtSomethingTouchable(f.x, f.y);
        held_.push_back(f);
        pendingMoves_ = u(rng_) < 0.5f ? static_cast<int>(rng_() % 3) : static_cast<int>(rng_() % 40);
        out.push_back(touch(K::Down, time, held_));
    } else if (r < 0.65f) {
        // Two or three fingers at once.
        const int n = 2 + static_cast<int>(rng_() % 2);
        for (int i = 0; i < n; ++i) held_.push_back({nextId_ + i, coord(win.width), coord(win.height)});
        pendingMoves_ = static_cast<int>(rng_() % 20);
        out.push_back(touch(K::Down, time, held_));
    } else if (r < 0.73f) {
        // Sequences no device should send: a move or lift with no touch down,
        // a second down for a finger the game may think is still down.
        const Finger f{static_cast<int>(rng_() % 4) + 1, coord(win.width), coord(win.height)};
        const K kinds[] = {K::Move, K::Up, K::Down};
        const K k = kinds[rng_() % 3];
        out.push_back(touch(k, time, {f}));
        if (k == K::Down) held_.push_back(f);
    } else if (r < 0.80f) {
        out.push_back(touch(K::Back, time, {}));
    } else if (r < 0.84f) {
        ReplayEvent e = touch(K::Background, time, {});
        out.push_back(e);
        e.kind = K::Foreground;
        out.push_back(e);
    } else if (r < 0.88f) {
        ReplayEvent e = touch(K::Banner, time, {});
        e.text = kBannerTexts[rng_() % std::size(kBannerTexts)];
        out.push_back(e);
    } else {
        ReplayEvent e = touch(K::Tilt, time, {});
        const bool wild = u(rng_) < 0.05f;
        for (double& a : e.tilt) a = (u(rng_) - 0.5) * (wild ? 2e6 : 3.0);
        out.push_back(e);
    }
    nextId_ = nextId_ % 9 + 1;
    return out;
}

std::string formatReplayEvent(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    char buf[64];
    // Rounded down, so that a replay routes the event into the same frame.
    std::snprintf(buf, sizeof buf, "%.6f", std::floor(e.time * 1e6) / 1e6);
    std::string s = buf;
    auto fingers = [&](const char* word) {
        s += ' ';
        s += word;
        for (const auto& f : e.fingers) {
            std::snprintf(buf, sizeof buf, " %d %.9g %.9g", f.id, f.x, f.y);
            s += buf;
        }
    };
    switch (e.kind) {
        case K::Down: fingers("down"); break;
        case K::Move: fingers("move"); break;
        case K::Up: fingers("up"); break;
        case K::Back: s += " back"; break;
        case K::Background: s += " background"; break;
        case K::Foreground: s += " foreground"; break;
        case K::Banner: s += " banner " + e.text; break;
        case K::Tilt:
            std::snprintf(buf, sizeof buf, " tilt %.17g %.17g %.17g", e.tilt[0], e.tilt[1], e.tilt[2]);
            s += buf;
            break;
        case K::Shot: s += " shot " + e.text; break;
        case K::Dump: s += " dump " + e.text; break;
    }
    return s;
}

// ----- the watchdog, in the child -----

void monkeyHeartbeat() { gFrames.fetch_add(1, std::memory_order_relaxed); }

void startMonkeyWatchdog(const MonkeyOptions& mo) {
    std::thread([mo] {
        long lastFrames = -1;
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long f = gFrames.load(std::memory_order_relaxed);
            const auto now = std::chrono::steady_clock::now();
            if (f != lastFrames) {
                lastFrames = f;
                lastChange = now;
            } else if (std::chrono::duration<double>(now - lastChange).count() > mo.frameLimitSeconds) {
                std::fprintf(stderr, "monkey: frame %ld has run for more than %.0f s: a runaway\n", f,
                             mo.frameLimitSeconds);
                std::abort();
            }
            const long rss = residentMb();
            if (rss > mo.rssLimitMb) {
                std::fprintf(stderr, "monkey: resident size %ld MB is over the %ld MB limit at frame %ld\n", rss,
                             mo.rssLimitMb, f);
                std::abort();
            }
        }
    }).detach();
}

// ----- the supervisor -----

namespace {

struct ChildResult {
    bool failed = false;
    std::string why;
};

ChildResult runChild(const std::vector<std::string>& args, double limitSeconds) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own chatter would bury the one line that matters.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {true, "could not start the game"};
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limitSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {true, "ran longer than the run limit"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return {true, std::string("died of signal ") + std::to_string(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0) return {true, "exited with status " + std::to_string(WEXITSTATUS(status))};
    return {};
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool writeLines(const std::string& path, const std::vector<std::string>& header, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& l : header) out << l << '\n';
    for (const auto& l : lines) out << l << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int superviseMonkey(const MonkeyOptions& mo, const std::vector<std::string>& argv) {
    std::vector<std::string> child = argv;
    child.push_back("--monkey-child");
    child.push_back(std::to_string(mo.events));
    child.push_back(mo.out);
    const auto started = std::chrono::steady_clock::now();
    const ChildResult first = runChild(child, mo.runLimitSeconds);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!first.failed) {
        std::printf("monkey: %ld events in %.1f s (%.0f events/s), no fault; replay in %s\n", mo.events, took,
                    took > 0 ? mo.events / took : 0.0, mo.out.c_str());
        return 0;
    }
    std::fprintf(stderr, "monkey: the run %s; replay in %s; shrinking it\n", first.why.c_str(), mo.out.c_str());

    // The replay's own comment lines say how it was made; keep them on top.
    std::vector<std::string> header, events;
    for (const auto& l : readLines(mo.out)) (l.rfind("#", 0) == 0 ? header : events).push_back(l);

    const std::string candidate = mo.out + ".try";
    const std::string smallest = mo.out + ".min";
    auto fails = [&](const std::vector<std::string>& lines) {
        if (!writeLines(candidate, header, lines)) return false;
        std::vector<std::string> replay = argv;
        replay.push_back("--replay");
        replay.push_back(candidate);
        return runChild(replay, mo.runLimitSeconds).failed;
    };
    // Does the fault come back from the file alone? If not, it hides in timing
    // or in something outside the replay, and shrinking would only mislead.
    if (!fails(events)) {
        std::fprintf(stderr, "monkey: replaying %s does not fail again; keep it as it is\n", mo.out.c_str());
        std::remove(candidate.c_str());
        return 1;
    }
    // Delta debugging over the event lines: drop chunks while the fault stays.
    std::size_t chunks = 2;
    while (events.size() >= 2) {
        const std::size_t size = (events.size() + chunks - 1) / chunks;
        bool dropped = false;
        for (std::size_t i = 0; i < events.size(); i += size) {
            std::vector<std::string> rest(events.begin(), events.begin() + static_cast<long>(i));
            rest.insert(rest.end(), events.begin() + static_cast<long>(std::min(i + size, events.size())), events.end());
            if (fails(rest)) {
                events = std::move(rest);
                chunks = std::max<std::size_t>(chunks - 1, 2);
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            if (chunks >= events.size()) break;
            chunks = std::min(events.size(), chunks * 2);
        }
    }
    writeLines(smallest, header, events);
    std::remove(candidate.c_str());
    std::fprintf(stderr, "monkey: the smallest failing replay (%zu events) is %s\n", events.size(), smallest.c_str());
    return 1;
}
