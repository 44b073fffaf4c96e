/*
 * Turns the game's sound calls into backend calls and, while recording is on, keeps a list of them
 * as events. A play, stop or volume call is recorded first and reaches the backend last, if there
 * is one, so events and the list of loops work without a sound device. Loops are remembered with
 * the owner set when they started, which lets one owner's loops be stopped together.
 */
#include "fw/audio.h"

#include <algorithm>

#include "fw/file_io.h"
#include "fw/log.h"

namespace fw {

namespace {
// The game speaks of volumes on a 0..10 scale; backends take 0..1.
float toUnit(float v) { return std::clamp(v / 10.f, 0.f, 1.f); }
}  // namespace

void Audio::setRecording(bool on) {
    recording_ = on;
    if (!on) events_ = {};
}

// Stamps the event with the clock's value at the time of the call, or 0 when no clock is set.
void Audio::record(AudioEvent e) {
    if (!recording_) return;
    e.time = time_ ? *time_ : 0.0;
    events_.push_back(std::move(e));
}

int Audio::playEffect(const std::string& file, bool loop) {
    const int id = nextId_++;
    AudioEvent e;
    e.what = "play_effect";
    e.file = file;
    e.id = id;
    e.loop = loop;
    record(e);
    // Listed before the file is looked up, so a loop whose file is missing still counts as playing
    // until it is stopped.
    if (loop) loops_.push_back({id, loopOwner_});
    const std::string path = FileUtils::shared().fullPathFor(file);
    if (path.empty()) {
        logOnce("missing-sound:" + file, "sound not found: \"%s\"", file.c_str());
        return id;
    }
    if (backend_) backend_->playEffect(id, path, loop);
    return id;
}

void Audio::stopEffect(int id) {
    AudioEvent e;
    e.what = "stop_effect";
    e.id = id;
    record(e);
    std::erase_if(loops_, [id](const Loop& l) { return l.id == id; });
    if (backend_) backend_->stopEffect(id);
}

void Audio::stopLoopsOf(const void* owner) {
    // The ids are copied first because stopEffect erases from loops_, which would break a loop
    // running over it.
    std::vector<int> ids;
    for (const Loop& l : loops_)
        if (l.owner == owner) ids.push_back(l.id);
    for (int id : ids) stopEffect(id);
}

std::vector<int> Audio::playingLoops() const {
    std::vector<int> ids;
    for (const Loop& l : loops_) ids.push_back(l.id);
    return ids;
}

void Audio::stopAllEffects() {
    record(AudioEvent{0, "stop_all_effects"});
    loops_.clear();
    if (backend_) backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float v) {
    // The raw value is kept and recorded; only the backend's copy is scaled and clamped. 7 goes
    // out as 0.7, and 12 stays 12 here but goes out as 1.
    effectsVolume_ = v;
    AudioEvent e;
    e.what = "effects_volume";
    e.volume = v;
    record(e);
    if (backend_) backend_->setEffectsVolume(toUnit(v));
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    AudioEvent e;
    e.what = "play_music";
    e.file = file;
    e.loop = loop;
    record(e);
    const std::string path = FileUtils::shared().fullPathFor(file);
    if (path.empty()) {
        logOnce("missing-sound:" + file, "music not found: \"%s\"", file.c_str());
        return;
    }
    if (backend_) backend_->playMusic(path, loop);
}

void Audio::stopBackgroundMusic() {
    record(AudioEvent{0, "stop_music"});
    if (backend_) backend_->stopMusic();
}
void Audio::pauseBackgroundMusic() {
    record(AudioEvent{0, "pause_music"});
    if (backend_) backend_->pauseMusic();
}
void Audio::resumeBackgroundMusic() {
    record(AudioEvent{0, "resume_music"});
    if (backend_) backend_->resumeMusic();
}
void Audio::setBackgroundMusicVolume(float v) {
    musicVolume_ = v;
    AudioEvent e;
    e.what = "music_volume";
    e.volume = v;
    record(e);
    if (backend_) backend_->setMusicVolume(toUnit(v));
}

void Audio::reset() {
    if (backend_) {
        backend_->stopAllEffects();
        backend_->stopMusic();
    }
    events_.clear();
    loops_.clear();
    loopOwner_ = nullptr;
    // Ids start over, so the old effects are stopped above; otherwise a new sound could share an
    // id with one still playing.
    nextId_ = 1;
    effectsVolume_ = 10.f;
    musicVolume_ = 10.f;
}

}  // namespace fw
