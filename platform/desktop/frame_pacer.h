// Frame pacing on a monotonic tick counter, apart from any clock so that it
// can be driven by hand: how long to wait before the next frame starts.
#pragma once

#include <cstdint>

class FramePacer {
public:
    // ticksPerSecond: the counter's rate; frames come `rate` times a second.
    explicit FramePacer(std::uint64_t ticksPerSecond, unsigned rate = 60);

    // Called when a frame's work is done, with the counter's value: the ticks
    // to wait before the next frame begins. A frame that ends on time waits
    // for its boundary; a late one is followed at once. Up to a period late,
    // the boundaries stay where they were (the next frame has less time, the
    // rate holds); later than that, they are counted again from now, so a
    // stall is never followed by a burst of frames catching up.
    std::uint64_t waitAfterFrame(std::uint64_t now);

    std::uint64_t period() const { return period_; }
    // Frames that ended after their boundary, since the start.
    std::uint64_t lateFrames() const { return late_; }

private:
    std::uint64_t period_;
    std::uint64_t next_ = 0;  // when the next frame is due to start; 0 before the first call
    std::uint64_t late_ = 0;
};
