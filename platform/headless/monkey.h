// The monkey: seeded random input for soaking the game, and the supervisor that
// turns a fault into the shortest replay that still shows it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "replay.h"
#include "runner.h"

// Chooses input frame by frame. It looks at the running scene so that most taps
// land on something touchable and the soak walks through real scene changes, but
// it also sends what no device should: lifts without a touch, fingers far off
// screen, odd banner texts. Its random source is its own, so the game's stays
// exactly as a replay of the same events would leave it.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed);
    // Events for the frame that starts at `time`; often none.
    std::vector<ReplayEvent> eventsFor(double time);

private:
    struct Finger {
        int id;
        float x, y;
    };
    float coord(float extent);
    void aimAtSomethingTouchable(float& x, float& y);
    ReplayEvent event(ReplayEvent::Kind kind, double time, const std::vector<Finger>& fingers = {});
    float unit();

    std::mt19937_64 rng_;
    std::vector<Finger> held_;  // fingers the monkey believes are down
    int pendingMoves_ = 0;      // moves left in the current drag
    int backgroundFrames_ = 0;  // frames left before coming back to the foreground
    int nextId_ = 1;
};

// The monkey as the headless runner's input: every event is written to `out`
// and flushed before it is routed, so that even a crash leaves the replay of
// what led to it. After the last event the run goes on for one second (with a
// dump first, when `dumpFile` is set), as a replay of the file would.
class MonkeyInput : public InputSource {
public:
    MonkeyInput(Monkey& monkey, long events, std::FILE* out, std::string dumpFile);
    bool frame(long index, double start, std::vector<ReplayEvent>& out) override;
    void finish(std::vector<ReplayEvent>& out) override;

    long sent() const { return sent_; }
    long sceneChanges() const { return changes_; }
    const std::set<std::string>& distinctSceneChanges() const { return distinct_; }

private:
    void emit(const ReplayEvent& e, std::vector<ReplayEvent>& out);
    void noteScene();

    Monkey& monkey_;
    long total_;
    std::FILE* out_;
    std::string dumpFile_;
    long sent_ = 0;
    bool dumpSent_ = false;
    double lastTime_ = 0;
    long stopFrame_ = -1;
    std::string scene_;
    long changes_ = 0;
    std::set<std::string> distinct_;
};

struct MonkeyOptions {
    long events = 0;               // how many events to send
    std::string out;               // the replay written as it is played
    std::string dumpFile;          // a dump at the end of the run, when set
    double frameLimitSeconds = 10; // a single frame longer than this is a runaway
    long rssLimitMb = 1536;        // and so is a resident size above this
    // A whole run longer than this is one too (scaled by the events).
    double runLimitSeconds() const { return 60.0 + static_cast<double>(events) * 0.02; }
};

// Plays `events` events in a child process (the same binary with the same
// options, in a fresh writable folder beside `out`), which writes each event to
// `out` before it is routed; when the child fails it shrinks the replay and
// writes the smallest failing one to `out`.min.
// `argv` is this process's game options without the monkey's own flags and
// without --data-dir. Returns 0 when the child ran clean, 1 after a fault.
int superviseMonkey(const MonkeyOptions& mo, const std::vector<std::string>& argv);

// The fewest of `lines` (kept in order) for which `fails` still holds, when
// `fails` holds for all of them: no single line can be left out of the result.
std::vector<std::string> shrinkToFailing(std::vector<std::string> lines,
                                         const std::function<bool(const std::vector<std::string>&)>& fails);

// In a child: a watchdog that aborts the process when one frame or the
// resident size goes past the limits; monkeyHeartbeat is called once per frame.
void startMonkeyWatchdog(double frameLimitSeconds, long rssLimitMb);
void monkeyHeartbeat();
