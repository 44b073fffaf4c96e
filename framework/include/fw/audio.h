// The sound service the game calls: effects with ids, background music and
// volumes. Every call is forwarded to a backend, if there is one, and recorded
// while recording is on (the headless runner and the tests read the record;
// the hosts a player runs turn it off, as nothing there reads it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fw/audio_backend.h"

namespace fw {

struct AudioEvent {
    double time = 0;        // director time in seconds
    std::string what;       // "play_effect", "stop_effect", "stop_all_effects", "effects_volume",
                            // "play_music", "stop_music", "pause_music", "resume_music", "music_volume"
    std::string file;       // for play_*
    int id = 0;             // for play_effect and stop_effect
    bool loop = false;
    float volume = 0;       // for *_volume, as the game gave it
};

class Audio {
public:
    void setBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
    AudioBackend* backend() const { return backend_.get(); }

    // Returns the new effect's id (never 0). A missing file plays nothing.
    int playEffect(const std::string& file, bool loop = false);
    void stopEffect(int id);
    void stopAllEffects();
    // 10.0 is full volume and 0 silent.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // A looping effect belongs to the owner named when it starts (the director
    // names the running scene) and stops when that owner goes; one-shots play out.
    void setLoopOwner(const void* owner) { loopOwner_ = owner; }
    void stopLoopsOf(const void* owner);
    // Ids of the looping effects still playing, oldest first.
    std::vector<int> playingLoops() const;

    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    // On at first; turning it off drops what was recorded. A setting of the
    // host, like the backend, so reset() leaves it as it is.
    void setRecording(bool on);
    bool recording() const { return recording_; }
    void reset();

    void setClockSource(const double* seconds) { time_ = seconds; }

private:
    void record(AudioEvent e);
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioEvent> events_;
    bool recording_ = true;
    struct Loop {
        int id;
        const void* owner;
    };
    std::vector<Loop> loops_;
    const void* loopOwner_ = nullptr;
    int nextId_ = 1;
    float effectsVolume_ = 10.f;
    float musicVolume_ = 10.f;
    const double* time_ = nullptr;
};

}  // namespace fw
