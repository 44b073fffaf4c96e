// The gesture layer every treatment room stands on: it reduces raw touch sets
// to their first touch, converts it to layer space, hands it to overridable
// hooks and recognises taps, double taps, long taps and swipes.
#pragma once

#include <cstdint>

#include "fw/layer.h"

enum XTTouchDirection : int {
    SwipeToRight = 0,
    SwipeToLeft = 1,
    SwipeDownward = 2,
    SwipeUpward = 3,
};

// What the raw hooks receive besides the set (the phase of this delivery).
struct XTTouchEvent {
    fw::TouchPhase phase = fw::TouchPhase::Began;
};

class XTLayer : public fw::Layer {
public:
    XTLayer();
    bool init() override;

    // Raw hooks, after the point hooks.
    virtual void xtTouchesBegan(const fw::TouchSet& touches, XTTouchEvent* event) {}
    virtual void xtTouchesMoved(const fw::TouchSet& touches, XTTouchEvent* event) {}
    virtual void xtTouchesEnded(const fw::TouchSet& touches, XTTouchEvent* event) {}
    // Point hooks, in layer space.
    virtual void xtTouchesBegan(fw::Vec2 position) {}
    virtual void xtTouchesMoved(fw::Vec2 position) {}
    virtual void xtTouchesEnded(fw::Vec2 position) {}
    // Gestures.
    virtual void xtTapGesture(fw::Vec2 position) {}
    virtual void xtDoubleTapGesture(fw::Vec2 position) {}
    virtual void xtLongTapGesture(fw::Vec2 position) {}
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) {}

    // The framework clock in milliseconds, as a wrapping 32-bit value.
    int millisecondNow() const;
    // The touches of a set in its order; the layer always uses element 0.
    fw::TouchSet xtAllTouchextromSet(const fw::TouchSet& touches) const { return touches; }
    void tapHandler(float dt);

    void touchesBegan(const fw::TouchSet& touches) override;
    void touchesMoved(const fw::TouchSet& touches) override;
    void touchesEnded(const fw::TouchSet& touches) override;

protected:
    fw::Vec2 convertFirstTouch(const fw::TouchSet& touches) const;

    XTTouchDirection lastSwipeDirection = SwipeToRight;
    float swipeMinDistance = 30.0f;
    float swipeMaxDuration = 500.0f;
    float longTapMinDuration = 2000.0f;
    float doubleTapInterval = 250.0f;
    fw::Vec2 touchBeganPoint;
    fw::Vec2 touchMovedPoint;
    fw::Vec2 touchEndedPoint;
    bool touchHasMoved = false;
    int touchBeganTime = 0;
    int tapCount = 0;
};
