// The room's three touch hooks. A tray button fires on touch-down and arms its
// tool before the same touch reaches these hooks, so every tool is one
// press-and-drag: armed by the button, dragged by the moved hook, put away by
// the ended hook.
#include <cmath>
#include <utility>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

namespace {
constexpr fw::Vec2 kLevelButtonAt{90, 800};
constexpr fw::Vec2 kNextRoomButtonAt{90, 700};
constexpr fw::Vec2 kXrayHome{670, 210};
constexpr fw::Vec2 kXrayLensHome{660, 315};
// Keeps the lens where it sits at rest relative to the viewer: 670 - 10 = 660 and 210 + 105 = 315,
// which is kXrayLensHome. Change one of the three and the lens jumps when the viewer is picked up.
constexpr fw::Vec2 kXrayLensOffset{-10, 105};
constexpr float kXrayLowestY = 150;
constexpr fw::Vec2 kRotateAway{1000, 420};
constexpr float kRadToDeg = 57.29578f;

// The set holding only the finger `id`, or an empty set.
fw::TouchSet onlyFinger(const fw::TouchSet& touches, int id) {
    for (const auto& t : touches)
        if (t->getID() == id) return {t};
    // An empty set tells the callers that this event does not concern the finger in use.
    return {};
}
}  // namespace

// ----- one finger at a time -----

void Play_Area::touchesBegan(const fw::TouchSet& touches) {
    if (touches.empty()) return;
    if (activeFinger != kNoFinger) {
        fw::log("exam room: finger %d ignored while finger %d is in use", touches[0]->getID(), activeFinger);
        return;
    }
    // Claimed before the layer hears of the touch; until it is released, other fingers are logged
    // and dropped.
    activeFinger = touches[0]->getID();
    pickerFingerPending = false;
    if (touches.size() > 1) fw::log("exam room: %zu fingers at once, only the first is used", touches.size());
    XTLayer::touchesBegan({touches[0]});
}

void Play_Area::touchesMoved(const fw::TouchSet& touches) {
    const fw::TouchSet one = onlyFinger(touches, activeFinger);
    if (!one.empty()) XTLayer::touchesMoved(one);
}

void Play_Area::touchesEnded(const fw::TouchSet& touches) {
    const fw::TouchSet one = onlyFinger(touches, activeFinger);
    if (one.empty()) {
        // The exchange reads and clears the mark in one step, so a pending picker finger excuses a
        // single unmatched lift and the next one is logged.
        if (!touches.empty() && activeFinger == kNoFinger && !std::exchange(pickerFingerPending, false))
            fw::log("exam room: finger %d lifted without a touch the room saw begin; ignored", touches[0]->getID());
        return;
    }
    // Released before the event is passed on, so code run by the ended hook already sees the room
    // as idle.
    activeFinger = kNoFinger;
    XTLayer::touchesEnded(one);
}

void Play_Area::touchesCancelled(const fw::TouchSet& touches) {
    const fw::TouchSet one = onlyFinger(touches, activeFinger);
    if (one.empty()) return;
    activeFinger = kNoFinger;
    // No gesture for a touch the system took away, but the tools must still be
    // put down, or the next touch would find one armed.
    touchEndedPoint = convertFirstTouch(one);
    XTTouchEvent event{fw::TouchPhase::Cancelled};
    // The ended hook does not look at the event, so a cancelled touch finishes a tool just as a
    // lift does: a new band-aid above the tray, for example, still opens the colour picker.
    xtTouchesEnded(one, &event);
}

void Play_Area::disableRoomTouches() {
    setTouchEnabled(false);
    // The room will not hear this finger lift; the next touch starts afresh.
    activeFinger = kNoFinger;
}

// ----- began -----

void Play_Area::xtTouchesBegan(const fw::TouchSet& touches, XTTouchEvent*) {
    // Set before anything else, because the hit tests and drag functions read the finger from
    // here.
    Touch_Point = convertFirstTouch(touches);
    // The viewer wins where it covers the plate, so one touch does not take hold of both.
    if (contains(xrayViewer, Touch_Point))
        Tool_Flags[Grab::XrayViewer] = true;
    else if (contains(plate, Touch_Point))
        Tool_Flags[Grab::Plate] = true;
    if (contains(dripBandaid, Touch_Point)) Bottle_Bandaid_Grabbed = true;
    if (touchBeganOnBandaid()) return;
    touchBeganOnRotateButtons();
    touchBeganOnLaser();
    touchBeganOnHealedCast();
}

void Play_Area::touchBeganOnRotateButtons() {
    if (contains(leftRotate, Touch_Point)) {
        // Drops the selection so that a finger sliding off the button does not drag the band-aid
        // along. The turning repeats every frame until xtTouchesEnded unschedules it.
        Bandaid_Selected_Tag = 0;
        schedule(&Play_Area::LeftRotateAction, 0.f);
    } else if (contains(rightRotate, Touch_Point)) {
        Bandaid_Selected_Tag = 0;
        schedule(&Play_Area::RightRotateAction, 0.f);
    } else {
        moveTo(leftRotate, 0.5f, kRotateAway);
        moveTo(rightRotate, 0.5f, kRotateAway);
    }
}

// ----- moved -----

void Play_Area::xtTouchesMoved(const fw::TouchSet& touches, XTTouchEvent*) {
    Touch_Point = convertFirstTouch(touches);
    followWithEyes();
    // A tool that reports TouchDone has used up this move, and the held items below are left
    // alone.
    if (moveTool()) return;
    if (Bottle_Bandaid_Grabbed) moveDripBandaid();
    if (Bandaid_Selected_Tag != 0) moveSelectedBandaid();
    if (Laser_Active) moveLaser();
}

void Play_Area::followWithEyes() {
    const std::array<fw::Sprite*, 2> eyes = {leftEye, rightEye};
    for (int i = 0; i < 2; ++i) {
        // The eye is put at its follow position first, since the angle is measured from there.
        eyes[i]->setPosition(at(data_.eyeFollow[i]));
        const fw::Vec2 d = {Touch_Point.x - eyes[i]->getPositionX(), Touch_Point.y - eyes[i]->getPositionY()};
        float a = std::atan2(d.y, d.x) * kRadToDeg;
        // Brings the angle into 0 to 360. An offset of (0, -10) gives -90, raised to 270, and a
        // rotation of 70 - 270 = -200; an offset of (10, 0) gives 70.
        if (a < 0) a += 360.f;
        eyes[i]->setRotation(70.f - a);
    }
}

void Play_Area::moveXrayViewer() {
    hideNavigation();
    // At or below this height the viewer stays at its last position instead of following the
    // finger down over the tray.
    if (designY(Touch_Point.y) <= kXrayLowestY) return;
    xrayViewer->setPosition(Touch_Point);
    // Touch_Point is already in screen units, so the design offset has to be scaled before it is
    // added.
    xrayLens->setPosition({Touch_Point.x + kXrayLensOffset.x * xScale, Touch_Point.y + kXrayLensOffset.y * yScale});
}

// ----- ended -----

void Play_Area::xtTouchesEnded(const fw::TouchSet& touches, XTTouchEvent*) {
    Touch_Point = convertFirstTouch(touches);
    // This is also what ends the looping sounds, such as the cleaning and the laser.
    fw::Director::shared().audio().stopAllEffects();
    showNavigation();
    unschedule(&Play_Area::LeftRotateAction);
    unschedule(&Play_Area::RightRotateAction);
    scheduleOnce(&Play_Area::Animation_Control, 5.0f);
    leftEye->setPosition(at(data_.leftEye));
    leftEye->setRotation(0.f);
    rightEye->setPosition(at(data_.rightEye));
    rightEye->setRotation(0.f);
    moveTo(xrayViewer, 0.5f, kXrayHome);
    moveTo(xrayLens, 0.5f, kXrayLensHome);
    // Decided before endTools, while the flags still tell what this touch was holding; the drip,
    // the plate and the eye tool keep the plate out.
    if (!Tool_Flags[Tool::Drip] && !Tool_Flags[Grab::Plate] && !Tool_Flags[Tool::EyeOperation]) putPlateAway();

    // Has to be reset before endTools: endBandaid and endPlaster may raise it there, and endTools
    // then leaves the tray disabled.
    pickerOpened = false;
    endTools();
}

void Play_Area::putPlateAway() {
    moveTo(plate, 0.1f, exam::kPlateAway);
    Laser_Active = false;
    // Once the plate has gone, the laser needs new drops before it works again.
    Eye_Drop_Given = {false, false};
    laser->stopAllActions();
    laserTip->stopAllActions();
    if (fw::ParticleSystem* beam = laserBeam.get()) {
        beam->setVisible(false);
        moveTo(beam, 0.1f, exam::kPlateAway);
    }
    moveTo(laser, 0.1f, exam::kPlateAway);
    moveTo(laserTip, 0.1f, exam::kPlateAway);
    // A band-aid already on the drip needle stays there; a loose one leaves with the plate.
    if (!overlaps(dripBandaid, dripNeedle)) moveTo(dripBandaid, 0.1f, exam::kPlateAway);
}

// ----- shared steps -----

void Play_Area::hideNavigation() {
    levelMenu->setPosition(kFarOffScreen);
    nextRoomMenu->setPosition(kFarOffScreen);
}

void Play_Area::showNavigation() {
    levelMenu->setPosition(at(kLevelButtonAt));
    nextRoomMenu->setPosition(at(kNextRoomButtonAt));
}

void Play_Area::moveTo(fw::Node* n, float seconds, fw::Vec2 design) {
    // Ends whatever else the node was running, so the latest target wins and two moves do not
    // compete. The target is given in design units and converted by at.
    n->stopAllActions();
    n->runAction(fw::moveTo(seconds, at(design)));
}

void Play_Area::placeAt(fw::Node* n, fw::Vec2 design) { n->setPosition(at(design)); }
