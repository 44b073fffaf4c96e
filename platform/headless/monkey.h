// The monkey: seeded random input for soaking the game, and the supervisor that
// turns a fault into the shortest replay that still shows it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "replay.h"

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
    ReplayEvent touch(ReplayEvent::Kind kind, double time, const std::vector<Finger>& fingers);

    std::mt19937_64 rng_;
    std::vector<Finger> held_;  // fingers the monkey believes are down
    int pendingMoves_ = 0;      // moves left in the current drag
    int nextId_ = 1;
};

// One replay line for an event, read back exactly by parseReplay.
std::string formatReplayEvent(const ReplayEvent& e);

struct MonkeyOptions {
    long events = 0;            // how many events to send
    std::string out;            // the replay written as it is played
    double runLimitSeconds = 300;  // a run longer than this is a runaway
    double frameLimitSeconds = 10; // so is a single frame longer than this
    long rssLimitMb = 1536;        // and a resident size above this
};

// Plays `events` events in a child process (the same binary with the same
// options), writing each to `out` before it is routed; when the child fails it
// shrinks the replay and writes the smallest failing one beside `out`.
// `argv` is this process's command line without the monkey's own flags.
// Returns 0 when the child ran clean, 1 after a fault.
int superviseMonkey(const MonkeyOptions& mo, const std::vector<std::string>& argv);

// In the child: a watchdog that aborts the process when one frame or the
// resident size goes past the limits. `beat` is called once per frame.
void startMonkeyWatchdog(const MonkeyOptions& mo);
void monkeyHeartbeat();
