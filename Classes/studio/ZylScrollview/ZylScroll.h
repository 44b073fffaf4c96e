// A strip of image buttons that the finger drags sideways: a full-screen layer
// that sees every touch first (without taking it from anyone), drags its
// ZylScrollingMenu along x, flings it on a quick release and snaps it back
// when it has been pulled past either end.
#pragma once

#include <vector>

#include "studio/ZylScrollview/ZylScrollingMenu.h"
#include "fw/action.h"
#include "fw/layer.h"

// Only rows are laid out; a column asked for is laid out as a row (with a log
// line), since no screen of the game has one.
enum class SlideDirection : int { Vertical = 0, Horizontal = 1 };

class ZylScroll : public fw::Layer {
public:
    // Items are expected to share one size and to be scaled by the design
    // factors (DesignSpace) by their owner. Null when the layer cannot be built.
    static ZylScroll* create(const std::vector<fw::MenuItem*>& items, int spacing, fw::Vec2 position,
                             SlideDirection direction = SlideDirection::Horizontal);
    bool init(const std::vector<fw::MenuItem*>& items, int spacing, fw::Vec2 position, SlideDirection direction);

    // Both ends, in 0.1 s at constant speed.
    void moveToNextPage();
    void moveToPreviousPage();
    // Back to the start at the next frame.
    void resetPosition();
    // The strip alone is hidden; the layer keeps seeing touches.
    void applyHidden(bool hidden);
    // Stops dragging and the strip's buttons; releases still snap it back.
    void touchOff(bool off);

    static constexpr int kHandlerPriority = -150;
    void registerWithTouchDispatcher() override;
    bool touchBegan(fw::Touch* touch) override;
    void touchMoved(fw::Touch* touch) override;
    void touchEnded(fw::Touch* touch) override;
    void touchCancelled(fw::Touch* touch) override;

    ZylScrollingMenu* getStrip() const { return strip; }
    fw::Vec2 startPosition() const { return {halfLength, position.y}; }
    fw::Vec2 endPosition() const { return {winWidth - halfLength, position.y}; }
    float getHalfLength() const { return halfLength; }
    float getItemWidth() const { return itemWidth; }
    float getItemHeight() const { return itemHeight; }
    bool isTouchOff() const { return touchIsOff; }
    bool isInBand() const { return inBand; }
    fw::Vec2 getLastDelta() const { return lastDelta; }
    // True when the whole row fits in the window. Such a row has nowhere to
    // scroll, so it stays at its start: it neither drags nor flings, and a
    // release brings it back there if anything moved it.
    bool fitsWindow() const { return 2.f * halfLength <= winWidth; }

    static constexpr float kSnapDuration = 0.1f;
    static constexpr float kFlingDuration = 0.2f;
    static constexpr float kFlingFactor = 3.f;
    static constexpr float kFlingThreshold = 10.f;

private:
    void moveStrip(float duration, fw::Vec2 to, bool overshoot);
    void stopStripMove();
    fw::Vec2 localPoint(const fw::Touch* touch) const;
    void finishTouch(fw::Touch* touch, bool mayFling);

    ZylScrollingMenu* strip = nullptr;
    fw::Vec2 position;
    SlideDirection direction = SlideDirection::Horizontal;
    float winWidth = 0.f;
    float itemWidth = 0.f, itemHeight = 0.f;
    float spacing = 0.f;
    float itemCount = 0.f;
    float halfLength = 0.f;
    float bandLow = 0.f, bandHigh = 0.f;
    bool touchIsOff = false;
    bool inBand = false;
    int holder = 0;  // the touch that began in the band, while inBand
    fw::Vec2 lastPoint;
    fw::Vec2 lastDelta;
    // Only one move of the strip at a time: a reset must win over a fling
    // that is still carrying the strip.
    fw::Ref<fw::Action> stripMove;
};
