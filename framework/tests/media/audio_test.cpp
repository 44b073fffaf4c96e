/*
 * Drives MixerBackend without a sound device and compares the mixed samples with levels worked out
 * by hand. A test writes WAV files of known content, issues play, stop and volume calls, then
 * pulls frames; pulling is what moves playback on, by exactly the number of frames asked for.
 * Output is interleaved stereo, so frame n is at 2 * n on the left and 2 * n + 1 on the right.
 * Steady levels show how voices add up, while ramps show which source frame is playing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

#include "fw/audio_backend.h"
#include "fw/log.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;

// About 2.9 ms at 44100 Hz. Most tests pull 512 frames after a change, four times this length, so
// that the fade is surely over.
constexpr int kRamp = 128;  // the mixer's declick length in frames, with margin below

std::vector<float> stereo(std::size_t frames, float left, float right) {
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        s[2 * i] = left;
        s[2 * i + 1] = right;
    }
    return s;
}

// Left and right both follow f(frame).
std::vector<float> shaped(std::size_t frames, const std::function<float(std::size_t)>& f) {
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = f(i);
    return s;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        fw::setLogQuiet(true);
        fw::clearLogRecord();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Fresh paths on every run: "logged once" is remembered per path for
        // the life of the process, and runs may repeat inside one process.
        static int run = 0;
        dir_ = fs::path(::testing::TempDir()) / ("qc_audio_" + std::string(info->name()) + "_" +
                                                 std::to_string(::getpid()) + "_" + std::to_string(++run));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The defaults match the mixer's own format, so samples come out without resampling unless a
    // test asks for another rate or channel count.
    std::string wav(const std::string& name, const std::vector<float>& samples, int channels = 2, int rate = 44100) {
        const std::string p = (dir_ / name).string();
        fw::testing::writeWav(p, samples, channels, rate);
        return p;
    }

    std::vector<float> pull(fw::MixerBackend& m, int frames) {
        // Filled with a value no mix can give, so frames the mixer leaves unwritten fail the
        // checks.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.f);
        m.mix(out.data(), frames);
        return out;
    }

    // True only if the shell finds the program and it exits with 0.
    static bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

    fs::path dir_;
};

TEST_F(Audio, MixesVoicesAndAppliesEachBusVolume) {
    fw::MixerBackend m;
    const auto a = wav("a.wav", stereo(44100, 0.25f, 0.25f));
    const auto b = wav("b.wav", stereo(44100, 0.125f, 0.125f));
    m.playEffect(1, a, false);
    m.playEffect(2, b, false);
    auto out = pull(m, 256);
    // 0.25 + 0.125 = 0.375 from the very first frame: a new voice starts at full level, without a
    // fade in.
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.375f);

    m.setEffectsVolume(0.5f);
    out = pull(m, 512);
    // Ramped, not stepped: the first frame after the change has barely moved.
    EXPECT_GT(out[0], 0.37f);
    // Both voices end up halved: 0.375 * 0.5 = 0.1875.
    EXPECT_NEAR(out.back(), 0.1875f, 1e-6f);

    // Music has its own bus: silencing the effects leaves it alone.
    m.playMusic(a, true);
    m.setEffectsVolume(0.f);
    m.setMusicVolume(0.5f);
    out = pull(m, 512);
    // Only the music is left: 0.25 * 0.5 = 0.125. The effects are still running but muted.
    EXPECT_NEAR(out.back(), 0.125f, 1e-6f);
    // File a serves as an effect and as music, yet two files make two cache entries.
    EXPECT_EQ(m.cachedSounds(), 2u) << "a sound played twice is decoded once";
}

TEST_F(Audio, StopOneThenAllFadesOutWithoutAClick) {
    fw::MixerBackend m;
    // Each voice sounds on one channel only, so the left samples show voice 1 and the right ones
    // voice 2.
    m.playEffect(1, wav("l.wav", stereo(44100, 0.25f, 0.f)), true);
    m.playEffect(2, wav("r.wav", stereo(44100, 0.f, 0.125f)), true);
    auto out = pull(m, 64);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.125f);

    m.stopEffect(1);
    m.stopEffect(99);  // unknown ids are no-ops
    out = pull(m, 512);
    // Starts with the step from the last level before the stop to the first sample after it, which
    // the loop over this buffer alone would miss.
    float biggestStep = 0.25f - out[0];
    for (std::size_t i = 2; i < out.size(); i += 2) biggestStep = std::max(biggestStep, std::fabs(out[i] - out[i - 2]));
    // An even fade moves 0.25 / 128, about 0.002, per frame, and half as much again is allowed. A
    // cut would be one step of 0.25.
    EXPECT_LT(biggestStep, 0.25f / kRamp * 1.5f) << "a stop must fade, not cut";
    EXPECT_FLOAT_EQ(out[out.size() - 2], 0.f);
    // The voice that was not stopped keeps its level.
    EXPECT_FLOAT_EQ(out.back(), 0.125f);

    m.stopAllEffects();
    out = pull(m, 512);
    EXPECT_FLOAT_EQ(out.back(), 0.f);
    // Replaying an id restarts it.
    m.playEffect(2, wav("l2.wav", stereo(100, 0.5f, 0.5f)), false);
    out = pull(m, 4);
    // Full level at once: neither the stop nor the earlier use of the id carries over.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST_F(Audio, LoopWrapsExactlyAndOneShotEnds) {
    fw::MixerBackend m;
    // Begins at 1 / 256 so that no frame of the ramp is silent and a gap at the wrap cannot pass
    // for its first sample.
    auto value = [](std::size_t i) { return static_cast<float>(i + 1) / 256.f; };  // exact in 16 bits
    const auto ramp = wav("ramp.wav", shaped(100, value));
    m.playEffect(1, ramp, true);
    auto out = pull(m, 350);
    // Three and a half rounds of 100 frames: frame 100 must be value(0) again and frame 349
    // value(49), with no frame lost or repeated.
    for (std::size_t n = 0; n < 350; ++n) ASSERT_FLOAT_EQ(out[2 * n], value(n % 100)) << "frame " << n;

    m.stopAllEffects();
    // Lets the fade of the loop run out; otherwise its tail would add to the one-shot below.
    pull(m, 512);
    m.playEffect(2, ramp, false);
    out = pull(m, 300);
    EXPECT_FLOAT_EQ(out[2 * 99], value(99));
    for (std::size_t n = 100; n < 300; ++n) ASSERT_FLOAT_EQ(out[2 * n], 0.f) << "frame " << n;
}

TEST_F(Audio, MusicPausesInPlaceAndResumes) {
    fw::MixerBackend m;
    // Each sample names its own frame, so the output tells where in the track the mixer is.
    auto value = [](std::size_t i) { return static_cast<float>(i) / 32768.f; };  // exact in 16 bits
    m.playMusic(wav("music.wav", shaped(20000, value)), false);
    auto out = pull(m, 1000);
    EXPECT_FLOAT_EQ(out[2 * 999], value(999));

    m.pauseMusic();
    out = pull(m, 1000);
    // The fade out takes 128 frames; checking from 200 leaves some margin.
    for (std::size_t n = 200; n < 1000; ++n) ASSERT_FLOAT_EQ(out[2 * n], 0.f);

    m.resumeMusic();
    out = pull(m, 1000);
    // The track moved on only while fading out and back in, one ramp each.
    const std::size_t pausedAt = 1000 + kRamp;
    // The pause fell at 1000 and the fade out used 128 more frames, so playback resumes at 1128
    // and frame 500 is track frame 1628. The fade in is over by then.
    EXPECT_NEAR(out[2 * 500], value(pausedAt + 500), 1e-6f);

    m.setMusicVolume(0.25f);
    out = pull(m, 1000);
    // Another 1000 frames on: 1128 + 1000 + 999 = 3127, at a quarter of the level.
    EXPECT_NEAR(out[2 * 999], 0.25f * value(pausedAt + 1999), 1e-6f);

    // A track that does not loop ends by itself.
    out = pull(m, 20000);
    // 3128 of 20000 frames were used before this pull, so the track ends after 16872 more and the
    // rest is silence.
    EXPECT_FLOAT_EQ(out.back(), 0.f);

    m.playMusic(wav("again.wav", stereo(44100, 0.5f, 0.5f)), true);
    pull(m, 100);
    m.stopMusic();
    out = pull(m, 512);
    EXPECT_FLOAT_EQ(out.back(), 0.f);
}

TEST_F(Audio, LoudMixesAreSoftClipped) {
    fw::MixerBackend m;
    const auto loud = wav("loud.wav", stereo(44100, 0.25f, -0.25f));
    // Gives the first left sample of a mix of that many equal voices. It stops the old voices and
    // waits out their fade first, so the levels do not depend on the order of the calls.
    auto level = [&](int voices) {
        m.stopAllEffects();
        pull(m, 512);
        // Distinct ids are needed here; the same id would restart one voice instead of adding
        // another.
        for (int v = 0; v < voices; ++v) m.playEffect(100 + v, loud, true);
        return pull(m, 64)[0];
    };
    // The plain sums would be 0.75, 1, 2 and 10.
    const float three = level(3), four = level(4), eight = level(8), forty = level(40);
    EXPECT_FLOAT_EQ(three, 0.75f) << "quiet mixes pass untouched";
    EXPECT_LT(four, 1.f);
    EXPECT_GT(four, 0.9f);
    EXPECT_GT(eight, four) << "still louder, just not past full scale";
    // Equality is allowed, since a very loud mix may round to exactly 1 in a float.
    EXPECT_LE(forty, 1.f);
    // Symmetric for the negative channel.
    m.stopAllEffects();
    pull(m, 512);
    for (int v = 0; v < 8; ++v) m.playEffect(200 + v, loud, true);
    // The right channel sums to -2 and must mirror the left one's curve.
    EXPECT_FLOAT_EQ(pull(m, 64)[1], -eight);
}

TEST_F(Audio, MonoAndOtherRatesBecomeStereo44100) {
    // One second of sound, so doubling the rate must give about 44100 frames; the small tolerance
    // is for the ends of the resampler.
    std::vector<float> mono(22050, 0.25f);
    const auto path = wav("mono22k.wav", mono, 1, 22050);
    std::string err;
    auto s = fw::decodeAudioFile(path, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_NEAR(static_cast<double>(s->frames()), 44100.0, 2.0);
    // Taken from the middle, where the resampler's start and end have no influence.
    const std::size_t mid = s->frames() / 2;
    EXPECT_NEAR(s->samples[2 * mid], 0.25f, 1e-3f) << "mono keeps its level";
    EXPECT_FLOAT_EQ(s->samples[2 * mid], s->samples[2 * mid + 1]);
}

TEST_F(Audio, CompressedFilesDecodeToTheirTrueLengthAndLoopSeamlessly) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // A cosine starts at its peak, so any silence left at either end of the
    // loop shows up as a jump from 0 to full level.
    for (const char* ext : {"mp3", "m4a"}) {
        SCOPED_TRACE(ext);
        const std::string path = (dir_ / (std::string("tone.") + ext)).string();
        // 1000 Hz for one second is exactly 1000 periods, so the last sample leads smoothly into
        // the first and a correct loop has no seam.
        const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                                "'aevalsrc=0.5*cos(2*PI*1000*t):s=44100:d=1' -b:a 192k '" + path + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string err;
        auto s = fw::decodeAudioFile(path, &err);
        ASSERT_TRUE(s) << err;
        // These encoders pad the sound with silence. A length within 4 frames of the source shows
        // that the padding was cut off.
        EXPECT_NEAR(static_cast<double>(s->frames()), 44100.0, 4.0);

        // The same bytes under another format's name still decode.
        const std::string lying = (dir_ / (std::string("tone_") + ext + (ext[1] == 'p' ? ".m4a" : ".mp3"))).string();
        // The second letter of ext tells the formats apart, giving tone_mp3.m4a and tone_m4a.mp3.
        fs::copy_file(path, lying);
        auto relabelled = fw::decodeAudioFile(lying, &err);
        ASSERT_TRUE(relabelled) << err;
        EXPECT_EQ(relabelled->frames(), s->frames());

        fw::MixerBackend m;
        m.playEffect(1, path, true);
        // Three seconds cover two loop points, so an error that adds up from round to round shows
        // at the second.
        auto out = pull(m, 44100 * 3);
        const std::size_t frames = s->frames();
        // The largest step inside the tone is the yardstick, about 0.07 for this cosine. The outer
        // 1000 frames are left out so that coding errors near the ends cannot raise it.
        float interior = 0.f;
        for (std::size_t n = 1000; n + 1000 < frames; ++n)
            interior = std::max(interior, std::fabs(out[2 * n] - out[2 * (n - 1)]));
        for (std::size_t wrap : {frames, 2 * frames}) {
            float seam = 0.f;
            // Looks at the 16 steps around the wrap. A gap of silence would give a jump of about
            // 0.5, far over the limit.
            for (std::size_t n = wrap - 8; n < wrap + 8; ++n) seam = std::max(seam, std::fabs(out[2 * n] - out[2 * (n - 1)]));
            EXPECT_LT(seam, interior * 1.5f) << "click at the loop point " << wrap;
        }
    }
}

TEST_F(Audio, MissingOrBrokenFilePlaysNothingAndLogsOnce) {
    fw::MixerBackend m;
    const std::string missing = (dir_ / "nowhere.mp3").string();
    const std::string broken = (dir_ / "broken.mp3").string();
    // 5000 equal bytes: there is something to read but no sound in it.
    std::ofstream(broken, std::ios::binary) << std::string(5000, '\x5a');
    const std::string empty = (dir_ / "empty.m4a").string();
    std::ofstream(empty, std::ios::binary).flush();
    for (const auto& p : {missing, broken, empty}) {
        // Three attempts for each path, as loop, one-shot and music, which together may log only
        // one line.
        m.playEffect(1, p, true);
        m.playEffect(2, p, false);
        m.playMusic(p, true);
    }
    auto out = pull(m, 1024);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.f; }));
    const auto& rec = fw::logRecord();
    for (const auto& p : {missing, broken, empty}) {
        EXPECT_EQ(std::count_if(rec.begin(), rec.end(), [&](const std::string& l) { return l.find(p) != std::string::npos; }), 1)
            << p;
    }
    m.setEffectsVolume(NAN);  // a bad volume is logged and mutes rather than poisoning the mix
    m.playEffect(3, wav("ok.wav", stereo(1000, 0.25f, 0.25f)), false);
    out = pull(m, 512);
    // Only asks for finite samples, because one NaN in a volume would otherwise spread to
    // everything mixed with it.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return std::isfinite(s); }));
}

TEST_F(Audio, GameThreadAndMixingThreadRunTogether) {
    fw::MixerBackend m;
    const auto a = wav("a.wav", stereo(2000, 0.1f, 0.1f));
    // Much shorter than a, so voices end by themselves at varying times while their ids are being
    // used again.
    const auto b = wav("b.wav", stereo(300, -0.1f, 0.2f));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread consumer([&] {
        std::vector<float> buf(256 * 2);
        while (!done) {
            m.mix(buf.data(), 256);
            // The negated comparison counts NaN as bad too, since every comparison with NaN is
            // false.
            for (float s : buf)
                if (!(std::fabs(s) <= 1.f)) ++bad;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        // Ids repeat after 70 calls, so sounds are restarted while they play. The differing
        // divisors below make the other calls fall together in ever new combinations.
        m.playEffect(i % 70, (i & 1) ? a : b, (i % 3) == 0);
        if (i % 5 == 0) m.stopEffect((i / 5) % 70);
        if (i % 97 == 0) m.stopAllEffects();
        if (i % 11 == 0) m.setEffectsVolume(static_cast<float>(i % 10) / 10.f);
        if (i % 13 == 0) m.playMusic(a, true);
        if (i % 17 == 0) m.pauseMusic();
        if (i % 19 == 0) m.resumeMusic();
    }
    m.stopAllEffects();
    m.stopMusic();
    // Gives the mixing thread time to take up the last stops while it is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    // The consumer must have ended before the pull below, so that only one thread mixes at a time.
    consumer.join();
    EXPECT_EQ(bad, 0);
    auto out = pull(m, 1024);
    EXPECT_FLOAT_EQ(out.back(), 0.f);
}

TEST_F(Audio, WithoutADeviceTheBackendIsSilentButWorks) {
    auto backend = fw::makeMixerBackend();
    auto* m = dynamic_cast<fw::MixerBackend*>(backend.get());
    ASSERT_NE(m, nullptr);
    // makeMixerBackend opens no device by itself, which is why mix can be called by hand here.
    EXPECT_FALSE(m->hasDevice());
    // With nobody pulling, the queue is applied by the caller rather than growing.
    const auto a = wav("a.wav", stereo(100, 0.25f, 0.25f));
    // 5000 starts without one mix in between, each under a new id.
    for (int i = 0; i < 5000; ++i) backend->playEffect(i, a, false);
    auto out = pull(*m, 16);
    EXPECT_LE(out[0], 1.f);
}

}  // namespace
