// What an audio backend has to do. The framework's Audio service (fw/audio.h)
// hands out effect ids, records every call and forwards it here. Volumes are
// already mapped to 0..1.
#pragma once

#include <memory>
#include <string>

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

// Decodes with FFmpeg (once per file), mixes in software and, when `withDevice`
// is set, plays through the SDL2 audio device. With no device (or when opening
// it fails, which is logged once) it mixes nothing and stays silent.
std::unique_ptr<AudioBackend> makeMixerBackend(bool withDevice);

}  // namespace fw
