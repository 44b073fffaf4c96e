/*
 * Sets up the examination room's tools, ailments and target markers, then tracks how far the
 * ailments have healed. Create_All_Notification has to run before Injury_All_Section_Create,
 * because the latter ends in Problem_All_Injury, which moves two of the markers onto the
 * fractures. Healing progress shows in the sprites themselves: Injury_Remover_Counter lowers
 * opacities step by step and reads them back to decide which note marks are earned. tickMark swaps
 * a mark's picture once and, when the last one is ticked, schedules the celebration.
 */
#include <algorithm>
#include <string>

#include "exam/Play_Area.h"
#include "exam/Play_Area_Shared.h"
#include "fw/log.h"
#include "fw/texture.h"

namespace {
constexpr const char* kReadingFont = "BEBAS";
// Doubles as the record of what is ticked: tickMark compares a mark's texture file with this name,
// so no separate flag is kept.
constexpr const char* kTickImage = "Patient_Desies_Mark.png";
}  // namespace

void Play_Area::Create_All_Notification() {
    // The pulse runs between full size and 70 percent of the mean scale: with xScale 1.0 and
    // yScale 0.8 the small end is 0.63.
    const float small = (xScale + yScale) * 0.7f / 2.f;
    for (int i = 0; i < kMarkerCount; ++i) {
        markers[i] = ds.place(this, fw::Sprite::create("Notification.png"), data_.markers[i].x, data_.markers[i].y, 0);
        markers[i]->setVisible(false);
        markers[i]->runAction(
            fw::repeatForever(fw::sequence({fw::scaleTo(0.2f, xScale, yScale), fw::scaleTo(0.2f, small)})));
    }
}

void Play_Area::Injury_All_Section_Create() {
    auto at = [&](fw::Sprite* s, float x, float y) {
        s->setPosition(ds.at(x, y));
        return s;
    };
    // Instruments
    cuff = parkedSprite("Btn_Bloodpressure.png", 50);
    stethoscope = parkedSprite("Stethoscope_Move.png", 50, {0.85f, 0.9f});
    heartMonitor = at(parkedSprite("Heart_Beat_Tv.png", 15), 1000, 285);
    heart = at(parkedSprite("Heart_Beat1.png", 15), 1000, 300);
    heartAnimation = fw::Animation::create({"Heart_Beat1.png", "Heart_Beat2.png", "Heart_Beat1.png"}, 0.1f);
    heartBeat = fw::repeatForever(fw::sequence({fw::animate(heartAnimation.get()), fw::delayTime(0.5f)}));
    heartRateLabel = fw::Label::create("00", kReadingFont, 70);
    heartRateLabel->setColor(fw::kWhite);
    ds.place(this, heartRateLabel, 1000, 300, 15);
    shockPaddles = parkedSprite("Shock_Move.png", 50, {0.15f, 0.9f});
    spark = parkedSprite("Shock_Electric_Light1.png", 50, {0.15f, 0.9f});
    sparkAnimation =
        fw::Animation::create({"Shock_Electric_Light0.png", "Shock_Electric_Light1.png", "Shock_Electric_Light0.png",
                               "Shock_Electric_Light0.png", "Shock_Electric_Light1.png", "Shock_Electric_Light0.png"},
                              0.1f);
    dripBottle = at(parkedSprite("Glucose_Bottle0.png", 15), -150, 555);
    std::vector<std::string> drip;
    for (int i = 0; i <= 5; ++i) drip.push_back("Glucose_Bottle" + std::to_string(i) + ".png");
    drip.push_back("Glucose_Bottle0.png");
    dripAnimation = fw::Animation::create(drip, 0.1f);
    dripTube = at(parkedSprite(data_.dripTubeImage, 15), data_.dripTubeWaiting.x, data_.dripTubeWaiting.y);
    dripNeedle = parkedSprite("Glucose_Bottle_Needle.png", 50);
    dripBandaid = parkedSprite("Glucose_Bottle_Bandaid.png", 50);
    feverBag = at(parkedSprite("Fever_Bag.png", 5), 384, 1300);
    thermometerStand = at(parkedSprite("Fever_Stand.png", 5), 1000, 595);
    thermometerStand->setFlipX(true);
    wallThermometer = at(parkedSprite("Fever_Tharmmeter.png", 5), 1000, 595);
    thermometerRedLine = fw::ProgressTimer::create(fw::Sprite::create("Fever_Redline.png"));
    thermometerRedLine->setType(fw::ProgressTimer::Type::Bar);
    thermometerRedLine->setMidpoint({0, 0});
    // The bar fills along its own x axis only; the quarter turn below makes that run vertically on
    // screen.
    thermometerRedLine->setBarChangeRate({1, 0});
    thermometerRedLine->setPercentage(0);
    thermometerRedLine->setRotation(90);
    ds.place(this, thermometerRedLine, 1000, 585, 5);
    temperatureLabel = fw::Label::create("00", kReadingFont, 35);
    temperatureLabel->setColor(fw::kBlack);
    ds.place(this, temperatureLabel, 1000, 725, 5);
    handThermometer = parkedSprite("Fever_Tharmmeter_Move.png", 50);
    syringePlunger = parkedSprite("Injection_Push.png", 50);
    syringeColour = parkedSprite("Injection_Color_Change.png", 50);
    syringeDot = parkedSprite("Injection_Dot.png", 50);
    syringe = parkedSprite("Injection_Serine.png", 50);
    injectionSticker = parkedSprite("Injection_Imoji1.png", 50);
    for (int i = 0; i < 3; ++i) medicineDoses[i] = parkedSprite("Medicine" + std::to_string(i + 1) + ".png", 50);

    // Skin tools
    tweezers = parkedSprite("Plucker_Craker_Remover1.png", 50, {0.5f, 1.f});
    tweezersGrabPoint = parkedSprite("Craker1.png", 0);
    tweezersGrabPoint->setVisible(false);
    cleanCotton = parkedSprite("Cotten_Injury_Remover_Plain.png", 50);
    cleanCotton->setOpacity(255);
    bloodyCotton = parkedSprite("Cotten_Injury_Remover_Blood.png", 50);
    bloodyCotton->setOpacity(0);
    eyeDropper = parkedSprite("Eye_Drop1.png", 50, {1.f, 1.f});
    eyeDropAnimation = fw::Animation::create({"Eye_Drop1.png", "Eye_Drop2.png", "Eye_Drop3.png", "Eye_Drop4.png",
                                              "Eye_Drop3.png", "Eye_Drop4.png", "Eye_Drop3.png", "Eye_Drop4.png"},
                                             0.1f);
    dropperTip = parkedSprite("Eye_Drop_Intersect.png", 0);
    dropperTip->setVisible(false);
    laser = parkedSprite("Btn_Eye_Operation_Laser.png", 50);
    // A beam that can't be created is skipped, leaving laserBeam unset here. The reference is weak
    // because addChild hands the node to the room, which keeps it alive.
    if (fw::ParticleSystem* beam = fw::ParticleSystem::create("Laser_Particals.plist")) {
        beam->setScale(xScale, yScale);
        beam->setRotation(10.f);
        beam->setVisible(false);
        beam->setPosition(kOffScreen);
        addChild(beam, 50);
        laserBeam = fw::WeakRef<fw::ParticleSystem>(beam);
    }
    laserTip = parkedSprite("Laser_Particals_Intersect.png", 0);
    laserTip->setVisible(false);
    // Cast pictures follow the patient numbered bodyNumber, not the room's own pictures entry that
    // feverMask uses below, so two patients can share one set of casts.
    const std::string castOwner = patientData(data_.bodyNumber).pictures;
    movingCast = parkedSprite("Plaster_Move.png", 25);
    armCast = parkedSprite(castOwner + "_Hand_Plaster.png", 25);
    armCastSticker = parkedSprite("Plaster_Imoji1.png", 25);
    legCast = parkedSprite(castOwner + "_Leg_Plaster.png", 25);
    legCastSticker = parkedSprite("Plaster_Imoji1.png", 25);

    // Ailments
    for (int i = 0; i < 6; ++i) {
        wounds[i] = parkedSprite("Blood" + std::to_string(i % 3 + 1) + ".png", 0);
        wounds[i]->setOpacity(255);
    }
    for (int i = 0; i < 8; ++i) splinters[i] = parkedSprite("Craker" + std::to_string(i % 4 + 1) + ".png", 1);
    for (int i = 0; i < 2; ++i) fractures[i] = parkedSprite("Plaster_Problem.png", 0);
    fractures[1]->setRotation(60.f);
    for (int i = 0; i < 8; ++i) eyeSpots[i] = parkedSprite("Eye_Problem" + std::to_string(i % 2 + 1) + ".png", 0);
    feverMask = ds.place(this, fw::Sprite::create(std::string("Fever_Facemask_") + data_.pictures + ".png"),
                         data_.face.x, data_.face.y, 0);
    // Has to come last, since it positions the fractures, wounds, splinters and eye spots made
    // just above.
    Problem_All_Injury();
}

void Play_Area::Problem_All_Injury() {
    // One of three layouts, 0 to 2, is drawn on each call. Fractures, wounds and splinters depend
    // on it; the eye spots come straight from the patient's data and stay the same in all three.
    layout_ = static_cast<int>(fw::Director::shared().random().next() % 3);
    fw::log("Case : %d", layout_);
    const InjuryLayout& l = data_.layouts[layout_];
    for (int i = 0; i < 2; ++i) {
        fractures[i]->setPosition(ds.at(l.fractures[i].x, l.fractures[i].y));
        Fracture_Side[i] = l.fractureSides[i];
    }
    for (int i = 0; i < 6; ++i) wounds[i]->setPosition(ds.at(l.wounds[i].x, l.wounds[i].y));
    for (int i = 0; i < 8; ++i) splinters[i]->setPosition(ds.at(l.splinters[i].x, l.splinters[i].y));
    for (int i = 0; i < 8; ++i) eyeSpots[i]->setPosition(ds.at(data_.eyeSpots[i].x, data_.eyeSpots[i].y));
    // The plaster markers must sit on the fractures of the chosen layout, so the positions given
    // in Create_All_Notification are replaced here.
    markers[kMarkPlaster1]->setPosition(fractures[0]->getPosition());
    markers[kMarkPlaster2]->setPosition(fractures[1]->getPosition());
}

void Play_Area::Reset_Flag() {
    // Tool_Flags is indexed by Tool and by Grab values alike, so this drops a grab as well as the
    // chosen tool.
    Tool_Flags.fill(false);
    // A sound its touch armed but never played (a drip whose needle never
    // went in, a cotton that touched no wound) would otherwise go off with
    // the next touch's sound: an "Ouch" for a band-aid's colour.
    Sound_Flags.fill(false);
    for (fw::Sprite* m : markers) m->setVisible(false);
}

void Play_Area::startPulse(fw::Node* n, float factor, float step) {
    // Without this, a second call would stack another endless pulse on the first. It also cuts
    // short any move or fade still running on the node.
    n->stopAllActions();
    n->runAction(fw::repeatForever(
        fw::sequence({fw::scaleTo(step, xScale, yScale), fw::scaleTo(step, (xScale + yScale) / 2.f * factor)})));
}

void Play_Area::tickMark(int mark) {
    if (mark < 0 || mark >= kNoteMarkCount) {
        fw::log("no note mark %d", mark);
        return;
    }
    fw::Sprite* s = noteMarks[mark];
    // Lets the same mark be ticked repeatedly without effect, which Injury_Remover_Counter relies
    // on: it calls again on each pass while its conditions hold.
    if (s->getTextureFile() == kTickImage) return;
    if (fw::Texture* t = fw::TextureCache::shared().addImage(kTickImage)) s->setDisplayFrame(t, kTickImage);
    if (wellCelebrated ||
        !std::all_of(noteMarks.begin(), noteMarks.end(), [](fw::Sprite* m) { return m->getTextureFile() == kTickImage; }))
        return;
    // The last mark: the patient is well. The reward waits for the finger to
    // lift (the end of a touch silences every sound) and, under the blood
    // pressure check, for the room to show again (its timers sleep there).
    wellCelebrated = true;
    schedule(&Play_Area::celebrateWhenIdle, 0.1f);
}

void Play_Area::Injury_Remover_Counter() {
    const int newest = std::max(Bandaid_Next_Tag, Bandaid_Current_Tag);
    for (int w = 0; w < 6; ++w) {
        // Band-aids are found by tag, newest first. Each one lying on a wound adds its own tick,
        // so two on the same wound heal it twice as fast.
        for (int tag = newest; tag >= kBandaidFirstTag; --tag) {
            fw::Node* bandaid = getChildByTag(tag);
            if (!overlaps(bandaid, wounds[w])) continue;
            // The counter is raised before it is used: ticks 1 to 7 set opacity 150, 125 and so on
            // down to 0, and from tick 8 the band-aid pulses over the healed wound.
            if (++Wound_Counter[w] > kWoundHealTicks) {
                wounds[w]->setOpacity(0);
                startPulse(bandaid, 1.3f, 0.3f);
            }
            const int c = Wound_Counter[w];
            if (c >= 1 && c <= kWoundHealTicks)
                wounds[w]->setOpacity(static_cast<std::uint8_t>(kWoundOpacityByTick[c - 1]));
        }
    }

    const std::array<fw::Sprite*, 2> casts = {armCast, legCast};
    const std::array<fw::Sprite*, 2> stickers = {armCastSticker, legCastSticker};
    for (int f = 0; f < 2; ++f) {
        // Casts and fractures are paired by index: only the arm cast heals fracture 0 and only the
        // leg cast fracture 1. Nothing here resets the count when a cast leaves.
        if (!overlaps(fractures[f], casts[f])) continue;
        // n is the count before this tick: 0 to 8 pick opacities 225 down to 25, 9 clears the
        // fracture and starts the pulse, and later ticks change nothing, so the pulse starts once.
        const int n = Cast_Counter[f]++;
        if (n < static_cast<int>(kFractureOpacityByTick.size())) {
            fractures[f]->setOpacity(static_cast<std::uint8_t>(kFractureOpacityByTick[n]));
        } else if (n == kCastHealTicks - 1) {
            fractures[f]->setOpacity(0);
            startPulse(casts[f], 1.1f, 0.3f);
            startPulse(stickers[f], 1.1f, 0.3f);
        }
    }

    if (fractures[0]->getOpacity() == 0 && fractures[1]->getOpacity() == 0) tickMark(kNoteFractures);
    if (std::all_of(wounds.begin(), wounds.end(), [](fw::Sprite* s) { return s->getOpacity() == 0; }))
        tickMark(kNoteHealedWounds);
    // Spots need not reach 0 one by one: once all eight are at 50 or less, what is left of them is
    // wiped together.
    if (std::all_of(eyeSpots.begin(), eyeSpots.end(),
                    [](fw::Sprite* s) { return s->getOpacity() <= kEyeSpotBurntOpacity; })) {
        for (fw::Sprite* s : eyeSpots) s->setOpacity(0);
        tickMark(kNoteEyes);
    }
    if (std::all_of(Splinter_Removed.begin(), Splinter_Removed.end(), [](bool b) { return b; }))
        tickMark(kNoteSplinters);
}
