// Costs of the sound and particle code on one core: the mixer against real
// time, the decoder per file, and one frame of the game's biggest emitter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fw/audio_backend.h"
#include "fw/log.h"
#include "fw/particle_config.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "qc_bench_media";
        fs::create_directories(d);
        fw::setLogQuiet(true);
        return d;
    }();
    return dir;
}

// A stereo 16-bit WAV of a tone, `seconds` long.
std::string toneWav(const std::string& name, double hz, double seconds) {
    const std::string path = (workDir() / name).string();
    const auto frames = static_cast<std::uint32_t>(seconds * fw::kMixRate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + frames * 4);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(fw::kMixRate);
    u32(fw::kMixRate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * hz * i / fw::kMixRate));
        f.write(reinterpret_cast<const char*>(&v), 2);
        f.write(reinterpret_cast<const char*>(&v), 2);
    }
    return path;
}

// Encodes the WAV with the ffmpeg tool; empty when it is not installed.
std::string encoded(const std::string& wav, const std::string& ext) {
    const std::string out = wav.substr(0, wav.rfind('.')) + "." + ext;
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -i '" + wav + "' '" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

// Mixing one second of audio with 16 voices playing: the CPU share of one
// core is the time this takes divided by the second it produces.
void BM_Mix16VoicesOneSecond(benchmark::State& state) {
    fw::MixerBackend mixer;
    for (int v = 0; v < 16; ++v) {
        // Different lengths, so that loops wrap at different places.
        mixer.playEffect(v + 1, toneWav("voice" + std::to_string(v) + ".wav", 220.0 + 40 * v, 0.3 + 0.1 * v), true);
    }
    mixer.setEffectsVolume(0.8f);
    constexpr int kBlock = 1024;  // what the device asks for at a time
    std::vector<float> out(kBlock * 2);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int done = 0; done < fw::kMixRate; done += kBlock) mixer.mix(out.data(), std::min(kBlock, fw::kMixRate - done));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cpu_share_pct"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mix16VoicesOneSecond)->Unit(benchmark::kMillisecond);

// Decoding a five-second effect from each format the game ships.
void BM_DecodeFile(benchmark::State& state, const char* ext) {
    const std::string wav = toneWav("decode.wav", 440.0, 5.0);
    const std::string path = std::string(ext) == "wav" ? wav : encoded(wav, ext);
    if (path.empty()) {
        state.SkipWithError("ffmpeg is not installed to make the file");
        return;
    }
    std::size_t frames = 0;
    for (auto _ : state) {
        auto s = fw::decodeAudioFile(path);
        if (!s) {
            state.SkipWithError("decoding failed");
            return;
        }
        frames = s->frames();
        benchmark::DoNotOptimize(s);
    }
    state.counters["audio_seconds"] = static_cast<double>(frames) / fw::kMixRate;
}
BENCHMARK_CAPTURE(BM_DecodeFile, mp3, "mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeFile, m4a, "m4a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeFile, wav, "wav")->Unit(benchmark::kMillisecond);

// One 1/60 s step of the shower's spray: the galaxy preset with 2000 particles.
void BM_GalaxySprayStep(benchmark::State& state) {
    fw::ParticleConfig c = fw::galaxyPreset();
    c.maxParticles = 2000;
    c.emissionRate = 2000.f / 4.f;  // a full pool, the worst case
    fw::ParticleEmitter e(c);
    fw::Random r(1);
    for (int i = 0; i < 60 * 5; ++i) e.update(1.f / 60.f, r);
    for (auto _ : state) {
        e.update(1.f / 60.f, r);
        benchmark::DoNotOptimize(e.particles().data());
    }
    state.counters["particles"] = static_cast<double>(e.particles().size());
}
BENCHMARK(BM_GalaxySprayStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
