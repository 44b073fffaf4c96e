// The mixer played through SDL2's disk driver, which needs no sound card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "desktop/sdl_audio.h"
#include "fw/log.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        fw::setLogQuiet(true);
        dir_ = fs::path(::testing::TempDir()) / ("qc_sdl_audio_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(SdlAudio, PlayedEffectReachesTheDevice) {
    const std::string raw = (dir_ / "device.raw").string();
    const std::string beep = (dir_ / "beep.wav").string();
    fw::testing::writeWav(beep, std::vector<float>(44100 * 2, 0.25f), 2, 44100);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        auto m = makeSdlAudioBackend();
        ASSERT_TRUE(m->hasDevice()) << "SDL's disk driver should open";
        m->playEffect(1, beep, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream f(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    // The device was opened as 32-bit float stereo: look for our level.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    EXPECT_GT(std::count(samples.begin(), samples.end(), 0.25f), 1000);
}

TEST_F(SdlAudio, WithoutAnOutputTheMixerRunsSilent) {
    // A driver that cannot exist: the device does not open, one line says so,
    // and the backend still takes every call.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    fw::clearLogRecord();
    auto m = makeSdlAudioBackend();
    EXPECT_FALSE(m->hasDevice());
    m->playEffect(1, (dir_ / "missing.wav").string(), false);
    const auto& lines = fw::logRecord();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("running silent") != std::string::npos; }));
}

}  // namespace
