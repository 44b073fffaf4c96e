#include "monkey.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fw/director.h"
#include "fw/log.h"
#include "fw/menu.h"
#include "fw/scene.h"

extern char** environ;

namespace {

// Texts a host could plausibly send, and many it should never send.
const char* const kBannerTexts[] = {"90", "50", "100", "1", "0", "-5", "101", "abc", "12abc", "1e40",
                                    "99999999999999999999", "0.5", "nan", "-0", "", " 90 ", "9 0", "#5",
                                    "\"80\"", "75%", "+60", "\\x41", "\t7\n"};

// Places no finger should ever be, but a broken touch driver might report.
const float kFarAway[] = {-2e7f, 2e7f, -1e9f, 1e9f, 3e38f, -3e38f, 1e-42f, -1e-42f};

void collectTouchable(fw::Node* n, bool inEnabledMenu, std::vector<fw::Vec2>& out, fw::Size win) {
    if (!n->isVisible()) return;
    if (auto* menu = dynamic_cast<fw::Menu*>(n)) inEnabledMenu = menu->isEnabled();
    if (auto* item = dynamic_cast<fw::MenuItem*>(n); item && inEnabledMenu && item->isEnabled() && item->getParent()) {
        const fw::Rect r = item->rect();
        const fw::Vec2 c = item->getParent()->convertToWorldSpace({r.midX(), r.midY()});
        if (c.x >= 0 && c.y >= 0 && c.x <= win.width && c.y <= win.height) out.push_back(c);
    }
    for (const auto& child : n->getChildren()) collectTouchable(child.get(), inEnabledMenu, out, win);
}

// The name a soak report gives the running scene: its first layer's class.
std::string runningSceneName() {
    auto& d = fw::Director::shared();
    fw::Scene* s = d.getRunningScene();
    if (!s) return "none";
    if (d.isInTransition()) return {};
    if (s->getChildrenCount() == 0) return s->className();
    return s->getChildren()[0]->className();
}

std::atomic<long> gFrames{0};

long residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

bool sameEvent(const ReplayEvent& a, const ReplayEvent& b) {
    if (a.kind != b.kind || a.fingers != b.fingers || a.text != b.text) return false;
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&a.tilt[i], &b.tilt[i], sizeof(double)) != 0) return false;
    return true;
}

}  // namespace

// ----- choosing input -----

Monkey::Monkey(std::uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 7) {}

float Monkey::unit() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }

float Monkey::coord(float extent) {
    const float r = unit();
    if (r < 0.04f) return kFarAway[rng_() % std::size(kFarAway)];
    if (r < 0.10f) return -200.f + unit() * (extent + 400.f);
    return unit() * extent;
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

ReplayEvent Monkey::event(ReplayEvent::Kind kind, double time, const std::vector<Finger>& fingers) {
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

    if (backgroundFrames_ > 0) {
        // In the background a well-behaved host sends nothing; now and then one
        // does, and the game must not mind.
        if (--backgroundFrames_ == 0) out.push_back(event(K::Foreground, time));
        else if (unit() < 0.05f) out.push_back(event(K::Move, time, {{1, coord(win.width), coord(win.height)}}));
        return out;
    }

    if (!held_.empty()) {
        if (pendingMoves_ > 0) {
            --pendingMoves_;
            for (Finger& f : held_) {
                // Mostly small steps, as a finger moves; now and then a jump.
                if (unit() < 0.05f) {
                    f.x = coord(win.width);
                    f.y = coord(win.height);
                } else {
                    f.x += (unit() - 0.5f) * 60.f;
                    f.y += (unit() - 0.5f) * 60.f;
                }
            }
            out.push_back(event(K::Move, time, held_));
        } else {
            // Usually every finger lifts together; sometimes one at a time,
            // sometimes the lift is lost altogether.
            const float r = unit();
            if (r < 0.75f) {
                out.push_back(event(K::Up, time, held_));
                held_.clear();
            } else if (r < 0.95f) {
                out.push_back(event(K::Up, time, {held_.back()}));
                held_.pop_back();
                pendingMoves_ = static_cast<int>(rng_() % 4);
            } else {
                held_.clear();
            }
        }
        return out;
    }

    // Nothing held: idle most frames so that actions and timers get to run.
    if (unit() < 0.6f) return out;
    const float r = unit();
    if (r < 0.55f) {
        // A tap or a drag, usually on something touchable.
        Finger f{nextId_, coord(win.width), coord(win.height)};
        if (unit() < 0.7f) aimAtSomethingTouchable(f.x, f.y);
        held_.push_back(f);
        pendingMoves_ = unit() < 0.5f ? static_cast<int>(rng_() % 3) : static_cast<int>(rng_() % 40);
        out.push_back(event(K::Down, time, held_));
    } else if (r < 0.65f) {
        // Two or three fingers at once.
        const int n = 2 + static_cast<int>(rng_() % 2);
        for (int i = 0; i < n; ++i) held_.push_back({nextId_ + i, coord(win.width), coord(win.height)});
        pendingMoves_ = static_cast<int>(rng_() % 20);
        out.push_back(event(K::Down, time, held_));
    } else if (r < 0.73f) {
        // Sequences no device should send: a move or lift with no touch down,
        // a second down for a finger the game may think is still down.
        const Finger f{static_cast<int>(rng_() % 4) + 1, coord(win.width), coord(win.height)};
        const K kinds[] = {K::Move, K::Up, K::Down};
        const K k = kinds[rng_() % 3];
        out.push_back(event(k, time, {f}));
        if (k == K::Down) held_.push_back(f);
    } else if (r < 0.80f) {
        out.push_back(event(K::Back, time));
    } else if (r < 0.84f) {
        out.push_back(event(K::Background, time));
        // Sometimes back at once, in the same frame.
        backgroundFrames_ = unit() < 0.3f ? 0 : 1 + static_cast<int>(rng_() % 30);
        if (backgroundFrames_ == 0) out.push_back(event(K::Foreground, time));
    } else if (r < 0.88f) {
        ReplayEvent e = event(K::Banner, time);
        e.text = kBannerTexts[rng_() % std::size(kBannerTexts)];
        out.push_back(e);
    } else {
        ReplayEvent e = event(K::Tilt, time);
        const bool wild = unit() < 0.05f;
        for (double& a : e.tilt) a = (unit() - 0.5) * (wild ? 2e6 : 3.0);
        out.push_back(e);
    }
    nextId_ = nextId_ % 9 + 1;
    return out;
}

// ----- the monkey as the runner's input -----

MonkeyInput::MonkeyInput(Monkey& monkey, long events, std::FILE* out, std::string dumpFile)
    : monkey_(monkey), total_(events), out_(out), dumpFile_(std::move(dumpFile)) {}

void MonkeyInput::emit(const ReplayEvent& e, std::vector<ReplayEvent>& out) {
    const std::string line = formatReplayEvent(e);
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
    // What is routed is what the file says, read back: a replay then cannot
    // differ from this run by any rounding.
    ReplayError err;
    auto back = parseReplay(line, err);
    if (!back || back->size() != 1 || !sameEvent(back->front(), e)) {
        std::fprintf(stderr, "monkey: the replay line \"%s\" does not read back as the event sent (%s)\n",
                     line.c_str(), err.message.c_str());
        std::abort();
    }
    lastTime_ = back->front().time;
    out.push_back(std::move(back->front()));
}

void MonkeyInput::noteScene() {
    const std::string now = runningSceneName();
    if (now.empty() || now == scene_) return;
    if (!scene_.empty()) {
        ++changes_;
        distinct_.insert(scene_ + ">" + now);
    }
    scene_ = now;
}

bool MonkeyInput::frame(long index, double start, std::vector<ReplayEvent>& out) {
    noteScene();
    if (stopFrame_ >= 0) {
        if (index >= stopFrame_) return false;
    } else if (sent_ < total_) {
        for (const ReplayEvent& e : monkey_.eventsFor(start)) {
            if (sent_ == total_) break;
            emit(e, out);
            ++sent_;
        }
        if (sent_ < total_) return true;
        if (dumpFile_.empty()) {
            stopFrame_ = static_cast<long>((lastTime_ + 1.0) * 60.0 + 0.5);
            return true;
        }
    }
    if (!dumpFile_.empty() && !dumpSent_) {
        // Due one second after the last input, by the time the file will say.
        ReplayEvent dump;
        dump.kind = ReplayEvent::Kind::Dump;
        dump.text = dumpFile_;
        dump.time = lastTime_ + 1.0;
        ReplayError err;
        auto due = parseReplay(formatReplayEvent(dump), err);
        if (due && due->front().time > start + 1e-9) return true;
        emit(dump, out);
        dumpSent_ = true;
        stopFrame_ = static_cast<long>((lastTime_ + 1.0) * 60.0 + 0.5);
    }
    return true;
}

void MonkeyInput::finish(std::vector<ReplayEvent>&) {
    std::fprintf(out_, "# end: %ld events, %ld scene changes\n", sent_, changes_);
    std::string changes = "# scene changes seen:";
    for (const auto& c : distinct_) changes += " " + c;
    std::fprintf(out_, "%s\n", changes.c_str());
    std::fflush(out_);
}

// ----- the watchdog, in a child -----

void monkeyHeartbeat() { gFrames.fetch_add(1, std::memory_order_relaxed); }

void startMonkeyWatchdog(double frameLimitSeconds, long rssLimitMb) {
    auto checkSize = [rssLimitMb](long frame) {
        const long rss = residentMb();
        if (rss <= rssLimitMb) return;
        std::fprintf(stderr, "monkey: resident size %ld MB is over the %ld MB limit at frame %ld\n", rss, rssLimitMb,
                     frame);
        std::abort();
    };
    // Once before the game starts, so that a limit below what the game needs
    // fails every run alike instead of only the runs that last long enough.
    checkSize(0);
    std::thread([frameLimitSeconds, checkSize] {
        long lastFrames = -1;
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long f = gFrames.load(std::memory_order_relaxed);
            const auto now = std::chrono::steady_clock::now();
            if (f != lastFrames) {
                lastFrames = f;
                lastChange = now;
            } else if (std::chrono::duration<double>(now - lastChange).count() > frameLimitSeconds) {
                std::fprintf(stderr, "monkey: frame %ld has run for more than %.0f s: a runaway\n", f, frameLimitSeconds);
                std::abort();
            }
            checkSize(f);
        }
    }).detach();
}
