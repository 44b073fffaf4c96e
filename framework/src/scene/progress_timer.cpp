/*
 * Shows a part of a sprite that changes with a percentage: visibleRect works out the shown
 * rectangle within the sprite's content size, and draw passes it to the sprite's drawPart.
 */
#include "fw/log.h"
#include "fw/progress_timer.h"

#include <algorithm>

namespace fw {

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return makeAutoreleased<ProgressTimer>(sprite); }

bool ProgressTimer::init(Sprite* sprite) {
    // A null sprite is replaced by an empty one, so the other methods use sprite_ without a null
    // test.
    sprite_ = sprite ? sprite : Sprite::create();
    anchor_ = {0.5f, 0.5f};
    setContentSize(sprite_->getContentSize());
    return true;
}

void ProgressTimer::setPercentage(float p) { percent_ = std::clamp(p, 0.f, 100.f); }

Rect ProgressTimer::visibleRect() const {
    const float alpha = percent_ / 100.f;
    // Along an axis that changes, the shown span is alpha long and centred on
    // the midpoint, pushed back inside the sprite where it would stick out.
    auto span = [alpha](float mid, float rate, float& lo, float& hi) {
        // Rate 0 shows the full axis and rate 1 shows alpha of it. At 25 percent, rate 1 and
        // midpoint 0, half is 0.125, and the span from -0.125 to 0.125 is pushed to 0 to 0.25.
        const float half = 0.5f * ((1.f - rate) + alpha * rate);
        lo = mid - half;
        hi = mid + half;
        if (lo < 0.f) { hi -= lo; lo = 0.f; }
        if (hi > 1.f) { lo -= hi - 1.f; hi = 1.f; }
        lo = std::clamp(lo, 0.f, 1.f);
        hi = std::clamp(hi, 0.f, 1.f);
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, std::clamp(rate_.x, 0.f, 1.f), x0, x1);
    span(midpoint_.y, std::clamp(rate_.y, 0.f, 1.f), y0, y1);
    const Size s = sprite_->getContentSize();
    return Rect(x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height);
}

void ProgressTimer::draw(DrawContext& ctx, const Affine& toTarget, float opacity) {
    if (percent_ <= 0.f) return;
    // The timer's colour replaces the sprite's own on each draw, while the sprite's opacity is
    // multiplied in.
    sprite_->setColor(color_);
    sprite_->drawPart(ctx, toTarget, opacity * (sprite_->getOpacity() / 255.f), visibleRect());
}

}  // namespace fw
