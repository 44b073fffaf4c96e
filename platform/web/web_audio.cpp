/*
 * Turns the engine's audio calls into a single JavaScript function that picks the player's method
 * by a text key. The keys sent by the class and the cases of the switch must match letter for
 * letter, because a key without a case does nothing and reports nothing. Each override fills in
 * just the arguments its case reads and passes zero or null for the others.
 */
#include <emscripten.h>

#include <string>

#include "web_host.h"

// Each call is forwarded to the page's player, if the page has one; a page
// without sound (the tests' pages, an old browser) plays nothing.
EM_JS(void, qc_js_audio, (const char* what, int id, const char* path, int loop, float volume), {
    const player = Module.qcAudio;
    if (!player) return;
    const file = path ? UTF8ToString(path) : "";
    switch (UTF8ToString(what)) {
        // The flag crosses from C++ as an int, so !! makes it a real JavaScript boolean.
        case "play_effect": player.playEffect(id, file, !!loop); break;
        case "stop_effect": player.stopEffect(id); break;
        case "stop_all_effects": player.stopAllEffects(); break;
        case "effects_volume": player.setEffectsVolume(volume); break;
        case "play_music": player.playMusic(file, !!loop); break;
        case "stop_music": player.stopMusic(); break;
        case "pause_music": player.pauseMusic(); break;
        case "resume_music": player.resumeMusic(); break;
        case "music_volume": player.setMusicVolume(volume); break;
    }
});

namespace {

class WebAudioBackend final : public fw::AudioBackend {
public:
    void playEffect(int id, const std::string& path, bool loop) override {
        // The c_str() pointer only has to last for this call: the script copies the text into a
        // JavaScript string before it returns.
        qc_js_audio("play_effect", id, path.c_str(), loop, 0);
    }
    void stopEffect(int id) override { qc_js_audio("stop_effect", id, nullptr, 0, 0); }
    void stopAllEffects() override { qc_js_audio("stop_all_effects", 0, nullptr, 0, 0); }
    void setEffectsVolume(float v) override { qc_js_audio("effects_volume", 0, nullptr, 0, v); }
    void playMusic(const std::string& path, bool loop) override { qc_js_audio("play_music", 0, path.c_str(), loop, 0); }
    void stopMusic() override { qc_js_audio("stop_music", 0, nullptr, 0, 0); }
    void pauseMusic() override { qc_js_audio("pause_music", 0, nullptr, 0, 0); }
    void resumeMusic() override { qc_js_audio("resume_music", 0, nullptr, 0, 0); }
    void setMusicVolume(float v) override { qc_js_audio("music_volume", 0, nullptr, 0, v); }
};

}  // namespace

std::unique_ptr<fw::AudioBackend> makeWebAudioBackend() { return std::make_unique<WebAudioBackend>(); }
