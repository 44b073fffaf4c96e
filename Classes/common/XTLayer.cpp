/*
 * Turns touch sets into point hooks, raw hooks and gestures. A touch's start point and time are
 * stored when it begins, and its release is judged against them as a swipe, a long tap or a
 * countable tap. Swipes and long taps are reported at the release, before the ended hooks, while
 * taps wait for tapHandler() to count them when the double-tap interval is over.
 */
#include "common/XTLayer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "fw/director.h"

namespace {
// Points per millisecond. A swipe begun and ended within one millisecond (two
// events in one frame) is infinitely fast, which is what the quotient is too.
float swipeSpeed(float distance, int elapsedMs) {
    if (elapsedMs == 0) return distance > 0 ? std::numeric_limits<float>::infinity() : 0.f;
    return static_cast<float>(static_cast<double>(distance) / elapsedMs);
}
}  // namespace

XTLayer::XTLayer() = default;

bool XTLayer::init() {
    if (!fw::Layer::init()) return false;
    touchBeganPoint = touchMovedPoint = touchEndedPoint = {};
    swipeMinDistance = 30.0f;
    swipeMaxDuration = 500.0f;
    longTapMinDuration = 2000.0f;
    doubleTapInterval = 250.0f;
    tapCount = 0;
    return true;
}

int XTLayer::millisecondNow() const {
    const std::int64_t micros = fw::Director::shared().clock().nowMicros();
    // Whole seconds and the remainder are converted apart: 2,345,678 microseconds give 2000 + 345
    // = 2345.
    const std::int64_t ms = (micros / 1'000'000) * 1000 + (micros % 1'000'000) / 1000;
    // Only differences of stamps matter; let the value wrap like a 32-bit int.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

fw::Vec2 XTLayer::convertFirstTouch(const fw::TouchSet& touches) const {
    const fw::TouchSet all = xtAllTouchextromSet(touches);
    if (all.empty()) return {};
    return convertToNodeSpace(all[0]->getLocation());
}

void XTLayer::touchesBegan(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    touchHasMoved = false;
    touchBeganTime = millisecondNow();
    touchBeganPoint = convertFirstTouch(touches);
    xtTouchesBegan(touchBeganPoint);
    XTTouchEvent event{fw::TouchPhase::Began};
    xtTouchesBegan(touches, &event);
}

void XTLayer::touchesMoved(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    touchHasMoved = true;
    touchMovedPoint = convertFirstTouch(touches);
    xtTouchesMoved(touchMovedPoint);
    XTTouchEvent event{fw::TouchPhase::Moved};
    xtTouchesMoved(touches, &event);
}

void XTLayer::touchesEnded(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    // Unsigned subtraction stays right when the clock wraps between the two stamps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    const int elapsed = static_cast<int>(static_cast<std::uint32_t>(millisecondNow()) -
                                         static_cast<std::uint32_t>(touchBeganTime));
    touchEndedPoint = convertFirstTouch(touches);
    const float dx = touchBeganPoint.x - touchEndedPoint.x;
    const float dy = touchBeganPoint.y - touchEndedPoint.y;
    const fw::Size win = fw::Director::shared().getWinSize();
    const float adx = std::fabs(dx), ady = std::fabs(dy);

    bool swiped = false;
    // The longer axis decides the direction. Equal distances, including no movement at all, are no
    // swipe.
    if (adx > ady) {
        // Distance is measured in thousandths of the window: on a width of 768, 24 points give
        // 31.25 and pass the minimum of 30, while 23 give 29.9 and do not.
        if (adx / win.width * 1000.f > swipeMinDistance && static_cast<float>(elapsed) < swipeMaxDuration) {
            // dx is start minus end, so it is negative when the finger went right.
            lastSwipeDirection = dx < 0 ? SwipeToRight : SwipeToLeft;
            xtSwipeGesture(lastSwipeDirection, adx, swipeSpeed(adx, elapsed));
            swiped = true;
        }
    } else if (adx < ady) {
        if (ady / win.height * 1000.f > swipeMinDistance && static_cast<float>(elapsed) < swipeMaxDuration) {
            lastSwipeDirection = dy < 0 ? SwipeUpward : SwipeDownward;
            xtSwipeGesture(lastSwipeDirection, ady, swipeSpeed(ady, elapsed));
            swiped = true;
        }
    }
    if (!swiped) {
        if (static_cast<float>(elapsed) >= longTapMinDuration) {
            xtLongTapGesture(touchEndedPoint);
        } else {
            // The first tap alone starts the timer; later ones only raise the count, so the
            // interval runs from the first release.
            if (tapCount == 0) scheduleOnce(&XTLayer::tapHandler, doubleTapInterval / 1000.f);
            ++tapCount;
        }
    }
    xtTouchesEnded(touchEndedPoint);
    XTTouchEvent event{fw::TouchPhase::Ended};
    xtTouchesEnded(touches, &event);
}

void XTLayer::tapHandler(float) {
    unschedule(&XTLayer::tapHandler);
    if (tapCount == 1) {
        // A touch that moved too little or too slowly for a swipe is still counted, but is not
        // reported as a single tap.
        if (!touchHasMoved) xtTapGesture(touchEndedPoint);
        tapCount = 0;
    } else if (tapCount == 2) {
        tapCount = 0;
        xtDoubleTapGesture(touchEndedPoint);
    } else {
        // Three or more taps within the interval report nothing.
        tapCount = 0;
    }
}
