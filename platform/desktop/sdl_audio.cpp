/*
 * Plays the software mixer through SDL, whose audio callback pulls float samples straight from it.
 * The callback keeps a raw pointer to the mixer, so the mixer must stay alive until the device is
 * closed. Each successful start of the audio subsystem is matched by one quit, in the output's
 * destructor or where opening the device fails.
 */
#include "desktop/sdl_audio.h"

#include <SDL.h>

#include "fw/log.h"

namespace {

class SdlAudioOutput final : public fw::AudioOutput {
public:
    explicit SdlAudioOutput(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlAudioOutput() override {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void callback(void* user, Uint8* stream, int len) {
        // SDL gives the length in bytes, while the mixer counts frames: with two channels, 8192
        // bytes are 1024 frames.
        static_cast<fw::MixerBackend*>(user)->mix(reinterpret_cast<float*>(stream),
                                                  len / static_cast<int>(sizeof(float) * fw::kMixChannels));
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<fw::AudioOutput> openSdlAudioOutput(fw::MixerBackend& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fw::logOnce("audio-no-device", "audio: no audio output (%s), running silent", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = fw::kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = fw::kMixChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always sees the mixer's own format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        fw::logOnce("audio-no-device", "audio: cannot open the audio device (%s), running silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto output = std::make_unique<SdlAudioOutput>(device);
    // SDL opens a device paused, so the callback first runs after this call.
    SDL_PauseAudioDevice(device, 0);
    return output;
}

std::unique_ptr<fw::MixerBackend> makeSdlAudioBackend() {
    auto mixer = std::make_unique<fw::MixerBackend>();
    mixer->setOutput(openSdlAudioOutput(*mixer));
    return mixer;
}
