// What each tool does while it is dragged: one small step per move event,
// tested against the tool's invisible tip, which trails the finger.
#include <algorithm>

#include "common/SceneCommon.h"
#include "dentist/Dentist_View.h"
#include "fw/director.h"

namespace {
// Rubbing fades by `step`; a nearly clear stain goes clear at once.
bool rubAway(fw::Sprite* s, int step) {
    // A false result means the stain was already almost clear, which Green_Brush_Move uses to stay
    // silent over a cleaned mark. With a step of 2, an opacity of 255 falls through odd values to
    // 3 and then 1, and the next call sets it to 0.
    if (s->getOpacity() < 3) {
        s->setOpacity(0);
        return false;
    }
    // The clamp comes before the cast because a negative value would wrap: opacity 4 less step 5
    // is -1, which would turn into 255 and make the stain solid again.
    s->setOpacity(static_cast<std::uint8_t>(std::max(0, s->getOpacity() - step)));
    return true;
}

bool within(float v, float low, float high) { return v > low && v < high; }
}  // namespace

// The offset is in design units and is scaled on each axis, while touchPoint is already a screen
// position.
void Dentist_View::moveTip(fw::Sprite* tip, fw::Vec2 offset) {
    tip->setPosition(touchPoint.x + offset.x * xScale, touchPoint.y + offset.y * yScale);
}

// The level is part of the picture's name. Filling stops at 26 and draining at 1, so the pictures
// used are water_ani1 to water_ani26.
void Dentist_View::showWaterLevel() {
    swapPicture(water, numberedName("water_ani%d.png", waterLevel));
}

void Dentist_View::Water_Shower_Move() {
    // Dividing by the scale turns the touch back into design units, so the limits below hold for
    // every screen size.
    const float x = touchPoint.x / xScale, y = touchPoint.y / yScale;
    if (x < 600 && y < 550) {
        toolDragged[kWaterShower]->setPosition(touchPoint);
        if (within(x, 123, 400) && within(y, 301, 470)) {
            waterSpray->setVisible(true);
            waterSpray->setPosition(touchPoint.x + 120 * xScale, touchPoint.y + 86 * yScale);
            moveTip(showerTip, kDentistTools[kWaterShower].tipOffset);
        } else {
            waterSpray->setVisible(false);
            showerTip->setPosition(kOffScreen);
        }
    }
    // The filling area is not the same as the spray's: at design point (300, 320) the spray shows
    // but the timer is stopped, because filling needs y above 350.
    if (within(x, 20, 400) && within(y, 350, 550))
        schedule(&Dentist_View::Get_Water_In_Mouth, 0.2f);
    else
        unschedule(&Dentist_View::Get_Water_In_Mouth);
}

// Draining runs on a timer, so a finger resting in the zone goes on lowering the water without
// further move events. Leaving the zone or lifting the finger stops it.
void Dentist_View::Water_Saver_Move() {
    const float x = touchPoint.x / xScale, y = touchPoint.y / yScale;
    if (x > 300 && y < 550) toolDragged[kWaterSaver]->setPosition(touchPoint);
    if (within(x, 374, 560) && within(y, 456, 550))
        schedule(&Dentist_View::Water_Out_From_Mouth, 0.2f);
    else
        unschedule(&Dentist_View::Water_Out_From_Mouth);
}

void Dentist_View::Get_Water_In_Mouth() {
    // Going from level 1 to 26 takes 25 ticks, about five seconds at 0.2 s each. A full mouth then
    // ends its own timer.
    if (waterLevel > 25) {
        unschedule(&Dentist_View::Get_Water_In_Mouth);
        return;
    }
    ++waterLevel;
    showWaterLevel();
}

void Dentist_View::Water_Out_From_Mouth() {
    if (waterLevel < 1) {
        unschedule(&Dentist_View::Water_Out_From_Mouth);
        return;
    }
    // Level 1 is the lowest picture and also the one init starts with, so a drop to 0 is put back
    // to 1 before the picture is chosen.
    if (--waterLevel == 0) waterLevel = 1;
    showWaterLevel();
}

void Dentist_View::Tooth_Brush_Move() {
    moveTip(brushTip, kDentistTools[kToothBrush].tipOffset);
    auto brighten = [](fw::Sprite* s) {
        // Without the limit, 253 plus 5 would be 258 and wrap to 2 in eight bits, turning a nearly
        // white tooth almost invisible.
        if (s->getOpacity() != 255) s->setOpacity(static_cast<std::uint8_t>(std::min(255, s->getOpacity() + 5)));
    };
    for (int i = 1; i <= 9; ++i) {
        // An upper tooth under the bristles shields the lower one.
        if (overlaps(whiteUpper[i], brushTip))
            brighten(whiteUpper[i]);
        else if (overlaps(whiteLower[i], brushTip))
            brighten(whiteLower[i]);
    }
}

// A germ at full opacity needs 128 overlapping move events: 127 steps bring 255 down to 1, and the
// next one clears it.
void Dentist_View::Germs_Remover_Move() {
    moveTip(germsTip, kDentistTools[kGermsRemover].tipOffset);
    for (int g = 1; g <= 6; ++g)
        if (overlaps(germs[g], germsTip)) rubAway(germs[g], 2);
}

void Dentist_View::Green_Brush_Move() {
    moveTip(greenTip, kDentistTools[kGreenMarkBrush].tipOffset);
    // The overlap test must come first, since rubAway changes the mark as well as reporting on it.
    for (int i = 1; i <= 5; ++i)
        if (overlaps(greenMarks[i], greenTip) && rubAway(greenMarks[i], 5)) playEffect("Green_Brush.m4a");
}

void Dentist_View::Yellow_Remover_Move() {
    moveTip(yellowTip, kDentistTools[kYellowMarkRemover].tipOffset);
    fw::Random& random = fw::Director::shared().random();
    for (int i = 1; i <= 4; ++i) {
        fw::Sprite* stain = yellowMarks[i];
        if (!overlaps(stain, yellowTip)) continue;
        playEffect("Button_Sound].mp3");
        // The test runs before the fade. A stain at 255 fades 53 times to 149 and bursts on the
        // 54th overlapping move.
        if (stain->getOpacity() <= 150) {
            // The five chips are shared by the four stains, so each burst moves the same sprites
            // to the new stain before they jump.
            for (int c = 1; c <= 5; ++c) {
                fw::Sprite* chip = yellowChips[c];
                chip->setPosition(stain->getPosition());
                const float x = static_cast<float>(random.next() % static_cast<std::uint32_t>(fw::kDesignSize.width)) * xScale;
                const float height = static_cast<float>(random.next() % 400u) * yScale;
                chip->runAction(fw::jumpTo(1.5f, {x, -200 * yScale}, height, 1));
            }
            // Far from the mouth the stain no longer meets the tip, so it bursts once.
            stain->setPosition(kStainGone);
        } else {
            stain->setOpacity(static_cast<std::uint8_t>(stain->getOpacity() - 2));
        }
    }
}

void Dentist_View::Black_Drill_Move() {
    startCrying();
    moveTip(drillTip, kDentistTools[kBlackMarkDrill].tipOffset);
    for (int i = 1; i <= 6; ++i) {
        if (!overlaps(drillTip, blackMarks[i])) continue;
        // Move events arrive many times a second. The flag lets one of them start the sound, and
        // it is set again when the mark is gone or the finger lifts.
        if (soundReady) {
            playEffect("drill1.m4a", true);
            soundReady = false;
        }
        // Remove_Black_Mark finds its target through this index, so it is set before the timer is
        // scheduled. If the tip covers two marks, the higher number wins.
        drilledMark = i;
        schedule(&Dentist_View::Remove_Black_Mark, 0.05f);
    }
}

void Dentist_View::Remove_Black_Mark() {
    fw::Sprite* mark = blackMarks[drilledMark];
    // From 255 the mark takes 51 ticks to reach 0, and one more tick parks it, about 2.6 seconds
    // in all. Parking it keeps the drill from meeting it again.
    if (mark->getOpacity() < 3) {
        mark->setOpacity(0);
        mark->setPosition(kOffScreen);
        unschedule(&Dentist_View::Remove_Black_Mark);
        fw::Director::shared().audio().stopAllEffects();
        soundReady = true;
        return;
    }
    mark->setOpacity(static_cast<std::uint8_t>(std::max(0, mark->getOpacity() - 5)));
}

void Dentist_View::Tooth_Joiner_Move() {
    startCrying();
    moveTip(joinerTip, kDentistTools[kToothJoiner].tipOffset);
    const int k = joinerStep;
    // The range test stands before the array access. Only the current piece counts, so the outline
    // has to be traced in order from 1 to 6.
    if (k < 1 || k > 6 || !overlaps(joinerTip, brokenOutline[k])) return;
    brokenOutline[k]->setPosition(kOffScreen);
    if (k < 6) {
        brokenOutline[k + 1]->setVisible(true);
        joinerStep = k + 1;
    } else {
        // joinerStep stays at 6, but that piece is now off screen, so the mending does not repeat
        // on later moves.
        Mend_Broken_Tooth();
    }
}

void Dentist_View::Mend_Broken_Tooth() {
    const BrokenToothLayout& b = kBrokenLayouts[brokenLayout_];
    const int i = b.tooth;
    swapPicture(b.upper ? brownUpper[i] : brownLower[i], numberedName("Brown_Teeth%d.png", i));
    swapPicture(white(b.upper, i), numberedName("White_Teeth%d.png", i));
    swapPicture(b.upper ? grayUpper[i] : grayLower[i], numberedName("Grayscale_Teeth%d.png", i));
}

void Dentist_View::Eye_Drops_Move() {
    moveTip(dropTip, kDentistTools[kEyeDrops].tipOffset);
    // Without patient data Create_Patient leaves the eye sprites null, so nothing below may run.
    if (!patientData_) return;
    swapPicture(eyes.blinkSprite, patientData_->dropsLashes);
    for (fw::Sprite* patch : {eyes.redPatchLeft, eyes.redPatchRight}) {
        if (!overlaps(patch, dropTip)) continue;
        const fw::Vec2 tip = dropTip->getPosition();
        eyeDrop->stopAllActions();
        // The near-zero moves act as jumps inside the sequence: the drop starts 10 units under the
        // tip, falls to 40 units under it in 0.8 s, then leaves the screen.
        eyeDrop->runAction(fw::sequence({fw::moveTo(0.0001f, {tip.x, tip.y - 10 * yScale}),
                                         fw::moveTo(0.8f, {tip.x, tip.y - 40 * yScale}),
                                         fw::moveTo(0.0001f, kOffScreen)}));
        patch->runAction(fw::sequence({fw::delayTime(2.f), fw::moveTo(0.0001f, kOffScreen),
                                       fw::callFunc(this, &Dentist_View::Character_Eye_Animation)}));
    }
}
