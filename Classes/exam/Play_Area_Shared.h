// Small helpers the examination room's files share.
#pragma once

#include <string>

#include "fw/sprite.h"
#include "fw/texture.h"

namespace exam {

inline constexpr const char* kButtonSound = "BtnpressSound.mp3";

// Gives a sprite another cached picture; a missing file leaves it as it was.
inline void swapImage(fw::Sprite* s, const std::string& file) {
    if (!s) return;
    if (fw::Texture* t = fw::TextureCache::shared().addImage(file)) s->setDisplayFrame(t, file);
}

}  // namespace exam

// Where each tool's button sits in the tray: pages of four, left to right.
namespace Tray {
enum : int {
    Stethoscope = 0,
    Blood_Pressure,
    Shock,
    Drip,
    Thermometer,
    Tweezers,
    Cotton,
    Bandaid,
    Eye_Operation,
    Injection,
    Medicine,
    Plaster,
};
}  // namespace Tray
