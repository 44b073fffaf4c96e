#include "studio/ZylScrollview/ZylScroll.h"

#include "common/SceneCommon.h"
#include "fw/director.h"
#include "fw/log.h"

ZylScroll* ZylScroll::create(const std::vector<fw::MenuItem*>& items, int spacing, fw::Vec2 position,
                             SlideDirection direction) {
    auto* layer = new ZylScroll();
    if (!layer->init(items, spacing, position, direction)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ZylScroll::init(const std::vector<fw::MenuItem*>& items, int spacingPoints, fw::Vec2 at, SlideDirection dir) {
    if (!fw::Layer::init()) return false;
    position = at;
    direction = dir;
    if (direction != SlideDirection::Horizontal)
        fw::log("ZylScroll: only horizontal strips are supported; laying the items out in a row");
    spacing = static_cast<float>(spacingPoints);

    const DesignSpace ds = DesignSpace::read();
    winWidth = ds.win.width;
    std::vector<fw::MenuItem*> row;
    row.reserve(items.size());
    for (fw::MenuItem* item : items) {
        if (!item) {
            fw::log("ZylScroll: skipping an empty item");
            continue;
        }
        itemWidth = ds.sx * item->getContentSize().width;
        itemHeight = ds.sy * item->getContentSize().height;
        row.push_back(item);
    }
    itemCount = static_cast<float>(row.size());

    strip = ZylScrollingMenu::createWithArray(row);
    if (strip) {
        halfLength = (itemCount * itemWidth + itemCount * spacing) / 2.f;
        strip->alignItemsHorizontallyWithPadding(spacing);
        strip->setPosition(startPosition());
        addChild(strip);
    } else {
        fw::log("ZylScroll: the strip menu could not be made");
    }
    setTouchEnabled(true);
    return true;
}

void ZylScroll::registerWithTouchDispatcher() {
    // Ahead of the menus and never swallowing: every strip of the screen and
    // the menus below still get the touch.
    fw::Director::shared().touchDispatcher().addTargeted(this, this, kHandlerPriority, false);
}

fw::Vec2 ZylScroll::localPoint(const fw::Touch* touch) const {
    // The layer lies at the origin, so this is the window point, except while
    // a banner squeezes the scene: then the band and the drag follow the strip
    // as it is drawn.
    return convertToNodeSpace(touch->getLocation());
}

bool ZylScroll::touchBegan(fw::Touch* touch) {
    if (!touch) return false;
    // While one finger holds the strip, the others only pass by: measuring
    // them against its last point would make the strip leap.
    if (inBand) return true;
    const fw::Vec2 l = localPoint(touch);
    bandLow = position.y - itemHeight / 2.f;
    bandHigh = position.y + itemHeight / 2.f;
    if (bandLow < l.y && l.y < bandHigh) {
        inBand = true;
        holder = touch->getID();
    }
    lastPoint = l;
    return true;
}

void ZylScroll::touchMoved(fw::Touch* touch) {
    if (!touch || touchIsOff || !inBand || !strip || touch->getID() != holder) return;
    const fw::Vec2 l = localPoint(touch);
    lastDelta = lastPoint - l;
    bandLow = position.y - itemHeight / 2.f;
    bandHigh = position.y + itemHeight / 2.f;
    if (!(bandLow < l.y && l.y < bandHigh)) return;  // off the strip: hold still until the finger comes back
    if (fitsWindow()) {
        // Nothing lies beyond the window to scroll to, so a short row stays
        // at its start under a child's finger instead of jumping between ends.
        lastPoint = l;
        return;
    }
    // The finger has hold of the strip: whatever was still carrying it stops.
    stopStripMove();
    strip->setPosition(strip->getPositionX() + (l.x - lastPoint.x), strip->getPositionY());
    lastPoint = l;
}

void ZylScroll::touchEnded(fw::Touch* touch) { finishTouch(touch, true); }

void ZylScroll::touchCancelled(fw::Touch* touch) { finishTouch(touch, false); }

void ZylScroll::finishTouch(fw::Touch* touch, bool mayFling) {
    if (inBand && touch && touch->getID() != holder) return;  // the holder's release decides
    // Touch off is not consulted here: a hidden strip left beyond an end is
    // still brought back.
    if (strip) {
        const fw::Vec2 l = touch ? localPoint(touch) : lastPoint;
        bandLow = position.y - itemHeight;
        bandHigh = position.y + itemHeight;
        const fw::Vec2 m = strip->getPosition();
        if (fitsWindow()) {
            if (m.x != halfLength) moveToPreviousPage();
        } else if (m.x > halfLength) {
            moveToPreviousPage();
        } else if (m.x < winWidth - halfLength) {
            moveToNextPage();
        } else if (mayFling && bandLow < l.y && l.y < bandHigh &&
                   (lastDelta.x > kFlingThreshold || lastDelta.x < -kFlingThreshold)) {
            // Carries on the finger's last movement three times over; the strip
            // may overshoot an end and is brought back at the next release.
            moveStrip(kFlingDuration, {m.x - kFlingFactor * lastDelta.x, m.y}, true);
        }
    }
    lastDelta = {0, 0};
    inBand = false;
}

void ZylScroll::stopStripMove() {
    if (strip && stripMove) strip->stopAction(stripMove.get());
    stripMove.reset();
}

void ZylScroll::moveStrip(float duration, fw::Vec2 to, bool overshoot) {
    if (!strip) return;
    stopStripMove();
    fw::ActionInterval* move = fw::moveTo(duration, to);
    stripMove = overshoot ? fw::easeBackOut(move) : move;
    strip->runAction(stripMove.get());
}

void ZylScroll::moveToPreviousPage() { moveStrip(kSnapDuration, startPosition(), false); }

void ZylScroll::moveToNextPage() { moveStrip(kSnapDuration, endPosition(), false); }

void ZylScroll::resetPosition() { moveStrip(0.001f, startPosition(), false); }

void ZylScroll::applyHidden(bool hidden) {
    if (strip) strip->setVisible(!hidden);
}

void ZylScroll::touchOff(bool off) {
    touchIsOff = off;
    if (strip) strip->setTouchEnabled(!off);
}
