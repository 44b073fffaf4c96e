// The web host's pieces that the page's script reaches through web_main.cpp.
#pragma once

#include <memory>

#include "fw/audio_backend.h"
#include "common/HostBridge.h"

// Sound through the page's Web Audio player (page/qc_audio.js): the browser
// decodes every file and mixes; this side only names files and ids.
std::unique_ptr<fw::AudioBackend> makeWebAudioBackend();

// Records every call like the other hosts, and hands the ones the page can
// serve (the share sheet for the saved picture) to the page.
std::unique_ptr<HostBridge> makeWebHostBridge();

// Saves reach IndexedDB as soon as they are written, and rooms wait for files
// the page is still loading (web_files.cpp).
void installWebFileHooks();
