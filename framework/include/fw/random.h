// A small seedable random source. Every random draw of the game and of the
// particle systems goes through one of these, so a seeded run repeats exactly.
#pragma once

#include <cstdint>

namespace fw {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { seed_(seed); }

    void seed(std::uint64_t s) { seed_(s); }

    // Uniform over all 2^32 values (PCG-XSH-RR).
    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ull + inc_;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float signedUnit() { return unit() * 2.0f - 1.0f; }

private:
    void seed_(std::uint64_t s) {
        state_ = 0;
        inc_ = (s << 1u) | 1u;
        next();
        state_ += s;
        next();
    }
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

}  // namespace fw
