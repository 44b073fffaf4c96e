// The desktop host's sound: the framework's software mixer played through the
// default SDL2 audio device.
#pragma once

#include <memory>

#include "fw/audio_backend.h"

// Opens the default SDL2 audio device, pulling from `mixer`. Null, and one log
// line, when there is no audio output; the mixer then runs silent.
std::unique_ptr<fw::AudioOutput> openSdlAudioOutput(fw::MixerBackend& mixer);

// A mixer with the SDL2 device attached, or silent when none opens: what the
// desktop host installs as the director's audio backend.
std::unique_ptr<fw::MixerBackend> makeSdlAudioBackend();
