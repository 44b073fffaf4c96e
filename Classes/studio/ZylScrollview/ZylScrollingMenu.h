// A menu for scrolling strips: unlike the game's other menus it fires an item
// when the touch ends, and only when the finger did not travel sideways (a
// drag of the strip must never press the button it started on).
#pragma once

#include <vector>

#include "fw/menu.h"

class ZylScrollingMenu : public fw::Menu {
public:
    // Registers like every menu: priority -128, swallowing what it claims.
    static ZylScrollingMenu* createWithArray(const std::vector<fw::MenuItem*>& items);

    bool touchBegan(fw::Touch* touch) override;
    void touchMoved(fw::Touch* touch) override;
    void touchEnded(fw::Touch* touch) override;
    void touchCancelled(fw::Touch* touch) override;

    // Turning touches off in the middle of a touch also lets go of it: the
    // menu would otherwise never see its end and refuse every later touch.
    void setTouchEnabled(bool enabled) override;

    // The tap rule on x alone: b where the touch began, m where it last moved
    // (b without a move), e where it ended.
    static bool isTap(float beginX, float moveX, float endX);
    static constexpr float kTapSlop = 15.f;

    fw::Vec2 beginPoint() const { return touchBeginPoint; }
    fw::Vec2 endPoint() const { return touchEndPoint; }
    float lastMoveX() const { return moveX; }

private:
    void letGo();

    fw::Vec2 touchBeginPoint;
    float beginX = 0.f;
    float moveX = 0.f;
    fw::Vec2 touchEndPoint;
    float endX = 0.f;
};
