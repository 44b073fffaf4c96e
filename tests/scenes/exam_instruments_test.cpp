/*
 * Drives the examination room's instruments by touches and time, and checks them through the
 * room's nodes, the sounds played and the running scene. A typical test opens a patient's room,
 * presses a tray button, which leaves the finger down, drags onto a marker and lifts. The fixture
 * remembers the finger's place between these calls, so their order matters. Many checks stand
 * between the drag and the lift, because some effects come at contact and others only when the
 * touch ends. Opening a room refills the handles to its nodes, so a position read from one room
 * must not be carried into the next.
 */
#include <algorithm>
#include <set>

#include "exam_fixture.h"
#include "shell/MenuPanel.h"

using namespace fw;

namespace {
class ExamInstrumentsTest : public ExamFixture {
protected:
    // Reads the marker's place from the live node, so it needs a room that has been opened; before
    // that the handle is null.
    Vec2 marker(int m) const { return parts.markers[m]->getPosition(); }
    // Both menus have to be at their places. One that is still away, or partly slid in, counts as
    // navigation not shown.
    bool navigationShown() const {
        return near(parts.levelMenu->getPosition(), {90, 800}) && near(parts.nextRoomMenu->getPosition(), {90, 700});
    }
};
}  // namespace

TEST_F(ExamInstrumentsTest, TheStethoscopeCountsSixNumbersOnTheChestOnly) {
    open(1);
    press(Tool::Stethoscope);
    seconds(0.6);
    EXPECT_TRUE(near(parts.heartMonitor->getPosition(), {620, 285}));
    EXPECT_EQ(parts.heart->numberOfRunningActions(), 1u);  // the kept beat
    // A single step sends one move straight to the target. With the default six, the finger would
    // first pass lower points on the way from the button at (90, 93), such as (125, 194), where
    // the stethoscope could already start to follow.
    dragTo({300, 700}, 1);                                 // too high: nothing follows
    EXPECT_TRUE(parked(parts.stethoscope));
    EXPECT_FALSE(parked(parts.toolPanels[Tool::Stethoscope]));
    dragTo({150, 535}, 1);  // the chest's top is out of reach too
    EXPECT_TRUE(parked(parts.stethoscope));
    // One unit decides it: at x 150 a touch at y 535 is refused and one at 534 brings the
    // stethoscope to the finger, and its button leaves the tray on the same move.
    dragTo({150, 534}, 1);
    EXPECT_TRUE(near(parts.stethoscope->getPosition(), {150, 534}));
    EXPECT_TRUE(parked(parts.toolPanels[Tool::Stethoscope]));
    // The finger ends 20 to the right of the marker's point and 10 above it, so contact has to
    // count without an exact hit.
    dragTo({marker(kMarkHeartbeat).x + 20, marker(kMarkHeartbeat).y + 10}, 3);
    EXPECT_FALSE(parts.markers[kMarkHeartbeat]->isVisible());
    EXPECT_NE(parts.heartRateLabel->getString(), "00");  // the first number, at the contact
    bool looping = false;
    // Searches the whole sound log, since a later sound would hide the heartbeat from a look at
    // the last entry alone. The file and the loop flag must match on the same entry.
    for (const auto& e : director().audio().events()) looping |= e.file == "HeartBeat.mp3" && e.loop;
    EXPECT_TRUE(looping);
    std::set<std::string> shown;
    // Reads the label once a second. Six readings within the five values 70 to 74 must repeat at
    // least one, so the set is checked for its range and not for its size.
    for (int s = 0; s < 6; ++s) {
        shown.insert(parts.heartRateLabel->getString());
        move(finger);
        EXPECT_TRUE(near(parts.stethoscope->getPosition(), {440, 525}));  // pinned on the chest
        seconds(1);
    }
    // Compared as text, which for two digits gives the order of the numbers: 69 sorts before 70,
    // and 75 after 74.
    for (const auto& t : shown) EXPECT_TRUE(t >= "70" && t <= "74") << t;
    EXPECT_TRUE(ticked(kNoteHeartbeat));
    EXPECT_NE(particlesFrom("Heart_Beat_Check_Particals.plist"), nullptr);
    lift();
    seconds(0.6);
    EXPECT_TRUE(near(parts.heartMonitor->getPosition(), {1000, 285}));
    EXPECT_TRUE(parked(parts.stethoscope));
}

TEST_F(ExamInstrumentsTest, LiftingTheStethoscopeEarlyLeavesTheMarkUnticked) {
    open(3);
    press(Tool::Stethoscope);
    dragTo({marker(kMarkHeartbeat).x + 20, marker(kMarkHeartbeat).y + 10});
    // Short of the six seconds that the full count is given in the test above, so the lift falls
    // in the middle of it.
    seconds(3.5);
    lift();
    EXPECT_FALSE(room->isScheduled(&Play_Area::Display_Hearbeat_Count));
    // With the 3.5 seconds before the lift this makes 8.5, so a count that had survived the lift
    // would have ticked the mark by now.
    seconds(5);
    EXPECT_FALSE(ticked(kNoteHeartbeat));
    EXPECT_FALSE(room->isScheduled(&Play_Area::Display_Hearbeat_Count));
    // Going to the background mid-count and leaving: no count runs on into the next scene.
    press(Tool::Stethoscope);
    dragTo({marker(kMarkHeartbeat).x + 20, marker(kMarkHeartbeat).y + 10});
    app_.applicationDidEnterBackground();
    seconds(1);
    app_.applicationWillEnterForeground();
    room->keyBackClicked();
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
    // Longer than a whole six-second count, so a callback left over from the room would fire here.
    // Only the running layer is asked about after the back key, as the room and its parts belong
    // to the scene that was left.
    seconds(7);
    lift();
}

TEST_F(ExamInstrumentsTest, TheCuffOpensTheBloodPressureCheckOnceAndTheRoomComesBack) {
    open(2);
    // Kept so that the return can be checked by identity: popping must bring back this very scene,
    // not a newly built room.
    fw::Scene* roomScene = running();
    press(Tool::BloodPressure);
    EXPECT_TRUE(parts.markers[kMarkBloodPressure]->isVisible());
    dragTo(marker(kMarkBloodPressure));
    move(finger);  // a further move changes nothing: the room's touches are off
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Blood_Pressure");
    EXPECT_TRUE(ticked(kNoteBloodPressure));
    EXPECT_TRUE(parked(parts.cuff));
    EXPECT_FALSE(room->isTouchEnabled());
    EXPECT_FALSE(navigationShown());
    lift();

    // The test sets this global and pops the scene itself instead of playing the check through, so
    // only the room's side of the return is exercised.
    TouchCheck = 1;
    director().popScene();
    seconds(1.05);
    EXPECT_EQ(running(), roomScene);
    EXPECT_TRUE(room->isTouchEnabled());
    for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isTouchEnabled());
    EXPECT_FALSE(navigationShown());  // until a touch ends in the room
    tap({400, 950});
    EXPECT_TRUE(navigationShown());
}

TEST_F(ExamInstrumentsTest, ThePaddlesShockOnlyWithBothMarkersCovered) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient);
        // Copied before any drag, because every target below is worked out from these two points.
        const Vec2 a = marker(kMarkShock1), b = marker(kMarkShock2);
        press(Tool::Shock);
        dragTo({200, 600}, 1);  // the left strip: nothing follows
        EXPECT_TRUE(parked(parts.shockPaddles));
        dragTo({230, 900}, 1);  // its edge included
        EXPECT_TRUE(parked(parts.shockPaddles));
        // The strip ends at x 230 with its edge included: 230 still leaves the paddles parked, and
        // 231 brings them to the finger.
        dragTo({231, 900}, 1);
        EXPECT_TRUE(near(parts.shockPaddles->getPosition(), {231, 900}));
        dragTo({b.x + 60, a.y + 70}, 1);  // over the second marker only
        EXPECT_FALSE(ticked(kNoteShock));
        EXPECT_TRUE(parts.markers[kMarkShock1]->isVisible());
        // Halfway between the markers, less 80, and 70 above the first: from here the paddles
        // reach both. The earlier stop, 60 to the right of the second marker, reached only that
        // one and gave no shock.
        dragTo({(a.x + b.x) / 2 - 80, a.y + 70}, 2);
        EXPECT_TRUE(ticked(kNoteShock));
        EXPECT_FALSE(parts.markers[kMarkShock1]->isVisible());
        EXPECT_EQ(parts.face->getTextureFile(), "Monster" + std::to_string(patient) + "_Sad.png");
        EXPECT_EQ(soundsPlayed().back(), "Electro_Shock.mp3");
        frames(3);
        EXPECT_GT(parts.body->getScaleY(), 1.05f);  // the jolt
        seconds(0.3);
        EXPECT_NEAR(parts.body->getScaleY(), 1.f, 0.001f);
        // After the shock the paddles no longer follow. A finger at (500, 600) finds them at (395,
        // 510), the same place for all four patients.
        dragTo({500, 600}, 1);
        EXPECT_TRUE(near(parts.shockPaddles->getPosition(), {395, 510}));
        lift();
        EXPECT_TRUE(parked(parts.shockPaddles));
        EXPECT_EQ(parts.blinkOverlay->numberOfRunningActions(), 1u);  // blinking again

        // Lifted mid-jolt: nothing stays stretched.
        press(Tool::Shock);
        dragTo({(a.x + b.x) / 2 - 80, a.y + 70}, 2);
        // Three frames in, the first shock had the body stretched beyond 1.05, so this lift surely
        // lands inside the jolt.
        frames(3);
        lift();
        seconds(0.3);
        for (const Sprite* part : {parts.face, parts.blinkOverlay, parts.body}) {
            EXPECT_NEAR(part->getScaleX(), 1.f, 0.001f);
            EXPECT_NEAR(part->getScaleY(), 1.f, 0.001f);
        }
    }
}

TEST_F(ExamInstrumentsTest, TheDripRunsOnlyIfTheTouchEndsOnItsMarker) {
    for (int patient : {1, 4}) {
        SCOPED_TRACE(patient);
        open(patient);
        const PatientData& d = patientData(patient);
        EXPECT_TRUE(near(parts.dripTube->getPosition(), d.dripTubeWaiting));
        // Six moves end 150 to the right of the marker, so the touch is lifted without the needle
        // in place.
        use(Tool::Drip, {marker(kMarkDrip).x + 150, marker(kMarkDrip).y});
        seconds(0.6);
        EXPECT_TRUE(parked(parts.dripNeedle));  // not on the marker: the drip leaves
        EXPECT_TRUE(near(parts.dripTube->getPosition(), d.dripTubeWaiting));
        EXPECT_TRUE(near(parts.dripBandaid->getPosition(), {675, 285}));  // waiting on the plate
        // The drip band-aid cannot go on before the needle is in.
        touchAt({675, 285});
        dragTo(d.dripInPlace);
        EXPECT_TRUE(near(parts.dripBandaid->getPosition(), {675, 285}));
        lift();

        // The count is taken first and compared by difference, so that cries logged earlier do not
        // matter.
        const int ouches = played("Ouch.mp3");
        press(Tool::Drip);
        dragTo({marker(kMarkDrip).x + 100, marker(kMarkDrip).y});
        // Contact comes while the finger is still down: the tick, the cry and the needle's place
        // are checked before the lift, the tube's and bottle's final places only after it.
        dragTo(marker(kMarkDrip), 2);
        EXPECT_TRUE(ticked(kNoteDrip));
        EXPECT_TRUE(near(parts.dripNeedle->getPosition(), d.dripInPlace));
        EXPECT_EQ(played("Ouch.mp3"), ouches + 1);
        lift();
        seconds(0.6);
        EXPECT_TRUE(near(parts.dripTube->getPosition(), d.dripTubeIn));
        EXPECT_TRUE(near(parts.dripBottle->getPosition(), {65, 555}));

        touchAt({675, 285});
        dragTo(d.dripInPlace);
        EXPECT_EQ(soundsPlayed().back(), "Thank_You.mp3");
        EXPECT_TRUE(near(parts.dripBandaid->getPosition(), d.dripInPlace));
        dragTo({400, 700}, 2);  // placed, it is let go: the finger no longer carries it
        EXPECT_TRUE(near(parts.dripBandaid->getPosition(), d.dripInPlace));
        lift();
        frames(2);
        EXPECT_EQ(parts.face->getTextureFile(), "Monster" + std::to_string(patient) + "_Normal.png");
        touchAt({400, 900});  // later touches leave it on the needle
        dragTo({450, 950});
        lift();
        EXPECT_TRUE(near(parts.dripBandaid->getPosition(), d.dripInPlace));
    }
}

TEST_F(ExamInstrumentsTest, TheThermometerReadsAnEvenFeverThatStaysTwoSeconds) {
    std::set<std::string> readings;
    // Twelve seeds give each of the four patients three rooms: seed 1 opens patient 2, seed 4
    // patient 1, seed 5 patient 2 again.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const int patient = static_cast<int>(seed % 4) + 1;
        SCOPED_TRACE(patient);
        open(patient, seed);
        press(Tool::Thermometer);
        dragTo(marker(kMarkFever));
        const std::string t = parts.temperatureLabel->getString();
        readings.insert(t);
        EXPECT_TRUE(t == "100" || t == "102" || t == "104" || t == "106") << t;
        EXPECT_TRUE(ticked(kNoteFever));
        EXPECT_TRUE(near(parts.handThermometer->getPosition(), patientData(patient).thermometerRest));
        dragTo({300, 300}, 2);  // pinned for the rest of the touch
        EXPECT_TRUE(near(parts.handThermometer->getPosition(), patientData(patient).thermometerRest));
        ParticleSystem* sparkle = particlesFrom("Blood_Pressure_Check.plist");
        ASSERT_NE(sparkle, nullptr);
        EXPECT_TRUE(near(sparkle->getPosition(), {660, 585}));
        EXPECT_EQ(sparkle->getZOrder(), 100);
        EXPECT_EQ(sparkle->getScaleX(), 0.f);
        lift();
        // The red line overshoots by 5, falls 5 below, then settles on the reading.
        float peak = 0, trough = 200;
        // The line stands at half the reading. For 104 it settles at 52, so the highest point of
        // the first 66 frames should be 57 and the lowest of the remaining 42 should be 47.
        for (int f = 0; f < 108; ++f) {
            frames(1);
            const float now = parts.thermometerRedLine->getPercentage();
            if (f < 66) peak = std::max(peak, now);
            else trough = std::min(trough, now);
        }
        EXPECT_NEAR(peak, std::stof(t) / 2 + 5, 0.01f);
        EXPECT_NEAR(trough, std::stof(t) / 2 - 5, 0.5f);
        EXPECT_NEAR(parts.thermometerRedLine->getPercentage(), std::stof(t) / 2, 0.01f);
        // Read at once after the press: the red line still finished its slide in.
        EXPECT_TRUE(near(parts.thermometerRedLine->getPosition(), {655, 585}));
        EXPECT_EQ(parts.feverMask->getOpacity(), 0);
        EXPECT_TRUE(near(parts.noteMenu->getPosition(), {1000, 685}));  // out of the reading's way
        tap({400, 950});                                                // under two seconds: the reading stays
        seconds(0.6);
        EXPECT_TRUE(near(parts.wallThermometer->getPosition(), {655, 595}));
        // The first tap came too early to send the reading away, and it is still in place 0.6
        // seconds later. This second tap, past the two seconds, is what starts the slide out.
        tap({400, 950});
        seconds(0.6);
        EXPECT_TRUE(near(parts.wallThermometer->getPosition(), {1000, 595}));
        EXPECT_TRUE(near(parts.noteMenu->getPosition(), {685, 685}));
    }
    // A thermometer stuck on one valid reading would pass every check in the loop; this one
    // catches it.
    EXPECT_GT(readings.size(), 1u);
}

TEST_F(ExamInstrumentsTest, TheSyringeOpensItsPickerMidDragAndClosingGivesTheInjection) {
    for (int patient : {1, 4}) {
        for (bool choose : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "patient " << patient << (choose ? " choosing" : " closing"));
            open(patient);
            const float x = patientData(patient).injectionFinishX;
            press(Tool::Injection);
            dragTo({300, 300}, 2);
            EXPECT_TRUE(near(parts.syringe->getPosition(), {300, 300}));
            // The plunger rides 35 below the syringe: 300 gives 265 here, and 435 gives 400 at the
            // injection. The push later raises it by 25, to 425, while the syringe's own place is
            // fixed.
            EXPECT_TRUE(near(parts.syringePlunger->getPosition(), {300, 265}));
            dragTo(marker(kMarkInjection), 4);
            move(finger);
            EXPECT_TRUE(parts.injectionPicker.backgroundPanel->getPosition() != kOffScreen);
            EXPECT_FALSE(room->isTouchEnabled());
            EXPECT_TRUE(near(parts.injectionPicker.thumbPanels[6]->getPosition(), {240, 500}));
            lift();  // the room never hears this
            seconds(0.25);
            if (choose) {
                // Index 6 is the seventh thumb, which is why the sticker's picture ends in 7. The
                // same colour must reach both the liquid and the plunger.
                tap(parts.injectionPicker.thumbPanels[6]->getPosition());
                EXPECT_EQ(parts.syringeColour->getColor(), (Color3B{240, 55, 176}));
                EXPECT_EQ(parts.syringePlunger->getColor(), (Color3B{240, 55, 176}));
                EXPECT_EQ(parts.injectionSticker->getTextureFile(), "Injection_Imoji7.png");
                EXPECT_EQ(soundsPlayed().back(), "Ouch.mp3");
            } else {
                // Closing without a choice leaves the colour white, yet everything after this
                // branch is expected just the same: the injection is given either way.
                tap({724, 516});
                EXPECT_EQ(parts.syringeColour->getColor(), (Color3B{255, 255, 255}));
            }
            EXPECT_TRUE(ticked(kNoteInjection));
            EXPECT_EQ(parts.syringe->getTextureFile(), "Injection_Serine_Dot.png");
            EXPECT_TRUE(near(parts.syringe->getPosition(), {x, 435}));
            EXPECT_TRUE(near(parts.syringePlunger->getPosition(), {x, 400}));
            EXPECT_FALSE(navigationShown());
            seconds(1.0);
            EXPECT_NEAR(parts.syringePlunger->getPositionY(), 425, 1.f);  // the push
            seconds(1.2);
            EXPECT_TRUE(parked(parts.syringe));
            EXPECT_TRUE(parked(parts.syringePlunger));
            EXPECT_TRUE(room->isTouchEnabled());
            tap({400, 950});
            EXPECT_TRUE(navigationShown());
        }
    }
}

TEST_F(ExamInstrumentsTest, ThreeDosesOfMedicineThenAHappyFace) {
    open(4);
    const Vec2 mouth = marker(kMarkMedicine);
    for (int dose = 0; dose < 3; ++dose) {
        SCOPED_TRACE(dose);
        press(Tool::Medicine);
        // Unlike the stethoscope's, the medicine button must stay on the tray while in use, since
        // it is needed again for the next dose.
        EXPECT_EQ(parts.markers[kMarkMedicine]->isVisible(), dose == 0);  // only the first press shows it
        EXPECT_FALSE(parked(parts.toolPanels[Tool::Medicine]));
        dragTo(mouth);
        EXPECT_EQ(played("Medicine.mp3"), dose + 1);
        EXPECT_TRUE(near(parts.medicineDoses[dose]->getPosition(), mouth));
        lift();
        seconds(0.5);
        EXPECT_NEAR(parts.medicineDoses[dose]->getScaleX(), 0.5f, 0.01f);  // shrunk to half
        seconds(1.1);
        EXPECT_EQ(parts.medicineDoses[dose]->getOpacity(), 0);  // and faded on the mouth
        EXPECT_TRUE(near(parts.medicineDoses[dose]->getPosition(), mouth));
    }
    EXPECT_TRUE(ticked(kNoteMedicine));
    EXPECT_EQ(played("Medicine.mp3"), 3);
    seconds(0.2);
    EXPECT_EQ(parts.face->getTextureFile(), "Monster4_Happy.png");
    seconds(3.5);
    EXPECT_EQ(parts.face->getTextureFile(), "Monster4_Normal.png");
    // The fourth use finds no dose left: the sound count stays at three and the doses stay on the
    // mouth, but the face still turns from normal to sad.
    use(Tool::Medicine, mouth);  // after three doses only the face changes
    frames(1);
    EXPECT_EQ(parts.face->getTextureFile(), "Monster4_Sad.png");
    EXPECT_EQ(played("Medicine.mp3"), 3);
    for (const Sprite* d : parts.medicineDoses) EXPECT_TRUE(near(d->getPosition(), mouth));
}

TEST_F(ExamInstrumentsTest, ADoseLetGoOffTheMouthIsPutAwayAndOfferedAgain) {
    open(1);
    use(Tool::Medicine, {200, 800});
    EXPECT_TRUE(parked(parts.medicineDoses[0]));
    EXPECT_EQ(played("Medicine.mp3"), 0);
    // A missed dose is not used up. The second try brings back dose 0, and dose 1 stays parked.
    use(Tool::Medicine, marker(kMarkMedicine));  // the first dose is offered again
    EXPECT_EQ(played("Medicine.mp3"), 1);
    EXPECT_TRUE(near(parts.medicineDoses[0]->getPosition(), marker(kMarkMedicine)));
    EXPECT_TRUE(parked(parts.medicineDoses[1]));
}

TEST_F(ExamInstrumentsTest, TheBackKeyInTheBloodPressureCheckLeavesItOnce) {
    open(1);
    press(Tool::BloodPressure);
    dragTo(marker(kMarkBloodPressure));
    frames(2);
    ASSERT_EQ(runningLayerClass(), "Blood_Pressure");
    director().dispatchBackKey();
    // No frame runs between the two presses, so the second arrives before the first can have
    // changed the scene.
    director().dispatchBackKey();  // a second press while the first is on its way
    settle();
    EXPECT_NE(runningLayerClass(), "Blood_Pressure");
    seconds(3);  // nothing of the room runs on, wherever the check went
    // The finger has been down since the press on the cuff's button; lifting it now checks that a
    // touch begun in the room can end after the check has been left.
    lift();
    frames(2);
}
