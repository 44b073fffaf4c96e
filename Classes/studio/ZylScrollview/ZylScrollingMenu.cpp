/*
 * Follows one touch from claim to release. A touch is claimed only if it lands on an item; moves
 * shift the highlight and record the latest x, and the release compares begin, last move and end
 * to decide whether to fire. Each way out goes through letGo, which clears the highlight and
 * returns the state to Waiting.
 */
#include "studio/ZylScrollview/ZylScrollingMenu.h"

#include "common/Globals.h"
#include "fw/log.h"

ZylScrollingMenu* ZylScrollingMenu::createWithArray(const std::vector<fw::MenuItem*>& items) {
    auto* menu = new ZylScrollingMenu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool ZylScrollingMenu::isTap(float b, float m, float e) {
    // Only the side the finger last moved towards counts: a finger that wobbles
    // back past its start is still a tap.
    if (m > b) return e - b < kTapSlop;
    // With b = 100 and m = 120, ending at 114 is a tap (14 < 15) and ending at 115 is not.
    if (m < b) return e == b || b - e < kTapSlop;
    // Purely vertical movement also leaves m equal to b, so it counts as a tap.
    return true;
}

bool ZylScrollingMenu::touchBegan(fw::Touch* touch) {
    if (!touch || !canTakeTouches()) return false;
    fw::MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    state_ = State::TrackingTouch;
    selectedItem_ = fw::WeakRef<fw::MenuItem>(item);
    item->selected();
    touchBeginPoint = touch->getLocation();
    beginX = touchBeginPoint.x;
    // Without this, a touch that never moves would be judged by the previous touch's last x.
    moveX = beginX;
    return true;
}

void ZylScrollingMenu::touchMoved(fw::Touch* touch) {
    if (state_ != State::TrackingTouch) fw::log("ZylScrollingMenu::touchMoved: invalid state");
    if (!touch) return;
    moveX = touch->getLocation().x;
    fw::MenuItem* item = itemForTouch(touch);
    // Sliding off leaves nothing selected, so a release there fires nothing; sliding onto a
    // neighbour makes that one the candidate.
    if (item != selectedItem_.get()) {
        if (fw::MenuItem* old = selectedItem_.get()) old->unselected();
        selectedItem_ = fw::WeakRef<fw::MenuItem>(item);
        if (item) item->selected();
    }
}

void ZylScrollingMenu::touchEnded(fw::Touch* touch) {
    if (state_ != State::TrackingTouch) fw::log("ZylScrollingMenu::touchEnded: invalid state");
    if (!touch) {
        letGo();
        return;
    }
    touchEndPoint = touch->getLocation();
    endX = touchEndPoint.x;
    // These references keep menu and item alive through the callback. The item's must be taken
    // before letGo empties selectedItem_.
    fw::Ref<fw::Node> keepMenu(this);
    fw::Ref<fw::MenuItem> item(selectedItem_.get());
    // Wait again before firing: the callback may hide or switch off this very menu.
    letGo();
    if (item && isTap(beginX, moveX, endX)) {
        // Written before activate, because callbacks read the release point from these globals.
        getposX = touchEndPoint.x;
        getposY = touchEndPoint.y;
        item->activate();
    }
}

void ZylScrollingMenu::touchCancelled(fw::Touch*) {
    if (state_ != State::TrackingTouch) fw::log("ZylScrollingMenu::touchCancelled: invalid state");
    letGo();
}

void ZylScrollingMenu::setTouchEnabled(bool enabled) {
    if (!enabled && state_ == State::TrackingTouch) letGo();
    fw::Menu::setTouchEnabled(enabled);
}

void ZylScrollingMenu::letGo() {
    if (fw::MenuItem* i = selectedItem_.get()) i->unselected();
    selectedItem_ = {};
    state_ = State::Waiting;
}
