// One-line sprite helpers of the game's own UI library.
#pragma once

#include <string>

#include "fw/sprite.h"

class ZylImage : public fw::Sprite {
public:
    // A sprite of `file` at (x, y) (screen points) added to `parent` at the
    // default z-order. A missing picture gives an empty sprite; no parent
    // gives nothing.
    static ZylImage* imageAdd(fw::Node* parent, const std::string& file, float x, float y);

    void applyScaleX(float s) { setScaleX(s); }
    void applyScaleY(float s) { setScaleY(s); }
};
