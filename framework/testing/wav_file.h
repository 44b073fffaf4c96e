// A WAV writer for tests that need sound files of known content.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fw::testing {

// 16-bit PCM WAV; samples interleaved with `channels` per frame.
inline void writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float s : samples) {
        const auto v = static_cast<std::int16_t>(std::clamp(std::lround(s * 32768.f), -32768l, 32767l));
        f.write(reinterpret_cast<const char*>(&v), 2);
    }
}

}  // namespace fw::testing
