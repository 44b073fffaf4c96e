// The software mixer. The sound device that plays it belongs to the host.
//
// Two threads meet here. The game thread decodes (once per file, into the
// cache it alone touches) and queues small commands; the consumer (the host's
// audio thread, or whoever calls mix() when there is no device) swaps the queue out
// under a short lock and owns the voices. Decoded buffers live in the cache
// until the mixer dies, so a voice ending on the audio thread never frees one.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "fw/audio_backend.h"
#include "fw/log.h"

namespace fw {
namespace {

// Frames mixed per inner pass; the scratch buffers are this size, so mixing
// never allocates whatever block size the device asks for.
constexpr int kChunk = 512;
// Gains move at most from 0 to 1 over this many frames, so that stops, pauses
// and volume jumps do not click (about 3 ms).
constexpr int kRampFrames = 128;
constexpr float kRampStep = 1.f / kRampFrames;
constexpr std::size_t kMaxVoices = 64;
// Without a device nobody may be pulling; the game thread then applies the
// queue itself before it grows without bound.
constexpr std::size_t kMaxQueuedWithoutDevice = 256;

struct Command {
    enum class Type { PlayEffect, StopEffect, StopAll, EffectsVolume, PlayMusic, StopMusic, PauseMusic, ResumeMusic, MusicVolume };
    Type type;
    int id = 0;
    const PcmSound* sound = nullptr;
    bool loop = false;
    float value = 0.f;
};

struct Voice {
    int id = 0;
    const PcmSound* sound = nullptr;
    std::size_t pos = 0;  // frame
    bool loop = false;
    bool stopping = false;
    float fade = 1.f;  // falls to 0 over kRampFrames once stopping
};

// A gain that follows its target linearly.
struct Ramp {
    float value = 1.f;
    float target = 1.f;
    float next() {
        if (value < target) value = std::min(target, value + kRampStep);
        else if (value > target) value = std::max(target, value - kRampStep);
        return value;
    }
};

// Linear up to the knee, then bends smoothly towards full scale: loud moments
// of many voices stay round instead of wrapping or buzzing.
inline float softClip(float x) {
    constexpr float kKnee = 0.9f;
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float over = (a - kKnee) / (1.f - kKnee);
    const float y = kKnee + (1.f - kKnee) * std::tanh(over);
    return std::copysign(y, x);
}

// Adds the voice into acc (stereo) with a per-frame gain; returns false once
// the voice has ended.
bool mixVoice(Voice& v, float* acc, const float* gain, int frames) {
    const std::size_t total = v.sound->frames();
    if (total == 0) return false;
    const float* data = v.sound->samples.data();
    for (int i = 0; i < frames; ++i) {
        if (v.pos >= total) {
            if (!v.loop) return false;
            v.pos = 0;
        }
        float g = gain[i];
        if (v.stopping) {
            v.fade = std::max(0.f, v.fade - kRampStep);
            g *= v.fade;
            if (v.fade <= 0.f) return false;
        }
        acc[2 * i] += data[2 * v.pos] * g;
        acc[2 * i + 1] += data[2 * v.pos + 1] * g;
        ++v.pos;
    }
    return true;
}

float sanitizeVolume(float v, const char* what) {
    if (std::isnan(v)) {
        log("audio: %s volume is not a number, using 0", what);
        return 0.f;
    }
    return std::clamp(v, 0.f, 1.f);
}

}  // namespace

struct MixerBackend::Impl {
    // Game thread only.
    std::unordered_map<std::string, std::shared_ptr<const PcmSound>> cache;

    std::mutex queueMutex;
    std::vector<Command> pending;  // guarded by queueMutex

    // Consumer side: one consumer at a time holds mixMutex (uncontended with a device).
    std::mutex mixMutex;
    std::vector<Command> inbox;
    std::vector<Voice> effects;
    Voice music;
    bool hasMusic = false;
    bool musicPaused = false;
    Ramp effectsGain, musicGain, musicPauseGain;
    std::array<float, kChunk * 2> acc{};
    std::array<float, kChunk> effectsGainBuf{}, musicGainBuf{};
    std::atomic<int> droppedVoices{0};

    // The device pulling from us, if any; set and cleared on the game thread.
    std::unique_ptr<AudioOutput> output;
    std::atomic<bool> pulled{false};

    const PcmSound* sound(const std::string& path) {
        auto it = cache.find(path);
        if (it == cache.end()) {
            std::string err;
            auto decoded = decodeAudioFile(path, &err);
            if (!decoded) logOnce("audio-undecodable:" + path, "audio: %s plays nothing: %s", path.c_str(), err.c_str());
            it = cache.emplace(path, std::move(decoded)).first;
        }
        return it->second.get();
    }

    void push(const Command& c) {
        bool drainHere = false;
        {
            std::lock_guard lock(queueMutex);
            pending.push_back(c);
            drainHere = !pulled.load() && pending.size() > kMaxQueuedWithoutDevice;
        }
        if (drainHere) {
            std::lock_guard lock(mixMutex);
            takeCommands();
        }
        if (droppedVoices.exchange(0) > 0)
            logOnce("audio-too-many-voices", "audio: more than %zu effects at once, extra ones are dropped", kMaxVoices);
    }

    // Consumer side, under mixMutex.
    void takeCommands() {
        {
            std::lock_guard lock(queueMutex);
            inbox.swap(pending);
        }
        for (const Command& c : inbox) apply(c);
        inbox.clear();  // keeps its capacity for the next swap
    }

    void stopVoice(Voice& v) {
        if (!v.stopping) {
            v.stopping = true;
            v.fade = 1.f;
        }
    }

    void apply(const Command& c) {
        using T = Command::Type;
        switch (c.type) {
            case T::PlayEffect: {
                Voice v;
                v.id = c.id;
                v.sound = c.sound;
                v.loop = c.loop;
                auto same = std::find_if(effects.begin(), effects.end(), [&](const Voice& e) { return e.id == c.id; });
                if (same != effects.end()) {
                    *same = v;
                } else if (effects.size() < kMaxVoices) {
                    effects.push_back(v);
                } else {
                    droppedVoices.fetch_add(1);
                }
                break;
            }
            case T::StopEffect:
                for (Voice& v : effects)
                    if (v.id == c.id) stopVoice(v);
                break;
            case T::StopAll:
                for (Voice& v : effects) stopVoice(v);
                break;
            case T::EffectsVolume: effectsGain.target = c.value; break;
            case T::PlayMusic:
                music = Voice{};
                music.sound = c.sound;
                music.loop = c.loop;
                hasMusic = true;
                musicPaused = false;
                musicPauseGain = Ramp{};
                break;
            case T::StopMusic:
                // A track paused into silence has nothing left to fade.
                if (musicPauseGain.value == 0.f) hasMusic = false;
                else if (hasMusic) stopVoice(music);
                break;
            case T::PauseMusic:
                musicPaused = true;
                musicPauseGain.target = 0.f;
                break;
            case T::ResumeMusic:
                musicPaused = false;
                musicPauseGain.target = 1.f;
                break;
            case T::MusicVolume: musicGain.target = c.value; break;
        }
    }

    void mixChunk(float* out, int frames) {
        std::fill(acc.begin(), acc.begin() + frames * 2, 0.f);
        for (int i = 0; i < frames; ++i) effectsGainBuf[i] = effectsGain.next();
        std::size_t kept = 0;
        for (std::size_t k = 0; k < effects.size(); ++k) {
            if (mixVoice(effects[k], acc.data(), effectsGainBuf.data(), frames)) effects[kept++] = effects[k];
        }
        effects.resize(kept);  // shrinking never allocates

        if (hasMusic) {
            // A paused track plays on only while it fades out, then holds its place.
            int n = frames;
            if (musicPaused) n = std::min(frames, static_cast<int>(std::ceil(musicPauseGain.value * kRampFrames - 1e-3f)));
            for (int i = 0; i < n; ++i) musicGainBuf[i] = musicGain.next() * musicPauseGain.next();
            if (n > 0 && !mixVoice(music, acc.data(), musicGainBuf.data(), n)) hasMusic = false;
        } else {
            for (int i = 0; i < frames; ++i) musicGain.next();
        }
        for (int i = 0; i < frames * 2; ++i) out[i] = softClip(acc[i]);
    }

    void mix(float* out, int frames) {
        std::lock_guard lock(mixMutex);
        takeCommands();
        while (frames > 0) {
            const int n = std::min(frames, kChunk);
            mixChunk(out, n);
            out += n * 2;
            frames -= n;
        }
    }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {
    impl_->pending.reserve(64);
    impl_->inbox.reserve(64);
    impl_->effects.reserve(kMaxVoices);
}

// The device goes first: it may be inside mix() on its own thread.
MixerBackend::~MixerBackend() { setOutput(nullptr); }

void MixerBackend::setOutput(std::unique_ptr<AudioOutput> output) {
    impl_->pulled = false;
    impl_->output.reset();
    impl_->output = std::move(output);
    impl_->pulled = impl_->output != nullptr;
}

void MixerBackend::playEffect(int id, const std::string& path, bool loop) {
    const PcmSound* s = impl_->sound(path);
    if (!s) return;
    impl_->push({Command::Type::PlayEffect, id, s, loop, 0.f});
}

void MixerBackend::stopEffect(int id) { impl_->push({Command::Type::StopEffect, id, nullptr, false, 0.f}); }
void MixerBackend::stopAllEffects() { impl_->push({Command::Type::StopAll, 0, nullptr, false, 0.f}); }

void MixerBackend::setEffectsVolume(float volume) {
    impl_->push({Command::Type::EffectsVolume, 0, nullptr, false, sanitizeVolume(volume, "effects")});
}

void MixerBackend::playMusic(const std::string& path, bool loop) {
    const PcmSound* s = impl_->sound(path);
    if (!s) {
        // The old track would otherwise keep playing under a call that asked for another.
        stopMusic();
        return;
    }
    impl_->push({Command::Type::PlayMusic, 0, s, loop, 0.f});
}

void MixerBackend::stopMusic() { impl_->push({Command::Type::StopMusic, 0, nullptr, false, 0.f}); }
void MixerBackend::pauseMusic() { impl_->push({Command::Type::PauseMusic, 0, nullptr, false, 0.f}); }
void MixerBackend::resumeMusic() { impl_->push({Command::Type::ResumeMusic, 0, nullptr, false, 0.f}); }

void MixerBackend::setMusicVolume(float volume) {
    impl_->push({Command::Type::MusicVolume, 0, nullptr, false, sanitizeVolume(volume, "music")});
}

void MixerBackend::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    impl_->mix(out, frames);
}

bool MixerBackend::hasDevice() const { return impl_->output != nullptr; }
std::size_t MixerBackend::cachedSounds() const { return impl_->cache.size(); }

std::unique_ptr<AudioBackend> makeMixerBackend() { return std::make_unique<MixerBackend>(); }

}  // namespace fw
