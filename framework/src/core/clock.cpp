/*
 * Reads wall-clock microseconds since the Unix epoch, which can jump when the system time changes.
 */
#include "fw/log.h"
#include "fw/clock.h"

#include <chrono>

namespace fw {

std::int64_t SystemClock::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace fw
