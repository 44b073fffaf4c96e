// The five tools that work on what the child can see: band-aids and the
// cotton on the wounds, the tweezers on the splinters, the cast on the
// fractures, the eye drops and the laser on the eye spots.
#include <algorithm>
#include <string>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"

using exam::swapImage;

namespace {
// With half a second to slide each way, a card is in motion or on show for 0.5 + 5 + 0.5 = 6
// seconds.
constexpr fw::Vec2 kHelpCardIn{83, 355};
constexpr fw::Vec2 kHelpCardOut{-150, 355};
constexpr float kHelpCardStay = 5.f;

// A band-aid let go this low lands on the tray and is thrown away.
constexpr float kBandaidTrayTop = 195;
constexpr fw::Vec2 kLeftRotateAt{625, 420};
constexpr fw::Vec2 kRightRotateAt{730, 420};
constexpr fw::Vec2 kRotateAway{1000, 420};
// Degrees per call. A held rotate button is scheduled with interval 0, once a frame, so a quarter
// turn takes 45 frames.
constexpr float kRotateStep = 2.f;

// Opacity lost per overlapped wound on each move: a fresh swab at 255 is fully bloody after 85
// such steps, and two wounds under it at once take two steps.
constexpr int kCottonStep = 3;

// Offsets from the finger to the working end of a tool, in design units. The tweezers grab 200
// below the finger, where the hand does not hide the splinter.
constexpr fw::Vec2 kGrabBelowFinger{0, -200};
constexpr fw::Vec2 kPlateOut{675, 285};
constexpr fw::Vec2 kSplinterOffPlate{800, 285};

constexpr fw::Vec2 kDropperTip{-115, -145};
constexpr fw::Vec2 kBeamFromFinger{120, 20};
constexpr fw::Vec2 kLaserTipFromFinger{190, 10};
constexpr int kLaserBurnStep = 3;
}  // namespace

// ----- shared steps -----

void Play_Area::showHelpCard(const char* image) {
    swapImage(helpCard, image);
    // Without this stop, an earlier card's sequence would still run and pull the new card out on
    // the old card's schedule.
    helpCard->stopAllActions();
    helpCard->runAction(fw::sequence(
        {fw::moveTo(0.5f, at(kHelpCardIn)), fw::delayTime(kHelpCardStay), fw::moveTo(0.5f, at(kHelpCardOut))}));
}

// Unscheduling first starts the one-second interval afresh, so the next tick comes a full second
// after the tool is pressed, however far the old interval had run.
void Play_Area::restartHealingTick() {
    stopHealingTick();
    schedule(&Play_Area::Injury_Remover_Counter, 1.0f);
}

void Play_Area::stopHealingTick() { unschedule(&Play_Area::Injury_Remover_Counter); }

// ----- band-aids -----

void Play_Area::Btn_BandaidAction() {
    pressToolButton(Tool::Bandaid);
    // Each press makes a new band-aid, kept off screen until dragBandaid puts it under the finger.
    fw::Sprite* bandaid = fw::Sprite::create("Bandaid_Color0.png");
    bandaid->setScale(xScale, yScale);
    bandaid->setPosition(kOffScreen);
    addChild(bandaid, 0, Bandaid_Next_Tag);
    Current_Bandaid = bandaid;
    // Current one below next marks a band-aid whose fate is still open. With 5 as the next tag,
    // this leaves 5 and 6, and endBandaid makes the two equal again.
    Bandaid_Current_Tag = Bandaid_Next_Tag;
    ++Bandaid_Next_Tag;
    restartHealingTick();
}

Flow Play_Area::dragBandaid() {
    hideNavigation();
    hideToolButton(Tool::Bandaid);
    if (Current_Bandaid) Current_Bandaid->setPosition(Touch_Point);
    // GoOn lets xtTouchesMoved carry on with the other things a finger may be holding.
    return Flow::GoOn;
}

// A touch on a placed band-aid: one on a healed wound comes off, one on a
// wound that still heals stays put, any other is picked up.
bool Play_Area::touchBeganOnBandaid() {
    // Newest first, and the first band-aid under the finger settles the touch, so where two
    // overlap the later one is taken.
    for (int tag = Bandaid_Next_Tag - 1; tag >= kBandaidFirstTag; --tag) {
        fw::Node* bandaid = getChildByTag(tag);
        if (!contains(bandaid, Touch_Point)) {
            Bandaid_Touch_Count = 0;
            continue;
        }
        ++Bandaid_Touch_Count;
        // Two tags, because they live for different times: the selected one is cleared when the
        // finger lifts, while the rotate one stays, so the buttons can still turn this band-aid on
        // a later touch.
        Bandaid_Selected_Tag = Bandaid_Rotate_Tag = tag;
        moveTo(leftRotate, 0.5f, kLeftRotateAt);
        moveTo(rightRotate, 0.5f, kRightRotateAt);
        // The first wound under the band-aid decides, even if it covers another. Healed means the
        // counter has gone past kWoundHealTicks; being equal to it is not enough.
        for (int w = 0; w < 6; ++w) {
            if (!overlaps(bandaid, wounds[w])) continue;
            if (Wound_Counter[w] > kWoundHealTicks) {
                bandaid->stopAllActions();
                bandaid->runAction(fw::moveTo(1.f, kOffScreen));
                moveTo(leftRotate, 0.5f, kRotateAway);
                moveTo(rightRotate, 0.5f, kRotateAway);
            }
            // Zero means nothing is selected, so the moves that follow leave the band-aid where it
            // is.
            Bandaid_Selected_Tag = 0;
            // True ends the began hook here. Otherwise touchBeganOnRotateButtons would see a touch
            // beside the buttons and send them away again.
            return true;
        }
        return false;
    }
    return false;
}

void Play_Area::moveSelectedBandaid() {
    hideNavigation();
    // A drag breaks the run of touches, so endBandaid does not take it for poking.
    Bandaid_Touch_Count = 0;
    if (fw::Node* bandaid = getChildByTag(Bandaid_Selected_Tag)) bandaid->setPosition(Touch_Point);
}

void Play_Area::LeftRotateAction() {
    playEffect(exam::kButtonSound);
    // A rotate tag of 0 means no band-aid has been touched yet, and the button then only makes its
    // sound.
    if (fw::Node* b = Bandaid_Rotate_Tag ? getChildByTag(Bandaid_Rotate_Tag) : nullptr)
        b->setRotation(b->getRotation() - kRotateStep);
}

void Play_Area::RightRotateAction() {
    playEffect(exam::kButtonSound);
    if (fw::Node* b = Bandaid_Rotate_Tag ? getChildByTag(Bandaid_Rotate_Tag) : nullptr)
        b->setRotation(b->getRotation() + kRotateStep);
}

// Runs at the end of every touch, whichever tool was used. It answers a double poke first, then
// settles a new band-aid that is still open, and last brings the button back and drops the
// selection.
Flow Play_Area::endBandaid() {
    if (Bandaid_Touch_Count == 2) {
        // Touched twice in a row without a drag: the child is poking at it.
        stopHealingTick();
        bool onHealedWound = false;
        for (int tag = Bandaid_Next_Tag - 1; tag >= kBandaidFirstTag && !onHealedWound; --tag)
            for (int w = 0; w < 6 && !onHealedWound; ++w)
                onHealedWound = Wound_Counter[w] > kWoundHealTicks && overlaps(getChildByTag(tag), wounds[w]);
        Bandaid_Touch_Count = 0;
        // TouchDone makes endTools return at once, so the tools further down the table and its
        // closing steps are not run for this touch.
        if (onHealedWound) return Flow::TouchDone;
    }
    // True only between a press of the button and this settling. From 5 and 6, placing raises
    // current to 6 and throwing away lowers next to 5; either way later touches skip this block.
    if (Bandaid_Current_Tag < Bandaid_Next_Tag) {
        const float y = Current_Bandaid ? designY(Current_Bandaid->getPositionY()) : 0.f;
        // Both bounds are strict: a band-aid let go at exactly 195 is thrown away, as is one above
        // the top of the design area. A missing one counts as 0 and takes the same path.
        if (y > kBandaidTrayTop && y < fw::kDesignSize.height) {
            stopHealingTick();
            BandaidColorDisplay();
            // Tells endTools to leave the tray disabled while the colour picker is open.
            pickerOpened = true;
            Bandaid_Current_Tag = Bandaid_Next_Tag;
        } else {
            if (Current_Bandaid) removeChild(Current_Bandaid);
            Current_Bandaid = nullptr;
            --Bandaid_Next_Tag;
        }
    }
    showToolButton(Tool::Bandaid);
    // The band-aid picked up by this touch is let go.
    Bandaid_Selected_Tag = 0;
    return Flow::GoOn;
}

// ----- cotton swab -----

void Play_Area::Btn_InjuryAction() {
    pressToolButton(Tool::Cotton);
    // The two swabs share one position and cross-fade, so each press has to begin with the clean
    // one opaque and the bloody one unseen.
    cleanCotton->setOpacity(255);
    bloodyCotton->setOpacity(0);
}

Flow Play_Area::dragCotton() {
    hideNavigation();
    hideToolButton(Tool::Cotton);
    cleanCotton->setPosition(Touch_Point);
    bloodyCotton->setPosition(Touch_Point);
    for (fw::Sprite* wound : wounds) {
        // The clean swab does the hit test even after it has faded out, since both pictures move
        // together.
        if (!overlaps(wound, cleanCotton)) continue;
        Sound_Effect_Play_Action();
        tickMark(kNoteCleanedWounds);
        Sad_Expression();
        if (cleanCotton->getOpacity() != 0) {
            cleanCotton->setOpacity(static_cast<std::uint8_t>(std::max(0, cleanCotton->getOpacity() - kCottonStep)));
            bloodyCotton->setOpacity(
                static_cast<std::uint8_t>(std::min(255, bloodyCotton->getOpacity() + kCottonStep)));
        }
        // Rubbing fades a wound no further than the floor: one unit above it, a step of 3 is cut
        // to 1.
        if (wound->getOpacity() > kCottonCleanFloor)
            wound->setOpacity(
                static_cast<std::uint8_t>(std::max(kCottonCleanFloor, wound->getOpacity() - kCottonStep)));
    }
    return Flow::GoOn;
}

Flow Play_Area::endCotton() {
    showToolButton(Tool::Cotton);
    cleanCotton->setPosition(kOffScreen);
    bloodyCotton->setPosition(kOffScreen);
    return Flow::GoOn;
}

// ----- tweezers -----

void Play_Area::Btn_Crackers_RemoverAction() {
    pressToolButton(Tool::Tweezers);
    restartHealingTick();
}

Flow Play_Area::dragTweezers() {
    hideNavigation();
    hideToolButton(Tool::Tweezers);
    tweezers->setPosition(Touch_Point);
    // The hit test uses this separate point and not the tweezers picture, whose upper part could
    // brush splinters the child is not aiming at.
    tweezersGrabPoint->setPosition(offset(kGrabBelowFinger));
    for (int i = 0; i < 8; ++i) {
        // A splinter already on its way off the plate is not grabbed again.
        if (Splinter_Grabbed != 0 || Splinter_Removed[i] || !overlaps(tweezersGrabPoint, splinters[i])) continue;
        Sound_Flags[Sound::SplinterCrack] = true;
        Sound_Flags[Sound::SplinterOuch] = true;
        Sound_Effect_Play_Action();
        RemoveSplinters_Expression();
        // Stored as index plus one so that 0 can mean an empty grip: splinter 3 is kept as 4. Once
        // set, it makes the loop skip the remaining splinters, so one is held at a time.
        Splinter_Grabbed = i + 1;
        swapImage(tweezers, "Plucker_Craker_Remover2.png");
        moveTo(plate, 0.1f, kPlateOut);
    }
    if (Splinter_Grabbed == 0) return Flow::GoOn;
    fw::Sprite* held = splinters[Splinter_Grabbed - 1];
    // Touching the plate's edge is not enough; the splinter must also reach the drop point.
    if (overlaps(held, plate) && overlaps(held, plateDropPoint)) {
        Sound_Effect_Play_Action();
        Normal_Expression();
        swapImage(tweezers, "Plucker_Craker_Remover1.png");
        placeAt(held, kPlateOut);
        moveTo(held, data_.splinterFlight, kSplinterOffPlate);
        moveTo(plate, 1.f, exam::kPlateAway);
        Splinter_Removed[Splinter_Grabbed - 1] = true;
        Splinter_Grabbed = 0;
        // Stops the moved hook for this move; without returning here, the code below would use a
        // grip that has just been emptied.
        return Flow::TouchDone;
    }
    held->setPosition(tweezersGrabPoint->getPosition());
    return Flow::GoOn;
}

Flow Play_Area::endTweezers() {
    showToolButton(Tool::Tweezers);
    tweezers->setPosition(kOffScreen);
    // With an empty grip, putting the tweezers away is all there is to do.
    if (Splinter_Grabbed == 0) return Flow::GoOn;
    // Lifting the finger pulls the splinter out all the same.
    moveTo(splinters[Splinter_Grabbed - 1], 1.f, exam::kPlateAway);
    Splinter_Removed[Splinter_Grabbed - 1] = true;
    Splinter_Grabbed = 0;
    swapImage(tweezers, "Plucker_Craker_Remover1.png");
    return Flow::GoOn;
}

// ----- plaster cast -----

void Play_Area::Btn_PlasterAction() {
    pressToolButton(Tool::Plaster);
    // No separate flag records a finished cast: one lying over its fracture counts as done. Only
    // the limbs still open get a marker, and with both done the tool is disarmed, so a drag moves
    // nothing.
    const bool armDone = overlaps(armCast, fractures[0]);
    const bool legDone = overlaps(legCast, fractures[1]);
    if (!armDone) markers[kMarkPlaster1]->setVisible(true);
    if (!legDone) markers[kMarkPlaster2]->setVisible(true);
    if (armDone && legDone) Tool_Flags[Tool::Plaster] = false;
}

Flow Play_Area::dragPlaster() {
    hideNavigation();
    hideToolButton(Tool::Plaster);
    movingCast->setPosition(Touch_Point);
    // Relies on the two plaster markers being consecutive and in the order of the fractures, arm
    // then leg.
    for (int f = 0; f < 2; ++f) {
        fw::Sprite* marker = markers[kMarkPlaster1 + f];
        if (overlaps(movingCast, marker) && overlaps(movingCast, fractures[f])) {
            marker->setVisible(false);
            // Ends this move only; the tool stays armed, and endPlaster tests the position again
            // when the finger lifts.
            return Flow::TouchDone;
        }
    }
    return Flow::GoOn;
}

Flow Play_Area::endPlaster() {
    showToolButton(Tool::Plaster);
    for (int f = 0; f < 2; ++f) {
        // The cast has to be over both the marker and the fracture. A leg whose side is not 0 then
        // gets slot 2 * 1 + 1 + 1 = 4, an arm whose side is 0 gets slot 1.
        if (!overlaps(movingCast, markers[kMarkPlaster1 + f]) || !overlaps(movingCast, fractures[f])) continue;
        // Slots 1 and 2 are the arm's left and right, 3 and 4 the leg's.
        Cast_Slot = 2 * f + 1 + (Fracture_Side[f] == 0 ? 0 : 1);
        PlasterColorDisplay();
        pickerOpened = true;
        break;
    }
    // Parked only after the tests, which read its position. Left over a fracture, it would open
    // the picker again at the end of an unrelated touch.
    movingCast->setPosition(kOffScreen);
    return Flow::GoOn;
}

bool Play_Area::touchBeganOnHealedCast() {
    const std::array<fw::Sprite*, 2> casts = {armCast, legCast};
    const std::array<fw::Sprite*, 2> stickers = {armCastSticker, legCastSticker};
    for (int f = 0; f < 2; ++f) {
        // The cast and its sticker leave together, once the counter has reached kCastHealTicks and
        // the finger is on the cast itself.
        if (Cast_Counter[f] < kCastHealTicks || !contains(casts[f], Touch_Point)) continue;
        for (fw::Sprite* s : {casts[f], stickers[f]}) {
            s->stopAllActions();
            s->runAction(fw::moveTo(1.f, kOffScreen));
        }
        return true;
    }
    return false;
}

// ----- eye drops and laser -----

void Play_Area::Btn_Eye_OperationAction() {
    pressToolButton(Tool::EyeOperation);
    // Every press asks for new drops: the laser stays locked until at least one eye has had one.
    Eye_Drop_Given = {false, false};
    moveTo(plate, 0.1f, kPlateOut);
    moveTo(laser, 0.1f, kPlateOut);
    restartHealingTick();
}

Flow Play_Area::dragEyeDrops() {
    hideNavigation();
    hideToolButton(Tool::EyeOperation);
    eyeDropper->setPosition(Touch_Point);
    dropperTip->setPosition(offset(kDropperTip));
    const std::array<fw::Sprite*, 2> eyes = {leftEye, rightEye};
    for (int i = 0; i < 2; ++i) {
        // One drop per eye for each press; without the flag, the sound and animation would restart
        // on every move over the eye.
        if (Eye_Drop_Given[i] || !overlaps(dropperTip, eyes[i])) continue;
        Sound_Flags[Sound::EyeDrops] = true;
        Sound_Effect_Play_Action();
        eyeDropper->stopAllActions();
        eyeDropper->runAction(fw::animate(eyeDropAnimation.get()));
        Eye_Drop_Given[i] = true;
    }
    return Flow::GoOn;
}

void Play_Area::touchBeganOnLaser() {
    // A drop in either eye unlocks the laser for both.
    if (!contains(laser, Touch_Point) || (!Eye_Drop_Given[0] && !Eye_Drop_Given[1])) return;
    showHelpCard("Laser_Help.png");
    Sound_Flags[Sound::EyeLaser] = true;
    Sound_Effect_Play_Action();
    Laser_Active = true;
}

void Play_Area::moveLaser() {
    if (!Eye_Drop_Given[0] && !Eye_Drop_Given[1]) return;
    hideNavigation();
    blinkOverlay->stopAllActions();
    // The lids are shown shut while the laser works. The blink has to be stopped first or it would
    // replace the picture; restoreBlink starts it again at the end.
    swapImage(blinkOverlay, patientImage("Eye_Close0.png"));
    laser->setPosition(Touch_Point);
    laserTip->setPosition(offset(kLaserTipFromFinger));
    if (fw::ParticleSystem* beam = laserBeam.get()) {
        beam->setPosition(offset(kBeamFromFinger));
        // The beam shows only while the tip is over the face, though the laser follows the finger
        // anywhere.
        beam->setVisible(overlaps(laserTip, face));
    }
    for (fw::Sprite* spot : eyeSpots) {
        if (spot->getOpacity() == 0 || !overlaps(spot, laserTip)) continue;
        // The clamp matters because opacity is one byte: 2 - 3 would wrap to 255 and bring a
        // nearly cleared spot back in full.
        spot->setOpacity(static_cast<std::uint8_t>(std::max(0, spot->getOpacity() - kLaserBurnStep)));
    }
}

void Play_Area::restoreBlink() {
    blinkOverlay->stopAllActions();
    blinkOverlay->runAction(blinkForever.get());
}

Flow Play_Area::endEyeDrops() {
    showToolButton(Tool::EyeOperation);
    eyeDropper->setPosition(kOffScreen);
    dropperTip->setPosition(kOffScreen);
    // Every lifted finger comes through here; unless the laser was in use or the eye tool is
    // armed, there is nothing more to return.
    if (!Laser_Active && !Tool_Flags[Tool::EyeOperation]) return Flow::GoOn;
    Laser_Active = false;
    restoreBlink();
    // The laser goes back to the plate and not out of the room, so the child can pick it up with
    // the next touch.
    moveTo(laser, 0.1f, kPlateOut);
    moveTo(laserTip, 0.1f, kPlateOut);
    if (fw::ParticleSystem* beam = laserBeam.get()) {
        beam->setVisible(false);
        moveTo(beam, 0.1f, kPlateOut);
    }
    return Flow::GoOn;
}
