// What an audio backend has to do. The framework's Audio service (fw/audio.h)
// hands out effect ids, records every call and forwards it here. Volumes are
// already mapped to 0..1.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // path is the full path of the file; a file that cannot be decoded plays nothing.
    virtual void playEffect(int id, const std::string& path, bool loop) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
};

// Decodes with FFmpeg (once per file) and mixes in software. Without a sound
// device (a host's AudioOutput, see MixerBackend::setOutput) it stays silent.
std::unique_ptr<AudioBackend> makeMixerBackend();

// A host's sound device: it pulls frames from a MixerBackend (mix()) on a
// thread of its own. Its destructor returns only once the pulling has stopped.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// The one format every sound is decoded to and mixed in.
inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;

struct PcmSound {
    std::vector<float> samples;  // interleaved left/right, -1..1
    std::size_t frames() const { return samples.size() / kMixChannels; }
};

// Decodes a whole file (.mp3, .m4a, .wav or anything else FFmpeg reads) into
// the mix format, with the encoder's delay and padding removed so that the
// sound loops without a gap. Uncached; a missing or undecodable file gives
// nullptr and the reason in *error.
std::shared_ptr<const PcmSound> decodeAudioFile(const std::string& path, std::string* error = nullptr);

// The software mixer behind makeMixerBackend. Calls come from the game thread;
// mixing happens on the device's thread, or on the caller's through mix().
class MixerBackend final : public AudioBackend {
public:
    MixerBackend();
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    void playEffect(int id, const std::string& path, bool loop) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;

    // Mixes the next `frames` frames (interleaved stereo) into out, exactly as
    // the device would pull them. Meant for running without a device (tests,
    // recording); with a device open it steals those frames from it.
    void mix(float* out, int frames);

    // Hands the mixer the device that pulls from it (null: none). The mixer
    // keeps it and closes it before anything of its own goes.
    void setOutput(std::unique_ptr<AudioOutput> output);
    // True when an output device is attached and pulling.
    bool hasDevice() const;
    // Sounds decoded so far (each file is decoded once).
    std::size_t cachedSounds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
