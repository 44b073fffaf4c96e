// The media module: the audio service, the audio-backend interface, decoding, the mixer and particle emitters.
// Depends on: core and FFmpeg; no sound device, a host attaches its own (fw::AudioOutput).
#pragma once

#include "fw/audio.h"
#include "fw/audio_backend.h"
#include "fw/particle_config.h"
