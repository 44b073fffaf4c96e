// Small helpers the examination room's files share.
#pragma once

#include "fw/director.h"
#include "fw/node.h"

namespace exam {

inline bool overlaps(const fw::Node* a, const fw::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

inline void playEffect(const char* file) { fw::Director::shared().audio().playEffect(file); }

inline constexpr const char* kButtonSound = "BtnpressSound.mp3";

}  // namespace exam
