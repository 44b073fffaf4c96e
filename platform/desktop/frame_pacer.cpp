/*
 * Turns tick readings into waits by moving one due time along in fixed periods.
 */
#include "desktop/frame_pacer.h"

#include <algorithm>

FramePacer::FramePacer(std::uint64_t ticksPerSecond, unsigned rate)
    : period_(std::max<std::uint64_t>(1, ticksPerSecond / std::max(1u, rate))) {}

std::uint64_t FramePacer::waitAfterFrame(std::uint64_t now) {
    if (next_ == 0) next_ = now + period_;  // the first frame's boundary is a period on
    if (now < next_) {
        const std::uint64_t wait = next_ - now;
        next_ += period_;
        return wait;
    }
    ++late_;
    // With period 10 and boundary 100, now 105 gives 110, but now 110 gives 120.
    next_ = now - next_ < period_ ? next_ + period_ : now + period_;
    return 0;
}
