// An hour of play as the hosts a player runs it: the monkey's input, frames of
// 1/60 s, the records the dumps read turned off. What the game keeps must not
// grow with the time played: the records stay empty and the resident size at
// the end is close to what it was once every room had been visited (the log
// is kept, under its own cap).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/HostBridge.h"
#include "fw/director.h"
#include "fw/image.h"
#include "fw/log.h"
#include "headless/monkey.h"
#include "headless/runner.h"
#include "scene_fixture.h"

namespace {

long residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The monkey by the clock rather than by the number of events.
class TimedMonkey : public InputSource {
public:
    TimedMonkey(std::uint64_t seed, long frames) : monkey_(seed), frames_(frames) {}
    bool frame(long index, double start, std::vector<ReplayEvent>& out) override {
        if (index >= frames_) return false;
        out = monkey_.eventsFor(start);
        return true;
    }

private:
    Monkey monkey_;
    long frames_;
};

// Simulated minutes: an hour, unless QC_LONG_PLAY_MINUTES says otherwise (for a quick look).
double minutesToPlay() {
    const char* m = std::getenv("QC_LONG_PLAY_MINUTES");
    return m && std::atof(m) > 0 ? std::atof(m) : 60.0;
}

using LongPlay = fw::testing::SceneFixture;

TEST_F(LongPlay, AnHourOfMonkeyInputInAPlayersHostKeepsMemoryFlat) {
    const double minutes = minutesToPlay();
    const long total = static_cast<long>(minutes * 60 * 60);
    const long warmUp = total / 6;  // by then the monkey has been through every room several times
    const long middle = warmUp + (total - warmUp) / 2;
    long warmKb = 0, peakEarlyKb = 0, peakLateKb = 0;
    std::size_t mostSounds = 0, mostHostCalls = 0, logLinesAtWarm = 0;
    fw::Image picture;
    RunOptions opt;
    opt.headless = true;
    opt.keepRecords = false;
    opt.onFrame = [&](const FrameCost& c) {
        mostSounds = std::max(mostSounds, fw::Director::shared().audio().events().size());
        mostHostCalls = std::max(mostHostCalls, hostCallRecord().size());
        if (c.frame == warmUp) {
            warmKb = residentKb();
            logLinesAtWarm = fw::logRecord().size();
        }
        // A device draws every frame; once a second is enough to have every
        // picture decoded and every canvas filled as there.
        if (c.frame % 60 == 0) fw::Director::shared().drawScene(picture);
        if (c.frame > warmUp && c.frame % 600 == 0) {
            long& peak = c.frame <= middle ? peakEarlyKb : peakLateKb;
            peak = std::max(peak, residentKb());
        }
    };
    TimedMonkey input(7, total);
    ASSERT_EQ(runHeadless(opt, input), 0);
    const long endKb = residentKb();

    EXPECT_EQ(mostSounds, 0u);
    EXPECT_EQ(mostHostCalls, 0u);
    ASSERT_GT(warmKb, 0);
    // Pictures come and go with the rooms, so the size moves by a room's
    // worth; what grows with the time played shows as an end above the
    // warm-up and as a second half whose highest size passes the first's.
    constexpr long kMarginKb = 48 * 1024, kPeakMarginKb = 16 * 1024;
    EXPECT_LT(endKb, warmKb + kMarginKb) << "resident " << warmKb / 1024 << " MB after the warm-up, " << endKb / 1024
                                         << " MB after " << minutes << " min";
    EXPECT_LT(peakLateKb, peakEarlyKb + kPeakMarginKb)
        << "highest " << peakEarlyKb / 1024 << " MB in the first half after the warm-up, " << peakLateKb / 1024
        << " MB in the second";
    std::printf("long play: %.0f min, resident %ld MB after the warm-up, at most %ld MB and %ld MB in the two halves "
                "after it, %ld MB at the end; log %zu lines (%zu after the warm-up)\n",
                minutes, warmKb / 1024, peakEarlyKb / 1024, peakLateKb / 1024, endKb / 1024, fw::logRecord().size(),
                logLinesAtWarm);
    fw::Director::shared().audio().setRecording(true);
    setHostCallRecording(true);
}

}  // namespace
