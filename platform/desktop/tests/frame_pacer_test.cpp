#include <gtest/gtest.h>

#include <vector>

#include "desktop/frame_pacer.h"

namespace {

// Ticks in microseconds: 60 frames a second is a period of 16666.
constexpr std::uint64_t kUs = 1000000;

// Runs frames of the given lengths (µs of work each) and gives the wait after each.
std::vector<std::uint64_t> waits(const std::vector<std::uint64_t>& work) {
    FramePacer pacer(kUs);
    std::uint64_t now = 1000;  // the counter starts anywhere
    std::vector<std::uint64_t> out;
    for (std::uint64_t w : work) {
        now += w;
        const std::uint64_t wait = pacer.waitAfterFrame(now);
        out.push_back(wait);
        now += wait;
    }
    return out;
}

TEST(FramePacer, OnTimeFramesWaitForTheirBoundary) {
    const auto w = waits({0, 5000, 16000, 1000});
    EXPECT_EQ(w[0], 16666u) << "the first frame starts the count";
    EXPECT_EQ(w[1], 16666u - 5000u);
    EXPECT_EQ(w[2], 16666u - 16000u);
    EXPECT_EQ(w[3], 16666u - 1000u);
}

TEST(FramePacer, LateFrameIsFollowedAtOnce) {
    struct Case {
        const char* what;
        std::uint64_t lateWork;
        std::uint64_t nextWait;  // after a 1 ms frame following the late one
    };
    const Case cases[] = {
        // Less than a period late: the boundaries hold, the next frame has less time.
        {"5 ms late", 16666 + 5000, 16666 - 5000 - 1000},
        // Much later: counted again from the late frame's end, no catching up.
        {"40 ms of work", 40000, 16666 - 1000},
        {"a stall of a second", kUs, 16666 - 1000},
    };
    for (const Case& c : cases) {
        FramePacer pacer(kUs);
        std::uint64_t now = 1000;
        now += pacer.waitAfterFrame(now);
        now += c.lateWork;
        EXPECT_EQ(pacer.waitAfterFrame(now), 0u) << c.what;
        now += 1000;
        EXPECT_EQ(pacer.waitAfterFrame(now), c.nextWait) << c.what;
        EXPECT_EQ(pacer.lateFrames(), 1u) << c.what;
    }
}

TEST(FramePacer, SteadyOverrunNeverSleeps) {
    // Every frame takes 25 ms: each one is late, and none may be slowed further.
    const auto w = waits(std::vector<std::uint64_t>(20, 25000));
    for (std::size_t i = 1; i < w.size(); ++i) EXPECT_EQ(w[i], 0u) << i;
}

}  // namespace
