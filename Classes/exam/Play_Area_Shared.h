// Small helpers the examination room's files share.
#pragma once

#include <string>

#include "fw/sprite.h"
#include "fw/texture.h"

namespace exam {

inline constexpr const char* kButtonSound = "BtnpressSound.mp3";

// Just right of the window, where a dropped plate, splinter or tool slides off to.
inline constexpr fw::Vec2 kPlateAway{1000, 285};

// Gives a sprite another cached picture; a missing file leaves it as it was.
inline void swapImage(fw::Sprite* s, const std::string& file) {
    if (!s) return;
    if (fw::Texture* t = fw::TextureCache::shared().addImage(file)) s->setDisplayFrame(t, file);
}

}  // namespace exam
