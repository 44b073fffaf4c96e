// The seven instruments, each aimed at an invisible target marker that its
// button shows: the treatment happens when the instrument reaches it.
#include <string>
#include <tuple>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"

using exam::swapImage;

namespace {
constexpr fw::Vec2 kPlateOut{675, 285};

constexpr float kStethoscopeTop = 535;  // the chest; no higher
constexpr fw::Vec2 kStethoscopeWithoutMarker{440, 525};
// The away points here and below match where Injury_All_Section_Create puts the same sprites, so
// the first slide in starts from the right place.
constexpr fw::Vec2 kMonitorIn{620, 285}, kMonitorAway{1000, 285};
constexpr fw::Vec2 kHeartIn{670, 300}, kHeartAway{1000, 300};
constexpr fw::Vec2 kHeartRateIn{560, 300}, kHeartRateAway{1000, 300};

constexpr float kShockLeftEdge = 230;  // the paddles stay off the left strip
constexpr fw::Vec2 kPaddlesWithoutMarker{395, 510};

constexpr fw::Vec2 kBottleIn{65, 555}, kBottleAway{-150, 555};

constexpr fw::Vec2 kFeverBagIn{384, 955}, kFeverBagAway{384, 1300};
constexpr fw::Vec2 kStandIn{690, 595}, kStandAway{1000, 595};
constexpr fw::Vec2 kWallThermometerIn{655, 595}, kWallThermometerAway{1000, 595};
constexpr fw::Vec2 kRedLineIn{655, 585}, kRedLineAway{1000, 585};
constexpr fw::Vec2 kTemperatureIn{700, 725}, kTemperatureAway{1000, 725};
constexpr fw::Vec2 kNoteButtonHome{685, 685}, kNoteButtonAside{1000, 685};
constexpr fw::Vec2 kFeverParticlesAt{660, 585};

constexpr float kPlungerBelowFinger = 35;
}  // namespace

// ----- stethoscope -----

void Play_Area::Btn_HeartbeatAction() {
    pressToolButton(Tool::Stethoscope);
    markers[kMarkHeartbeat]->setVisible(true);
    // dragStethoscope starts a reading only from zero, so a fresh press has to clear the count.
    Heartbeat_Count = 0;
    heartRateLabel->setString("00");
    moveTo(heartMonitor, 0.5f, kMonitorIn);
    moveTo(heart, 0.5f, kHeartIn);
    moveTo(heartRateLabel, 0.5f, kHeartRateIn);
    heart->runAction(heartBeat.get());
}

Flow Play_Area::dragStethoscope() {
    hideNavigation();
    if (designY(Touch_Point.y) >= kStethoscopeTop) return Flow::GoOn;
    hideToolButton(Tool::Stethoscope);
    fw::Sprite* marker = markers[kMarkHeartbeat];
    if (marker->isVisible())
        stethoscope->setPosition(Touch_Point);
    else
        placeAt(stethoscope, kStethoscopeWithoutMarker);
    // Hiding the marker below makes this true at most once per press, so further finger moves
    // can't start a second count.
    if (overlaps(stethoscope, marker) && marker->isVisible() && Heartbeat_Count == 0) {
        Sound_Flags[Sound::Heartbeat] = true;
        Sound_Effect_Play_Action();
        marker->setVisible(false);
        // The direct call shows the first number at once; the schedule supplies the following ones
        // a second apart.
        Display_Hearbeat_Count();
        schedule(&Play_Area::Display_Hearbeat_Count, 1.0f);
    }
    return Flow::GoOn;
}

Flow Play_Area::endStethoscope() {
    showToolButton(Tool::BloodPressure);
    showToolButton(Tool::Stethoscope);
    // Lifted before the sixth number: the count starts again with the next press.
    unschedule(&Play_Area::Display_Hearbeat_Count);
    Heartbeat_Count = 0;
    moveTo(heartMonitor, 0.5f, kMonitorAway);
    moveTo(heart, 0.5f, kHeartAway);
    moveTo(heartRateLabel, 0.5f, kHeartRateAway);
    stethoscope->setPosition(kOffScreen);
    return Flow::GoOn;
}

// ----- blood pressure cuff -----

void Play_Area::Btn_BloodpressureAction() {
    pressToolButton(Tool::BloodPressure);
    markers[kMarkBloodPressure]->setVisible(true);
}

Flow Play_Area::dragBloodPressure() {
    hideNavigation();
    cuff->setPosition(Touch_Point);
    hideToolButton(Tool::BloodPressure);
    if (!overlaps(cuff, markers[kMarkBloodPressure])) return Flow::GoOn;
    // The cuff and its button are put back here, before the view opens, because this touch ends
    // with TouchDone instead of going on.
    markers[kMarkBloodPressure]->setVisible(false);
    cuff->setPosition(kOffScreen);
    showToolButton(Tool::BloodPressure);
    Blood_Pressure_View();
    return Flow::TouchDone;
}

Flow Play_Area::endBloodPressure() {
    cuff->setPosition(kOffScreen);
    showToolButton(Tool::BloodPressure);
    showToolButton(Tool::Stethoscope);
    return Flow::GoOn;
}

// ----- shock paddles -----

void Play_Area::Btn_ShockAction() {
    pressToolButton(Tool::Shock);
    markers[kMarkShock1]->setVisible(true);
    markers[kMarkShock2]->setVisible(true);
}

Flow Play_Area::dragShock() {
    hideNavigation();
    if (designX(Touch_Point.x) <= kShockLeftEdge) return Flow::GoOn;
    hideToolButton(Tool::Shock);
    fw::Sprite* first = markers[kMarkShock1];
    fw::Sprite* second = markers[kMarkShock2];
    // The spark travels with the paddles so that its flash appears on them. Once the shock is
    // given the markers are hidden, and both sprites are pinned to the fixed spot instead of the
    // finger.
    for (fw::Sprite* s : {shockPaddles, spark}) {
        if (first->isVisible())
            s->setPosition(Touch_Point);
        else
            placeAt(s, kPaddlesWithoutMarker);
    }
    // The single paddle sprite must cover both markers at the same moment; touching one after the
    // other isn't enough.
    if (!overlaps(shockPaddles, first) || !overlaps(shockPaddles, second) || !first->isVisible() ||
        !second->isVisible())
        return Flow::GoOn;
    Sound_Flags[Sound::ElectroShock] = true;
    Sound_Effect_Play_Action();
    first->setVisible(false);
    second->setVisible(false);
    swapImage(face, patientImage("Sad.png"));
    spark->stopAllActions();
    spark->runAction(fw::animate(sparkAnimation.get()));
    const float s = ds.buttonScale();
    // The parts are stretched together, to 1.1 times the button scale in width and 1.2 in height,
    // and back within 0.2 seconds. Stopping their actions first also ends the blink, which is why
    // endShock calls restoreBlink.
    for (fw::Sprite* part : {face, body, leftEye, rightEye, blinkOverlay}) {
        part->stopAllActions();
        part->runAction(fw::sequence({fw::scaleTo(0.1f, s * 1.1f, s * 1.2f), fw::scaleTo(0.1f, xScale, yScale)}));
    }
    tickMark(kNoteShock);
    return Flow::GoOn;
}

Flow Play_Area::endShock() {
    if (Tool_Flags[Tool::Shock]) {
        Sad_Expression();
        restoreBlink();
        // Lifted during the jolt: the face and the blink stop mid-jolt, so
        // they are put back to their size rather than left stretched.
        face->setScale(xScale, yScale);
        blinkOverlay->setScale(xScale, yScale);
    }
    showToolButton(Tool::Shock);
    shockPaddles->setPosition(kOffScreen);
    spark->setPosition(kOffScreen);
    return Flow::GoOn;
}

// ----- drip -----

void Play_Area::Btn_BottleAction() {
    pressToolButton(Tool::Drip);
    markers[kMarkDrip]->setVisible(true);
    // A needle left in place by an earlier drip is taken out first; otherwise it would still
    // overlap the marker and moveDripBandaid would take it as being in.
    dripNeedle->setPosition(kOffScreen);
    moveTo(plate, 0.1f, kPlateOut);
    moveTo(dripBandaid, 0.1f, kPlateOut);
    moveTo(dripBottle, 0.5f, kBottleIn);
    moveTo(dripTube, 0.5f, data_.dripTubeIn);
    dripBottle->runAction(fw::repeatForever(fw::animate(dripAnimation.get())));
}

Flow Play_Area::dragDrip() {
    hideNavigation();
    hideToolButton(Tool::Drip);
    dripNeedle->setPosition(Touch_Point);
    if (!overlaps(dripNeedle, markers[kMarkDrip])) return Flow::GoOn;
    // No flag is set here because the sound was armed when the touch began; Reset_Flag clears it
    // if the needle never arrives.
    Sound_Effect_Play_Action();
    Injection_Expression();
    markers[kMarkDrip]->setVisible(false);
    placeAt(dripNeedle, data_.dripInPlace);
    startPulse(dripBandaid, 1.3f, 0.3f);
    tickMark(kNoteDrip);
    return Flow::GoOn;
}

void Play_Area::moveDripBandaid() {
    hideNavigation();
    // The marker is hidden by now but keeps its place, so overlapping it serves as the test for a
    // needle that is in. Until then the band-aid can't be dragged.
    const bool needleIn = overlaps(dripNeedle, markers[kMarkDrip]);
    if (needleIn) dripBandaid->setPosition(Touch_Point);
    if (!needleIn || !overlaps(dripBandaid, dripNeedle)) return;
    Sound_Flags[Sound::ThankYou] = true;
    Sound_Effect_Play_Action();
    // Letting go here keeps later moves of the same finger from pulling the band-aid off the
    // needle again.
    Bottle_Bandaid_Grabbed = false;
    dripBandaid->stopAllActions();
    placeAt(dripBandaid, data_.dripInPlace);
    Normal_Expression();
}

Flow Play_Area::endDrip() {
    showToolButton(Tool::Drip);
    if (!overlaps(dripNeedle, markers[kMarkDrip])) {
        dripNeedle->setPosition(kOffScreen);
        moveTo(dripBottle, 0.5f, kBottleAway);
        moveTo(dripTube, 0.5f, data_.dripTubeWaiting);
    }
    if ((Tool_Flags[Tool::Drip] || Tool_Flags[Grab::Plate]) && !overlaps(dripBandaid, dripNeedle))
        moveTo(dripBandaid, 0.1f, kPlateOut);
    // A grab lasts one touch; left set, the next touch anywhere would drag the band-aid.
    Bottle_Bandaid_Grabbed = false;
    return Flow::GoOn;
}

// ----- thermometer -----

void Play_Area::Btn_FeverAction() {
    pressToolButton(Tool::Thermometer);
    markers[kMarkFever]->setVisible(true);
    // Cancels the delayed move off the screen that an earlier reading may have left running, which
    // would otherwise pull the thermometer out of the hand.
    handThermometer->stopAllActions();
    temperatureLabel->setString("00");
    moveFeverProps(true);
    thermometerRedLine->runAction(fw::progressTo(0.1f, 0.f));
}

Flow Play_Area::dragThermometer() {
    hideNavigation();
    hideToolButton(Tool::Thermometer);
    fw::Sprite* marker = markers[kMarkFever];
    if (marker->isVisible()) {
        handThermometer->setPosition(Touch_Point);
    } else {
        placeAt(handThermometer, data_.thermometerRest);
        Tool_Flags[Tool::Thermometer] = false;
    }
    if (!overlaps(handThermometer, marker) || !marker->isVisible()) return Flow::GoOn;
    Sound_Flags[Sound::Fever] = true;
    Sound_Effect_Play_Action();
    marker->setVisible(false);
    placeAt(handThermometer, data_.thermometerRest);

    // 50 to 53 from one draw, shown doubled: always even, 100 to 106.
    const std::uint32_t r = fw::Director::shared().random().next();
    // Integer division does the rounding: a last digit of 0 gives 10000 / 200 = 50, 5 gives 10400
    // / 200 = 52, and 9 gives 10720 / 200 = 53.6, cut to 53.
    const std::uint32_t t = (r % 10u * 80u + 10000u) / 200u;
    const float percent = static_cast<float>(t);
    // Not stopped first: a quick reading must not cut the red line's slide
    // onto the wall thermometer short.
    thermometerRedLine->runAction(fw::sequence(
        {fw::progressTo(1.f, percent + 5.f), fw::progressTo(0.5f, percent - 5.f), fw::progressTo(0.2f, percent)}));
    temperatureLabel->setString(std::to_string(2u * t));
    if (fw::ParticleSystem* p = fw::ParticleSystem::create("Blood_Pressure_Check.plist")) {
        p->setScale(0.f);
        p->setPosition(at(kFeverParticlesAt));
        p->setDuration(4.f);
        addChild(p, 100);
        // Scaled to 0 until then, the particles pop up just as the red line settles after 1.7
        // seconds, then shrink away over one second.
        p->runAction(fw::sequence({fw::delayTime(1.7f), fw::scaleTo(0.1f, xScale, yScale), fw::scaleTo(1.f, 0.f)}));
    }
    tickMark(kNoteFever);
    handThermometer->runAction(fw::sequence({fw::delayTime(2.f), fw::moveTo(0.1f, kOffScreen)}));
    feverMask->stopAllActions();
    feverMask->runAction(fw::fadeOut(1.f));
    return Flow::GoOn;
}

Flow Play_Area::endThermometer() {
    showToolButton(Tool::Thermometer);
    // The reading stays while the thermometer still rests on its marker.
    if (overlaps(handThermometer, markers[kMarkFever])) return Flow::GoOn;
    handThermometer->setPosition(kOffScreen);
    moveFeverProps(false);
    return Flow::GoOn;
}

// The fever bag, the stand and the wall thermometer with its reading come in
// together, and the note button steps aside for them.
void Play_Area::moveFeverProps(bool in) {
    // Each row holds the node, its place while the thermometer is in use and its place otherwise.
    // The note button's pair runs the other way: it leaves when the rest come in.
    const std::array<std::tuple<fw::Node*, fw::Vec2, fw::Vec2>, 6> props = {{
        {feverBag, kFeverBagIn, kFeverBagAway},
        {thermometerStand, kStandIn, kStandAway},
        {wallThermometer, kWallThermometerIn, kWallThermometerAway},
        {thermometerRedLine, kRedLineIn, kRedLineAway},
        {temperatureLabel, kTemperatureIn, kTemperatureAway},
        {noteMenu, kNoteButtonAside, kNoteButtonHome},
    }};
    for (const auto& [node, inAt, awayAt] : props) moveTo(node, 0.5f, in ? inAt : awayAt);
}

// ----- injection -----

void Play_Area::Btn_InjectionAction() {
    pressToolButton(Tool::Injection);
    markers[kMarkInjection]->setVisible(true);
    // An earlier injection leaves the dotted syringe and perhaps another sticker behind, so both
    // pictures are put back.
    swapImage(syringe, "Injection_Serine.png");
    swapImage(injectionSticker, "Injection_Imoji1.png");
}

Flow Play_Area::dragInjection() {
    hideNavigation();
    hideToolButton(Tool::Injection);
    // Tested before the sprites are moved, so it sees where the previous move left the syringe:
    // the picker opens on the first move after it has reached the marker.
    if (overlaps(syringe, markers[kMarkInjection])) {
        markers[kMarkInjection]->setVisible(false);
        // The picker takes the room's touches: this touch ends there.
        InjectionColorDisplay();
        return Flow::TouchDone;
    }
    for (fw::Sprite* s : {syringeColour, syringeDot, syringe, injectionSticker}) s->setPosition(Touch_Point);
    // The picker's closing step starts from the same gap, 400 against 435, so the two belong
    // together when either is changed.
    syringePlunger->setPosition(offset({0, -kPlungerBelowFinger}));
    return Flow::GoOn;
}

Flow Play_Area::endInjection() {
    showToolButton(Tool::Injection);
    // A syringe on its marker is left lying there for the picker, whose closing plays the
    // injection and then clears the sprites away.
    if (overlaps(syringe, markers[kMarkInjection])) return Flow::GoOn;
    for (fw::Sprite* s : {syringeColour, syringeDot, syringePlunger, syringe, injectionSticker})
        s->setPosition(kOffScreen);
    return Flow::GoOn;
}

// ----- medicine -----

void Play_Area::Btn_MedicineAction() {
    pressToolButton(Tool::Medicine);
    // Has to come before the stage changes below, since it shows the marker only while no stage
    // has been chosen.
    if (Medicine_Stage == 0) markers[kMarkMedicine]->setVisible(true);
    const auto& given = Medicine_Given;
    // The stage follows the doses given, not the presses: pressing again without giving a dose
    // keeps the stage. After the first dose it becomes 2, after the second 3.
    if (!given[0] && Medicine_Stage == 0)
        Medicine_Stage = 1;
    else if (given[0] && !given[1])
        Medicine_Stage = 2;
    else if (given[0] && given[1] && !given[2])
        Medicine_Stage = 3;
    Sad_Expression();
}

Flow Play_Area::dragMedicine() {
    hideNavigation();
    if (Medicine_Stage < 1 || Medicine_Stage > 3) return Flow::GoOn;
    const int n = Medicine_Stage - 1;
    fw::Sprite* dose = medicineDoses[n];
    fw::Sprite* marker = markers[kMarkMedicine];
    // A dose already given must not follow the finger again; the next one needs another press of
    // the button, which moves the stage on.
    if (Medicine_Given[n]) return Flow::GoOn;
    dose->setPosition(Touch_Point);
    if (!overlaps(dose, marker)) return Flow::GoOn;
    Sound_Flags[Sound::Medicine] = true;
    Sound_Effect_Play_Action();
    DropMedicine_Expression();
    marker->setVisible(false);
    dose->setPosition(marker->getPosition());
    dose->runAction(fw::sequence({fw::scaleTo(0.5f, xScale * 0.5f, yScale * 0.5f), fw::fadeOut(1.f)}));
    Medicine_Given[n] = true;
    if (n == 2) {
        tickMark(kNoteMedicine);
        // The wait outlasts the dose's 1.5 seconds of shrinking and fading, so the happy face
        // comes only after the dose is gone.
        scheduleOnce(&Play_Area::Happy_Expression, 1.7f);
    }
    return Flow::GoOn;
}

Flow Play_Area::endMedicine() {
    // Given doses lie faded on the marker; the one still in the hand goes away.
    for (fw::Sprite* dose : medicineDoses) {
        // Doses are given in order, so after the first one this skips it and parks the second.
        if (overlaps(dose, markers[kMarkMedicine])) continue;
        dose->setPosition(kOffScreen);
        return Flow::GoOn;
    }
    return Flow::GoOn;
}
