// Layers: full-window nodes that take touches, the back key and tilt.
#pragma once

#include "fw/node.h"
#include "fw/touch.h"

namespace fw {

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class Layer : public Node, public StandardTouchDelegate, public TargetedTouchDelegate {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    bool init() override;

    // Touch input for this layer; takes effect at once when the layer is in
    // the running scene, and otherwise when it enters it.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelEnabled_; }

    // How the layer takes touches once enabled: by default as a standard
    // multi-touch handler. Override to register a targeted handler instead.
    virtual void registerWithTouchDispatcher();

    virtual void keyBackClicked() {}
    virtual void didAccelerate(const Acceleration& a) {}

    // Targeted delegate defaults: claim nothing.
    bool touchBegan(Touch*) override { return false; }

    void onEnter() override;
    void onExit() override;

private:
    void unregisterTouches();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool accelEnabled_ = false;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    bool init(Color4B color);
    void draw(DrawContext& ctx, const Affine& toTarget, float opacity) override;

private:
    Color4B fill_;
};

}  // namespace fw
