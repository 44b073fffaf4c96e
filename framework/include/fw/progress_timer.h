// A bar that shows part of a sprite, from 0 to 100 percent.
#pragma once

#include "fw/sprite.h"

namespace fw {

class ProgressTimer : public Node {
public:
    enum class Type { Bar };
    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // The point (0..1 of the sprite) the bar grows from.
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    // Which axes the bar grows along (1 grows, 0 stays full).
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }

    // The shown part of the sprite, in its content points.
    Rect visibleRect() const;
    void draw(DrawContext& ctx, const Affine& toTarget, float opacity) override;

private:
    Ref<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.f, 1.f};
    float percent_ = 0.f;
};

}  // namespace fw
