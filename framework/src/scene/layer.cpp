/*
 * Gives a window-sized node touch, key and accelerometer input, plus a variant that fills its box
 * with one colour. Each enabled flag records what the layer wants, and the Director is told only
 * once the layer runs: a setter acts at once on a running layer, otherwise onEnter registers what
 * was asked for earlier. onExit withdraws all three inputs without changing the flags, so a layer
 * that enters again gets them back.
 */
#include "fw/log.h"
#include "fw/layer.h"

#include "fw/director.h"
#include "fw/render_backend.h"

namespace fw {

Layer* Layer::create() { return makeAutoreleased<Layer>(); }

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
}

Layer::~Layer() {
    auto& d = Director::shared();
    d.touchDispatcher().remove(this);
    d.removeKeypadLayer(this);
    d.removeAccelerometerLayer(this);
}

bool Layer::init() {
    setContentSize(Director::shared().getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() { Director::shared().touchDispatcher().addStandard(this, this, 0); }

void Layer::unregisterTouches() { Director::shared().touchDispatcher().remove(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) registerWithTouchDispatcher();
    else unregisterTouches();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) Director::shared().addKeypadLayer(this);
    else Director::shared().removeKeypadLayer(this);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (accelEnabled_ == enabled) return;
    accelEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) Director::shared().addAccelerometerLayer(this);
    else Director::shared().removeAccelerometerLayer(this);
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) Director::shared().addKeypadLayer(this);
    if (accelEnabled_) Director::shared().addAccelerometerLayer(this);
    // Registering first puts this layer ahead of its children, whose own onEnter runs inside this
    // call.
    Node::onEnter();
}

void Layer::onExit() {
    // Withdraws without looking at the flags.
    unregisterTouches();
    Director::shared().removeKeypadLayer(this);
    Director::shared().removeAccelerometerLayer(this);
    Node::onExit();
}

LayerColor* LayerColor::create(Color4B color) { return makeAutoreleased<LayerColor>(color); }

bool LayerColor::init(Color4B color) {
    Layer::init();
    fill_ = color;
    return true;
}

void LayerColor::draw(DrawContext& ctx, const Affine& toTarget, float opacity) {
    if (!ctx.quads) return;
    DrawQuad q;
    q.dest = Rect(0, 0, size_.width, size_.height);
    q.toTarget = toTarget;
    // The added 0.5 rounds instead of truncating: alpha 255 at opacity 0.5 gives 128, not 127.
    q.color = Color4B{fill_.r, fill_.g, fill_.b, static_cast<std::uint8_t>(fill_.a * opacity + 0.5f)};
    ctx.add(q);
}

}  // namespace fw
