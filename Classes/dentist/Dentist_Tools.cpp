// The ten tools, one row each, and what each does while it is dragged: one
// small step per move event, tested against the tool's invisible tip, which
// trails the finger.
#include <algorithm>

#include "common/SceneCommon.h"
#include "dentist/Dentist_View.h"
#include "fw/director.h"

namespace {
// Rubbing fades by `step`; a nearly clear stain goes clear at once.
bool rubAway(fw::Sprite* s, int step) {
    // False tells the caller that nothing was left to rub, which is how greenBrushMove knows to
    // stay silent over a clean spot.
    if (s->getOpacity() < 3) {
        s->setOpacity(0);
        return false;
    }
    // The subtraction is done in int and held at 0, so a small opacity can't wrap round to a large
    // one.
    s->setOpacity(static_cast<std::uint8_t>(std::max(0, s->getOpacity() - step)));
    return true;
}

// Both ends are excluded: 400 is not within 123 and 400.
bool within(float v, float low, float high) { return v > low && v < high; }

// Plain tips follow the screen's x and y scales separately.
constexpr Dentist_View::TipScale kPlain{1, 0, 0};
// Uniform tips use the average scale on both axes, so they keep their shape on a stretched screen.
constexpr Dentist_View::TipScale uniform(float k) { return {0, k, k}; }
}  // namespace

const Dentist_View::Grip Dentist_View::kShowerGrip{&Dentist_View::showerGrip, "Color_Bottle_Color.png", {32, 387}, 0,
                                                   true};
const Dentist_View::Grip Dentist_View::kSaverGrip{&Dentist_View::saverGrip, "Color_Bottle_Color.png", {705, 332}, 90,
                                                  false};

// A row's index is its tool number, so the order must match constants such as kToothBrush; row 0
// stays empty because the loops over tools start at 1. A workSound loops from the first move of
// the drag, while an effectSound is played by the tool's own step when it touches something. A
// timer ends with the touch only where timerEndsWithTouch is set.
const std::array<Dentist_View::Tool, kToolCount + 1> Dentist_View::kTools = {{
    {},
    {.name = "tooth brush",
     .icon = "Tooth Brush1.png", .iconAt = {89, 154},
     .dragged = "Tooth Brush2.png", .draggedAnchor = {0, 0}, .followsFinger = true,
     .tip = &Dentist_View::brushTip, .tipScale = kPlain, .tipOffset = {30, 200},
     .drag = &Dentist_View::toothBrushMove,
     .hint = "hint8.png", .workSound = "Tooth Brush.m4a"},
    {.name = "germs remover",
     .icon = "Germs Remover.png", .iconAt = {162, 155},
     .dragged = "Germs Remover.png", .draggedAnchor = {0, 0}, .draggedRotation = -45, .followsFinger = true,
     .tip = &Dentist_View::germsTip, .tipScale = kPlain, .tipOffset = {-125, 150},
     .drag = &Dentist_View::germsRemoverMove,
     .hint = "Hint_Image7.png", .workSound = "geams cleaner.mp3"},
    {.name = "green mark brush",
     .icon = "Green Mark Brush.png", .iconAt = {222, 152},
     .dragged = "Green Mark Brush1.png", .draggedAnchor = {0, 0}, .followsFinger = true,
     .tip = &Dentist_View::greenTip, .tipScale = uniform(0.5f), .tipOffset = {15, 180},
     .drag = &Dentist_View::greenBrushMove,
     .hint = "Hint_Image5.png", .effectSound = "Green_Brush.m4a"},
    // The cutter's tip is wide and flat: it has to touch one tooth's marker only.
    {.name = "tooth cutter",
     .icon = "Tooth_Cutter1.png", .iconAt = {319, 145},
     .dragged = "Tooth_Cutter2.png", .draggedAnchor = {0.5f, 0}, .animated = true, .followsFinger = true,
     .tip = &Dentist_View::cutterTip, .tipScale = {1, 0.05f, -0.9f}, .tipOffset = {0, 130},
     .drag = &Dentist_View::toothCutterMove,
     .hint = "Hint_Image2.png"},
    {.name = "yellow mark remover",
     .icon = "Yellow_Mark_Remover.png", .iconAt = {401, 154},
     .dragged = "Yellow_Mark_Remover.png", .draggedAnchor = {0.5f, 0}, .followsFinger = true, .leans = true,
     .tip = &Dentist_View::yellowTip, .tipScale = uniform(0.3f), .tipOffset = {-148, 120},
     .drag = &Dentist_View::yellowRemoverMove,
     .hint = "Hint_Image3.png", .effectSound = "Button_Sound].mp3"},
    {.name = "black mark drill",
     .icon = "Black Mark Drill.png", .iconAt = {497, 148},
     .dragged = "Black Mark Drill.png", .draggedAnchor = {0.5f, 0}, .followsFinger = true, .leans = true,
     .tip = &Dentist_View::drillTip, .tipScale = uniform(0.3f), .tipOffset = {-148, 120},
     .drag = &Dentist_View::blackDrillMove, .timer = &Dentist_View::Remove_Black_Mark,
     .hint = "Hint_Image6.png", .effectSound = "drill1.m4a"},
    {.name = "tooth joiner",
     .icon = "Tooth Joiner.png", .iconAt = {584, 151},
     .dragged = "Tooth Joiner.png", .draggedAnchor = {0.5f, 0}, .followsFinger = true, .leans = true,
     .tip = &Dentist_View::joinerTip, .tipScale = uniform(0.2f), .tipOffset = {-148, 145},
     .drag = &Dentist_View::toothJoinerMove,
     .hint = "Hint_Image8.png", .workSound = "cutting teeth joiner machien.mp3"},
    {.name = "eye drops",
     .icon = "Blood_Bottle1.png", .iconAt = {672, 157}, .iconWhileDragged = "Blood_Bottle2.png",
     .dragged = "Blood Brush.png", .draggedAnchor = {1, 1}, .followsFinger = true,
     .tip = &Dentist_View::dropTip, .tipScale = uniform(0.5f), .tipOffset = {-80, -80},
     .drag = &Dentist_View::eyeDropsMove,
     .hint = "hint7.png"},
    // The shower and the saver place themselves: each keeps to its own zone.
    {.name = "water shower",
     .icon = "Water_Shower.png", .iconAt = {-20, 118}, .iconRotation = 25, .grip = &kShowerGrip,
     .dragged = "Water_Shower.png", .draggedAnchor = {0.3f, 0.85f},
     .tip = &Dentist_View::showerTip, .tipScale = uniform(0.5f), .tipOffset = {120, -86},
     .drag = &Dentist_View::waterShowerMove, .timer = &Dentist_View::Get_Water_In_Mouth,
     .timerEndsWithTouch = true, .lift = &Dentist_View::waterShowerLift,
     .workSound = "Water_Shower.m4a"},
    // The saver's tip is made like every tool's, though nothing tests against it.
    {.name = "water saver",
     .icon = "Water_Saver.png", .iconAt = {762, 82}, .grip = &kSaverGrip,
     .dragged = "Water_Saver.png", .draggedAnchor = {0.3f, 0.95f},
     .tip = &Dentist_View::saverTip, .tipScale = uniform(0.5f), .tipOffset = {0, 0},
     .drag = &Dentist_View::waterSaverMove, .timer = &Dentist_View::Water_Out_From_Mouth,
     .timerEndsWithTouch = true,
     .workSound = "Water Saver New.m4a"},
}};

// Offsets are in design units and are scaled for each axis: the brush's {30, 200} at a scale of 2
// puts its tip 60 right of and 400 above the finger.
void Dentist_View::moveTip(int tool) {
    const fw::Vec2 offset = kTools[tool].tipOffset;
    tipOf(tool)->setPosition(touchPoint.x + offset.x * xScale, touchPoint.y + offset.y * yScale);
}

// The level is also the picture number, so it has to stay within the water_ani pictures; the two
// water timers keep it there.
void Dentist_View::showWaterLevel() {
    swapPicture(water, numberedName("water_ani%d.png", waterLevel));
}

// Runs three separate tests on one touch point: where the shower may go, where it sprays and where
// the mouth fills.
void Dentist_View::waterShowerMove() {
    // Back to design units, so the zones below hold on every screen size.
    const float x = touchPoint.x / xScale, y = touchPoint.y / yScale;
    if (x < 600 && y < 550) {
        toolDragged[kWaterShower]->setPosition(touchPoint);
        // At (300, 400) the shower follows, sprays and fills. At (500, 400) it still follows, but
        // the spray is hidden and the filling stops.
        if (within(x, 123, 400) && within(y, 301, 470)) {
            waterSpray->setVisible(true);
            waterSpray->setPosition(touchPoint.x + 120 * xScale, touchPoint.y + 86 * yScale);
            moveTip(kWaterShower);
        } else {
            waterSpray->setVisible(false);
            showerTip->setPosition(kOffScreen);
        }
    }
    if (within(x, 20, 400) && within(y, 350, 550))
        schedule(&Dentist_View::Get_Water_In_Mouth, 0.2f);
    else
        unschedule(&Dentist_View::Get_Water_In_Mouth);
}

// The spray is a node of its own, so hiding the dragged shower would leave it on screen;
// putToolsBack calls this at each touch end.
void Dentist_View::waterShowerLift() { waterSpray->setPosition(kOffScreen); }

void Dentist_View::waterSaverMove() {
    const float x = touchPoint.x / xScale, y = touchPoint.y / yScale;
    // Outside this area the saver stays where it last was, although the finger moves on.
    if (x > 300 && y < 550) toolDragged[kWaterSaver]->setPosition(touchPoint);
    // A smaller zone than the one the saver moves in: at (350, 500) it follows the finger but
    // draws no water.
    if (within(x, 374, 560) && within(y, 456, 550))
        schedule(&Dentist_View::Water_Out_From_Mouth, 0.2f);
    else
        unschedule(&Dentist_View::Water_Out_From_Mouth);
}

void Dentist_View::Get_Water_In_Mouth() {
    // Level 25 still rises to 26, and the next tick then ends the timer, so 26 is the highest
    // picture shown.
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
    // The level is held at 1 once water has been in the mouth, so draining never asks for picture
    // 0. The timer then goes on showing picture 1 until the saver leaves its zone or the touch
    // ends.
    if (--waterLevel == 0) waterLevel = 1;
    showWaterLevel();
}

// Cleans by making the white teeth more opaque, so a tooth already at 255 is left alone.
void Dentist_View::toothBrushMove() {
    moveTip(kToothBrush);
    auto brighten = [](fw::Sprite* s) {
        // The sum is an int, so 253 + 5 = 258 is cut to 255 and does not wrap. A fully clear white
        // tooth needs 51 moves over it.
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

void Dentist_View::germsRemoverMove() {
    moveTip(kGermsRemover);
    // At 2 a move, a germ at 255 is down to 1 after 127 moves, and the next one clears it.
    for (int g = 1; g <= 6; ++g)
        if (overlaps(germs[g], germsTip)) rubAway(germs[g], 2);
}

void Dentist_View::greenBrushMove() {
    moveTip(kGreenMarkBrush);
    // The sound plays once for each mark that still fades in this move.
    for (int i = 1; i <= 5; ++i)
        if (overlaps(greenMarks[i], greenTip) && rubAway(greenMarks[i], 5)) playEffect(kTools[kGreenMarkBrush].effectSound);
}

// A yellow stain is loosened and not rubbed out: it fades a little, then breaks into flying chips.
void Dentist_View::yellowRemoverMove() {
    moveTip(kYellowMarkRemover);
    fw::Random& random = fw::Director::shared().random();
    for (int i = 1; i <= 4; ++i) {
        fw::Sprite* stain = yellowMarks[i];
        if (!overlaps(stain, yellowTip)) continue;
        playEffect(kTools[kYellowMarkRemover].effectSound);
        // From 255, 53 moves bring the stain to 149, and the next move over it breaks it off.
        if (stain->getOpacity() <= 150) {
            for (int c = 1; c <= 5; ++c) {
                fw::Sprite* chip = yellowChips[c];
                chip->setPosition(stain->getPosition());
                // A random landing point across the design width. The chip ends 200 design units
                // below zero, under the lower edge.
                const float x = static_cast<float>(random.next() % static_cast<std::uint32_t>(fw::kDesignSize.width)) * xScale;
                const float height = static_cast<float>(random.next() % 400u) * yScale;
                chip->runAction(fw::jumpTo(1.5f, {x, -200 * yScale}, height, 1));
            }
            // Moved away while still partly opaque, so that the yellow tip stops finding it on
            // later moves.
            stain->setPosition(kStainGone);
        } else {
            stain->setOpacity(static_cast<std::uint8_t>(stain->getOpacity() - 2));
        }
    }
}

// Only starts the work: touching a mark hands it to Remove_Black_Mark, which fades it on a timer.
void Dentist_View::blackDrillMove() {
    startCrying();
    moveTip(kBlackMarkDrill);
    for (int i = 1; i <= 6; ++i) {
        if (!overlaps(drillTip, blackMarks[i])) continue;
        // The drill has no workSound, so Play_My_All_Sounds leaves soundReady set for this loop.
        // Clearing it keeps each further move from starting the sound again.
        if (soundReady) {
            playEffect(kTools[kBlackMarkDrill].effectSound, true);
            soundReady = false;
        }
        // One mark is drilled at a time: if the tip covers several, the highest number wins, and a
        // mark left half faded keeps its opacity.
        drilledMark = i;
        schedule(&Dentist_View::Remove_Black_Mark, 0.05f);
    }
}

// The drill's row does not set timerEndsWithTouch, so a mark goes on fading after the finger
// lifts.
void Dentist_View::Remove_Black_Mark() {
    fw::Sprite* mark = blackMarks[drilledMark];
    // From 255 at 5 a tick, 51 ticks reach 0 and the next one ends the timer, about 2.6 seconds in
    // all.
    if (mark->getOpacity() < 3) {
        mark->setOpacity(0);
        mark->setPosition(kOffScreen);
        unschedule(&Dentist_View::Remove_Black_Mark);
        fw::Director::shared().audio().stopAllEffects();
        // The loop was just stopped, so the next mark touched may start it again.
        soundReady = true;
        return;
    }
    mark->setOpacity(static_cast<std::uint8_t>(std::max(0, mark->getOpacity() - 5)));
}

// The outline has to be traced in order, as only point joinerStep is tested; touching a later
// point does nothing.
void Dentist_View::toothJoinerMove() {
    startCrying();
    moveTip(kToothJoiner);
    const int k = joinerStep;
    if (k < 1 || k > 6 || !overlaps(joinerTip, brokenOutline[k])) return;
    // A traced point is moved away, so even after the sixth, when joinerStep stays at 6, there is
    // nothing left here to touch.
    brokenOutline[k]->setPosition(kOffScreen);
    if (k < 6) {
        brokenOutline[k + 1]->setVisible(true);
        joinerStep = k + 1;
    } else {
        mendBrokenTooth();
    }
}

// Undoes breakTooth by putting the whole pictures back on the same three sprites. Their opacities
// are not touched, so a tooth brushed while broken stays clean.
void Dentist_View::mendBrokenTooth() {
    const BrokenToothLayout& b = kBrokenLayouts[brokenLayout_];
    const int i = b.tooth;
    swapPicture(b.upper ? brownUpper[i] : brownLower[i], numberedName("Brown_Teeth%d.png", i));
    swapPicture(white(b.upper, i), numberedName("White_Teeth%d.png", i));
    swapPicture(b.upper ? grayUpper[i] : grayLower[i], numberedName("Grayscale_Teeth%d.png", i));
}

void Dentist_View::eyeDropsMove() {
    moveTip(kEyeDrops);
    // The eye pictures come from the patient's data, so without a patient only the tip moves.
    if (!patientData_) return;
    // Drop lashes replace the blink picture for the rest of the drag; xtTouchesEnded puts it back.
    swapPicture(eyes.blinkSprite, patientData_->dropsLashes);
    for (fw::Sprite* patch : {eyes.redPatchLeft, eyes.redPatchRight}) {
        if (!overlaps(patch, dropTip)) continue;
        const fw::Vec2 tip = dropTip->getPosition();
        eyeDrop->stopAllActions();
        // The 0.0001 second moves are jumps written as actions, so they can stand in a sequence.
        // The drop appears 10 units below the tip, falls to 40 below in 0.8 seconds and then
        // disappears.
        eyeDrop->runAction(fw::sequence({fw::moveTo(0.0001f, {tip.x, tip.y - 10 * yScale}),
                                         fw::moveTo(0.8f, {tip.x, tip.y - 40 * yScale}),
                                         fw::moveTo(0.0001f, kOffScreen)}));
        // The patch waits 2 seconds, longer than the drop takes to fall, so the redness goes only
        // after the drop has landed.
        patch->runAction(fw::sequence({fw::delayTime(2.f), fw::moveTo(0.0001f, kOffScreen),
                                       fw::callFunc(this, &Dentist_View::Character_Eye_Animation)}));
    }
}
