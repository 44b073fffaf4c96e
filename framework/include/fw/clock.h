// Time as the game sees it. Hosts that step frames by hand (the headless runner,
// the tests) use a manual clock, so touch timing and gestures repeat exactly.
#pragma once

#include <cstdint>

namespace fw {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the Unix epoch.
    virtual std::int64_t nowMicros() const = 0;
    // Called by the director once per frame with the frame's step.
    virtual void advance(double seconds) {}
};

class SystemClock : public Clock {
public:
    std::int64_t nowMicros() const override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startMicros = 1'700'000'000'000'000) : now_(startMicros) {}
    std::int64_t nowMicros() const override { return now_; }
    void advance(double seconds) override { now_ += static_cast<std::int64_t>(seconds * 1e6 + 0.5); }
    void set(std::int64_t micros) { now_ = micros; }

private:
    std::int64_t now_;
};

}  // namespace fw
