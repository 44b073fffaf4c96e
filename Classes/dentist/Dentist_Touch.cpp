// One touch is one job: it picks a tool up in the tray, drags it over the
// mouth and drops it back when the finger lifts. The cutter's pick outlives
// its touch and opens the replacement chooser.
#include <cmath>

#include "common/SceneCommon.h"
#include "dentist/Dentist_View.h"
#include "fw/director.h"
#include "fw/touch.h"

// Turns an angle from -180 up to 0 into one from 180 up to 360 and leaves others as they are: -90
// becomes 270, and 90 stays 90. Only the angle affects the result.
float Dentist_View::changingAngleAccordingToCoordinateSystem(fw::Vec2, fw::Vec2, float angle) {
    return (angle >= -180.f && angle < 0.f) ? angle + 360.f : angle;
}

void Dentist_View::readTouch(const fw::TouchSet& touches) {
    // An empty set keeps the last known point, which the rest of the handler then uses.
    if (touches.empty()) return;
    touchPoint = touches[0]->getLocation();
}

// The button is moved out of sight for the drag; xtTouchesEnded brings it back.
void Dentist_View::hideLevelButton() { levelMenu->setPosition(kOutOfSight); }

void Dentist_View::hideChooser() {
    for (int k = 1; k <= 8; ++k) {
        replacementChoices[k]->setVisible(false);
        // Moved as well as hidden, because xtTouchesBegan tests the choices by place and not by
        // whether they show.
        replacementChoices[k]->setPosition(kOffScreen);
    }
    replacementBackground->setVisible(false);
}

void Dentist_View::openChooser() {
    for (int k = 1; k <= 8; ++k) {
        replacementChoices[k]->setVisible(true);
        replacementChoices[k]->setPosition(at(kChooserSlots[k].x, kChooserSlots[k].y));
    }
    replacementBackground->setVisible(true);
}

// Decides what the touch is for: a tool, a replacement tooth or the x-ray lens. The later handlers
// act on selectedTool and xrayGrabbed.
void Dentist_View::xtTouchesBegan(const fw::TouchSet& touches, XTTouchEvent*) {
    readTouch(touches);
    // In tool order, so that where areas overlap the later tool wins.
    for (int n = 1; n <= kToolCount; ++n) {
        const Tool& tool = kTools[n];
        if (!contains(tool.grip ? this->*tool.grip->sprite : toolIcon[n], touchPoint)) continue;
        // Taking a tool from its tray icon closes the chooser; the two tools held by a grip leave
        // it open.
        if (!tool.grip) hideChooser();
        selectedTool = n;
    }
    // A choice counts only while exactly one row has a cut tooth. replaceTooth zeroes both
    // numbers, so the block for the other row is then skipped.
    if (cutLowerTooth == 0 && cutUpperTooth != 0) {
        for (int k = 1; k <= 8; ++k)
            if (contains(replacementChoices[k], touchPoint)) replaceTooth(true, cutUpperTooth, k);
    }
    if (cutUpperTooth == 0 && cutLowerTooth != 0) {
        for (int k = 1; k <= 8; ++k)
            if (contains(replacementChoices[k], touchPoint)) replaceTooth(false, cutLowerTooth, k);
    }
    if (contains(xrayLens, touchPoint)) xrayGrabbed = 1;
}

// Puts the chosen tooth in place of the cut one and takes away the marks that lay on it.
// Afterwards no tooth counts as cut and the chooser is closed.
void Dentist_View::replaceTooth(bool upper, int tooth, int choice) {
    // The callers' loops go on after a replacement with the number already zeroed, so 0 has to be
    // refused here.
    if (tooth < 1 || tooth > 9) return;
    replacementPoint = white(upper, tooth)->getPosition();
    // Half the side of a box around the tooth's centre: with d = 40 and both scales at 1, marks
    // less than 40 away on each axis are cleared.
    const float d = upper ? kUpperHalfSize[tooth] : kLowerHalfSize[tooth];
    const float hx = d * xScale, hy = d * yScale;
    auto inside = [&](fw::Node* n) {
        const fw::Vec2 p = n->getPosition();
        return p.x > replacementPoint.x - hx && p.x < replacementPoint.x + hx && p.y > replacementPoint.y - hy &&
               p.y < replacementPoint.y + hy;
    };
    auto clear = [&](fw::Sprite* s) {
        if (inside(s)) s->setPosition(kOffScreen);
    };
    for (int i = 1; i <= 5; ++i) clear(greenMarks[i]);
    for (int i = 1; i <= 4; ++i) clear(yellowMarks[i]);
    for (int i = 1; i <= 5; ++i) clear(blackMarks[i]);
    for (int i = 1; i <= 6; ++i) clear(germs[i]);
    // The broken tooth pulled out takes its outline with it, even when the
    // joiner has already traced past point 4: mending would paint the old
    // tooth's pictures over the new one.
    const BrokenToothLayout& broken = kBrokenLayouts[brokenLayout_];
    // The row has to match as well as the number, since both rows count from 1 to 9.
    const bool brokenOne = broken.upper == upper && broken.tooth == tooth;
    if (inside(brokenOutline[4]) || brokenOne)
        for (int i = 1; i <= 6; ++i) brokenOutline[i]->setPosition(kOffScreen);

    // The new tooth takes over the gray slot. The white and brown sprites are only hidden, so the
    // white one still gives the position if this tooth is cut again.
    fw::Sprite*& slot = upper ? grayUpper[tooth] : grayLower[tooth];
    const int z = white(upper, tooth)->getZOrder();
    white(upper, tooth)->setVisible(false);
    (upper ? brownUpper[tooth] : brownLower[tooth])->setVisible(false);
    // Has to come before the slot is overwritten, or the old sprite would stay in the scene with
    // nothing here pointing to it.
    slot->removeFromParent();

    fw::Sprite* fresh = fw::Sprite::create(numberedName("Extra_Teeth%d.png", choice));
    fresh->setPosition(replacementPoint);
    fresh->setScale(xScale, yScale);
    fresh->setFlipY(!upper);
    addChild(fresh, z);
    slot = fresh;
    fresh->setScale(kReplacementScale[tooth] * avgScale());

    hideChooser();
    cutUpperTooth = 0;
    cutLowerTooth = 0;
}

// Turns each eyeball towards the finger about the patient's own anchor point, not its centre;
// xtTouchesEnded sets the anchor and the rotation back.
void Dentist_View::eyesFollow() {
    if (!patientData_) return;
    eyes.eyeballLeft->setAnchorPoint(patientData_->followAnchorLeft);
    eyes.eyeballRight->setAnchorPoint(patientData_->followAnchorRight);
    for (fw::Sprite* eye : {eyes.eyeballLeft, eyes.eyeballRight}) {
        const fw::Vec2 d = touchPoint - eye->getPosition();
        // atan2 gives radians, and 57.29578 turns them into degrees.
        const float a = std::atan2(d.y, d.x) * 57.29578f;
        // A finger directly right of the eye gives 10 - 0 = 10; one directly below gives -90, then
        // 270, and so 10 - 270 = -260.
        eye->setRotation(10.f - changingAngleAccordingToCoordinateSystem(touchPoint, eye->getPosition(), a));
    }
}

// Shared work for every drag comes first, then the selected tool's own step, which may override
// the position set here, as the cutter does when it snaps.
void Dentist_View::xtTouchesMoved(const fw::TouchSet& touches, XTTouchEvent*) {
    readTouch(touches);
    hint();
    Play_My_All_Sounds();
    eyesFollow();

    // Below this height a picked tool still looks as if it lies in the tray, although its step
    // already runs.
    const bool aboveTray = touchPoint.y > 150 * yScale;
    const Tool* tool = selectedTool != kNoTool ? &kTools[selectedTool] : nullptr;
    if (aboveTray) {
        hideLevelButton();
        if (tool) {
            toolIcon[selectedTool]->setVisible(false);
            toolDragged[selectedTool]->setVisible(true);
            if (tool->followsFinger) toolDragged[selectedTool]->setPosition(touchPoint);
            if (tool->leans) toolDragged[selectedTool]->setRotation(-45.f);
            if (tool->iconWhileDragged) {
                toolIcon[selectedTool]->setVisible(true);
                swapPicture(toolIcon[selectedTool], tool->iconWhileDragged);
            }
        }
    }

    // Only the dragged tool's step runs, so the order the blocks are listed in
    // (shower and saver first) makes no difference.
    if (tool) {
        hideLevelButton();
        (this->*tool->drag)();
    }

    if (xrayGrabbed == 1) {
        hideLevelButton();
        // The lens and its frame stop following under this height and wait where they were.
        if (touchPoint.y > 410 * yScale) {
            xrayLens->setPosition(touchPoint);
            xrayFrame->setPosition(touchPoint);
        }
    }
}

void Dentist_View::startCrying() {
    // The state goes from 1 to 2, so the crying starts once a touch; xtTouchesEnded sets it back
    // to 1. The blinking is unscheduled so that the two don't run together.
    if (eyeState == 1 && touchPoint.y > 300 * yScale) {
        Character_Eye_Animation_2();
        unschedule(&Dentist_View::Character_Eye_Animation);
        eyeState = 2;
    }
}

void Dentist_View::toothCutterMove() {
    fw::Sprite* cutter = toolDragged[kToothCutter];
    cutterTip->setPosition(touchPoint.x, touchPoint.y + 130 * yScale);
    // The pick is found afresh on every move, so what counts is where the cutter was at the last
    // move before the finger lifted.
    cutUpperTooth = 0;
    cutLowerTooth = 0;
    startCrying();
    // Pulls the cutter from the finger to just below the marker and stops its animation, to show
    // which tooth is held.
    auto snapTo = [&](fw::Sprite* marker) {
        cutterParked = true;
        cutter->setPosition(marker->getPositionX(), marker->getPositionY() - 120 * yScale);
        cutter->stopAllActions();
        swapPicture(cutter, "Tooth_Cutter1.png");
    };
    // If the tip touches several markers the highest number wins, and for the same number the
    // upper tooth comes before the lower.
    for (int i = 1; i <= 9; ++i) {
        if (overlaps(cutterTip, upperMarkers[i])) {
            snapTo(upperMarkers[i]);
            cutLowerTooth = 0;
            cutUpperTooth = i;
        } else if (overlaps(cutterTip, lowerMarkers[i])) {
            snapTo(lowerMarkers[i]);
            cutUpperTooth = 0;
            cutLowerTooth = i;
        } else if (cutterParked) {
            // The scan goes on past a hit, so a miss on the next tooth starts
            // the cutter again where it snapped.
            cutter->runAction(fw::repeatForever(
                fw::animate(fw::Animation::create({"Tooth_Cutter1.png", "Tooth_Cutter2.png"}, 0.3f))));
            cutterParked = false;
        }
    }
}

void Dentist_View::putToolsBack() {
    // Every tool's end of use runs at every touch end, and every tool still
    // out goes back, not only this touch's: a touch the system cancelled
    // leaves its tool in the mouth, and its water running, until now.
    for (int n = 1; n <= kToolCount; ++n) {
        const Tool& tool = kTools[n];
        if (n == selectedTool || toolDragged[n]->isVisible()) {
            toolIcon[n]->setVisible(true);
            toolDragged[n]->setVisible(false);
            toolDragged[n]->setPosition(kToolParked);
        }
        // Needed for the eye drops, whose tray bottle shows another picture during the drag.
        if (tool.iconWhileDragged) swapPicture(toolIcon[n], tool.icon);
        // Stops the water timers here; the drill's timer is left to finish its mark.
        if (tool.timer && tool.timerEndsWithTouch) unschedule(tool.timer);
        if (tool.lift) (this->*tool.lift)();
    }
    selectedTool = kNoTool;
}

// Ends the job and resets the flags for the next touch. The cut tooth numbers are kept on purpose,
// as the next touch needs them to use the chooser.
void Dentist_View::xtTouchesEnded(const fw::TouchSet& touches, XTTouchEvent*) {
    readTouch(touches);
    levelMenu->setPosition(at(90, 800));
    for (fw::Sprite* s : {xrayLens, xrayFrame}) {
        s->stopAllActions();
        s->runAction(fw::moveTo(0.5f, at(680, 750)));
    }
    // True when exactly one row has a cut tooth. The number lasts until a tooth is chosen or the
    // cutter moves again, so a later touch end opens the chooser once more.
    if ((cutUpperTooth != 0) != (cutLowerTooth != 0)) openChooser();

    putToolsBack();

    eyeState = 1;
    // startCrying may have unscheduled the blinking, so it is started again at every touch end.
    schedule(&Dentist_View::Character_Eye_Animation, kBlinkPeriodAfterTouch);
    if (patientData_) {
        eyes.blinkSprite->stopAllActions();
        swapPicture(eyes.blinkSprite, patientData_->blink);
        // Red patches already treated were moved away, not hidden, so showing them here does not
        // bring them back.
        for (fw::Sprite* s : {eyes.eyeballLeft, eyes.eyeballRight, eyes.openEye, eyes.redPatchLeft, eyes.redPatchRight})
            s->setVisible(true);
    }

    xrayGrabbed = 0;
    hintReady = true;
    hintImage->setVisible(false);

    fw::Director::shared().audio().stopAllEffects();
    // All loops were stopped just above, so the next tool is free to start its own.
    soundReady = true;

    if (patientData_) {
        for (fw::Sprite* eye : {eyes.eyeballLeft, eyes.eyeballRight}) {
            eye->setAnchorPoint({0.5f, 0.5f});
            eye->setRotation(0.f);
        }
    }
}
