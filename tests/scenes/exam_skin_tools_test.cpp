/*
 * Plays the treatment tools through real touches, from the press on a tray button through the drag
 * to the lift, and checks what is left on the patient: band-aids, cleaned wounds, pulled
 * splinters, casts and burnt eye spots. The tests open a patient first and then read the room's
 * own counters, flags and sprites. Band-aids and casts have a second stage, a colour picker that
 * takes over once the tool is let go, so those tests must choose or close before the room can be
 * touched again. Waits are part of the checks, because healing and the note's ticks advance with
 * the clock.
 */
#include <algorithm>

#include "exam_fixture.h"
#include "shell/MenuPanel.h"

using namespace fw;

namespace {
class ExamSkinToolsTest : public ExamFixture {
protected:
    // Finds a kept band-aid by its tag, counting from 0 in the order they were dropped. It gives
    // null when no child carries the tag, and tests use that to tell that a band-aid is gone.
    Sprite* bandaid(int i = 0) { return dynamic_cast<Sprite*>(room->getChildByTag(Play_Area::kBandaidFirstTag + i)); }
    // Anything but the exact off-screen point counts as open, so a panel still on its way would
    // too.
    bool pickerOpen(const Play_Area::Picker& p) const { return p.backgroundPanel->getPosition() != kOffScreen; }
    // The index is counted from 0 along the grid, while the picture names count from 1: index 4
    // chooses Bandaid_Color5.png.
    void tapThumb(const Play_Area::Picker& p, int index) {
        seconds(0.25);
        tap(p.thumbPanels[index]->getPosition());
        frames(1);  // the room listens again from the next frame
    }
    // Clears the body around the points a test works on, so nothing else lies there.
    void moveAilmentsAway() {
        // Call this after open() and before placing the sprites a test needs, since wounds and
        // splinters all end up on the same point.
        for (auto* list : {&room->wounds})
            for (Sprite* s : *list) s->setPosition({700, 950});
        for (Sprite* s : room->splinters) s->setPosition({700, 950});
    }
};
}  // namespace

TEST_F(ExamSkinToolsTest, ABandaidDroppedOnTheBodyStaysAndTakesTheChosenColour) {
    open(1);
    const Vec2 wound = room->wounds[1]->getPosition();
    press(Tray::Bandaid);
    dragTo(wound);
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));
    // While the band-aid is in hand its tray button is out of sight; the band-aid under the finger
    // is a separate sprite.
    EXPECT_TRUE(parked(room->toolPanels[Tray::Bandaid]));
    lift();
    ASSERT_NE(bandaid(), nullptr);
    // Keeping a band-aid uses up its tag, so the next one gets the following tag and both can be
    // looked up.
    EXPECT_EQ(room->Bandaid_Next_Tag, Play_Area::kBandaidFirstTag + 1);
    EXPECT_TRUE(pickerOpen(room->bandaidPicker));
    EXPECT_FALSE(room->isTouchEnabled());
    // Letting go opens the picker and also stops the healing timer, the room's touches, the tray
    // and the note, so nothing changes on the patient until a colour is chosen.
    EXPECT_FALSE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    for (MenuPanel* p : room->toolPanels) EXPECT_FALSE(p->isEnabled());
    EXPECT_FALSE(room->noteItem->isEnabled());
    // The 4 x 5 grid, row by row from the top, and the close button.
    EXPECT_TRUE(near(room->bandaidPicker.thumbPanels[0]->getPosition(), {100, 860}));
    // Neighbours lie 190 points apart. Index 5 is the second column of the second row: 100 + 190 =
    // 290 across and 860 - 190 = 670 up.
    EXPECT_TRUE(near(room->bandaidPicker.thumbPanels[5]->getPosition(), {290, 670}));
    EXPECT_TRUE(near(room->bandaidPicker.thumbPanels[19]->getPosition(), {670, 100}));
    EXPECT_TRUE(near(room->bandaidPicker.closePanel->getPosition(), {720, 512}));

    tap(room->toolPanels[Tray::Cotton]->getPosition());  // the tray takes nothing while the picker is open
    EXPECT_FALSE(room->Tool_Flags[Tool::Cotton]);
    // The number of sounds so far is also the index of the next one, so at(before) is the first
    // sound heard after this point.
    const auto before = soundsPlayed().size();
    tapThumb(room->bandaidPicker, 4);
    EXPECT_EQ(bandaid()->getTextureFile(), "Bandaid_Color5.png");
    EXPECT_EQ(soundsPlayed().at(before), "Bandaid.mp3");
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));
    seconds(0.3);
    EXPECT_FALSE(pickerOpen(room->bandaidPicker));
    EXPECT_TRUE(room->isTouchEnabled());
    for (MenuPanel* p : room->toolPanels) EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(room->previousPagePanel->isEnabled());
    EXPECT_TRUE(room->levelMenu->isEnabled());
    // Long enough for one tick of the restarted timer and too short for a second, hence a count of
    // exactly 1. The counter has the same index as the wound.
    seconds(1.05);
    EXPECT_EQ(room->Wound_Counter[1], 1);  // the tick runs again
}

TEST_F(ExamSkinToolsTest, ABandaidLetGoOnTheTrayIsThrownAwayAndItsTagReused) {
    open(3);
    // 195 is the highest release point here that still counts as the tray; at 196, tried below,
    // the band-aid stays on.
    for (float y : {195.f, 120.f}) {
        SCOPED_TRACE(y);
        use(Tray::Bandaid, {400, y});
        EXPECT_EQ(bandaid(), nullptr);
        EXPECT_EQ(room->Bandaid_Next_Tag, Play_Area::kBandaidFirstTag);
        EXPECT_FALSE(pickerOpen(room->bandaidPicker));
        EXPECT_FALSE(near(room->toolPanels[Tray::Bandaid]->getPosition(), kOffScreen));
    }
    use(Tray::Bandaid, {400, 196});
    // Index 0 finds this band-aid because the two thrown away gave their tag back.
    EXPECT_NE(bandaid(), nullptr);
    EXPECT_TRUE(pickerOpen(room->bandaidPicker));
}

TEST_F(ExamSkinToolsTest, ClosingTheBandaidPickerLeavesAPlainBandaidThatHeals) {
    open(2);
    const Vec2 wound = room->wounds[0]->getPosition();
    use(Tray::Bandaid, wound);
    seconds(0.25);
    tap({724, 516});  // the close button (the note's shrunk one sits on its very centre)
    EXPECT_FALSE(pickerOpen(room->bandaidPicker));
    // Closing without a choice leaves picture 0, which no thumbnail stands for, as theirs start at
    // 1.
    EXPECT_EQ(bandaid()->getTextureFile(), "Bandaid_Color0.png");
    // The timer stood still while the picker was open, so the healing time is counted from the
    // closing.
    seconds(8.1);
    EXPECT_EQ(room->wounds[0]->getOpacity(), 0);
    EXPECT_GT(bandaid()->numberOfRunningActions(), 0u);  // healed: it pulses
    // Touching it now takes it off.
    touchAt(wound);
    lift();
    seconds(1.1);
    EXPECT_TRUE(parked(bandaid()));
    // Tag 0 means that no band-aid is selected.
    EXPECT_EQ(room->Bandaid_Selected_Tag, 0);
}

TEST_F(ExamSkinToolsTest, ABandaidOnAnUnhealedWoundOnlyTurns) {
    open(1);
    const Vec2 wound = room->wounds[2]->getPosition();
    use(Tray::Bandaid, wound);
    tapThumb(room->bandaidPicker, 0);
    seconds(0.3);
    touchAt(wound);
    // The finger moves well away from the wound, so a band-aid that followed it would fail the
    // next check.
    dragTo({wound.x + 80, wound.y + 80});
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));  // it stays on the wound
    lift();
    seconds(0.6);
    // Touching the band-aid and letting go brings in the two rotate buttons, which then act for as
    // long as they are held.
    EXPECT_TRUE(near(room->leftRotate->getPosition(), {625, 420}));
    EXPECT_TRUE(near(room->rightRotate->getPosition(), {730, 420}));
    touchAt({730, 420});
    frames(10);
    // Ten frames at 2 degrees make 20; the tolerance allows for one frame more or less.
    EXPECT_NEAR(bandaid()->getRotation(), 20.f, 2.5f);  // 2 degrees a frame
    lift();
    const float turned = bandaid()->getRotation();
    frames(5);
    // Turning has to end with the lift, so the angle must not change at all here, not even by one
    // step.
    EXPECT_EQ(bandaid()->getRotation(), turned);
    touchAt({625, 420});
    frames(5);
    lift();
    // The left button turns the other way: about five frames, or 10 degrees, back from where the
    // right one stopped.
    EXPECT_LT(bandaid()->getRotation(), turned);
    tap({500, 900});  // anywhere else sends the rotate buttons away
    seconds(0.6);
    EXPECT_TRUE(near(room->leftRotate->getPosition(), {1000, 420}));
}

TEST_F(ExamSkinToolsTest, PokingTheNewestBandaidTwiceStopsTheHealing) {
    open(2);
    const Vec2 wound = room->wounds[3]->getPosition();
    use(Tray::Bandaid, wound);
    tapThumb(room->bandaidPicker, 0);
    EXPECT_TRUE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    // The first poke is merely counted. The second one stops the healing timer and sets the count
    // back to 0, so the count alone cannot tell two pokes from none; the timer check does.
    tap(wound);
    EXPECT_EQ(room->Bandaid_Touch_Count, 1);
    EXPECT_TRUE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    tap(wound);
    EXPECT_EQ(room->Bandaid_Touch_Count, 0);
    EXPECT_FALSE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    const int counted = room->Wound_Counter[3];
    // Two seconds would hold at least one tick if the timer were still running.
    seconds(2);
    EXPECT_EQ(room->Wound_Counter[3], counted);
    // Unlike an open picker, which stops the same timer, the pokes leave the tray usable.
    for (MenuPanel* p : room->toolPanels) EXPECT_TRUE(p->isEnabled());
}

TEST_F(ExamSkinToolsTest, ABandaidOffTheWoundsCanBeMovedAndIsColouredWhenNew) {
    open(4);
    // With no wound beneath it, a band-aid follows the finger instead of staying put and offering
    // to turn.
    moveAilmentsAway();
    use(Tray::Bandaid, {400, 500});
    tapThumb(room->bandaidPicker, 1);
    use(Tray::Bandaid, {300, 300});
    tapThumb(room->bandaidPicker, 2);
    // Index 1 gave picture 2 to the first band-aid, and the second choice must not have repainted
    // it.
    EXPECT_EQ(bandaid(0)->getTextureFile(), "Bandaid_Color2.png");
    EXPECT_EQ(bandaid(1)->getTextureFile(), "Bandaid_Color3.png");  // the picker colours the one just dropped
    seconds(0.3);
    touchAt({400, 500});
    dragTo({450, 600});
    lift();
    EXPECT_TRUE(near(bandaid(0)->getPosition(), {450, 600}));
    EXPECT_EQ(room->Bandaid_Selected_Tag, 0);
}

TEST_F(ExamSkinToolsTest, TheCottonCleansAWoundDownTo150AndReddens) {
    open(1);
    moveAilmentsAway();
    room->wounds[0]->setPosition({400, 500});
    press(Tray::Cotton);
    EXPECT_TRUE(room->Sound_Flags[Sound::Cleaning]);
    // Of the two moves, one has the cotton over the wound, so the wound loses a single step of 3
    // and stands at 252.
    dragTo({400, 500}, 2);
    EXPECT_TRUE(ticked(kNoteCleanedWounds));
    frames(1);
    EXPECT_EQ(room->face->getTextureFile(), "Monster1_Sad.png");
    EXPECT_EQ(room->wounds[0]->getOpacity(), 255 - 3);
    // The x value alternates between 400 and 401, which gives each event a new position without
    // leaving the wound.
    for (int i = 0; i < 40; ++i) move({400.f + (i % 2), 500.f});
    // The wound reaches 150 after 35 steps (255 - 35 * 3) and stays there, although rubbing goes
    // on.
    EXPECT_EQ(room->wounds[0]->getOpacity(), 150);
    // The cotton keeps getting dirtier after the wound has stopped fading: 41 steps take the clean
    // picture to 132 and bring the bloody one up to 123.
    EXPECT_EQ(room->cleanCotton->getOpacity(), 255 - 41 * 3);
    EXPECT_EQ(room->bloodyCotton->getOpacity(), 41 * 3);
    int loops = 0;
    // A true comparison adds 1, so this counts how often the cleaning sound was started as a loop.
    for (const auto& e : director().audio().events()) loops += e.file == "Injury_Remover.mp3" && e.loop;
    EXPECT_EQ(loops, 1);  // armed once, played at the first wound
    lift();
    EXPECT_TRUE(parked(room->cleanCotton));
    EXPECT_EQ(room->wounds[0]->getOpacity(), 150);
    press(Tray::Cotton);
    EXPECT_EQ(room->cleanCotton->getOpacity(), 255);  // the next cotton starts clean
    EXPECT_EQ(room->bloodyCotton->getOpacity(), 0);
    lift();
}

TEST_F(ExamSkinToolsTest, TweezersTakeTheLowerSplinterAndDropItOnThePlate) {
    for (int patient : {1, 2}) {
        SCOPED_TRACE(patient);
        open(patient);
        moveAilmentsAway();
        room->splinters[5]->setPosition({400, 400});
        // Both splinters are in reach. Number 5 lies exactly under the grab point and number 2 is
        // 5 points off, yet the lower index must win.
        room->splinters[2]->setPosition({405, 400});
        press(Tray::Tweezers);
        dragTo({400, 600});
        EXPECT_TRUE(near(room->tweezers->getPosition(), {400, 600}));
        // The grab point hangs 200 points below the tweezers, so a finger at y 600 reaches a
        // splinter at y 400.
        EXPECT_TRUE(near(room->tweezersGrabPoint->getPosition(), {400, 400}));
        // Holds the index plus 1, as 0 means that nothing is held.
        EXPECT_EQ(room->Splinter_Grabbed, 3);
        EXPECT_EQ(room->tweezers->getTextureFile(), "Plucker_Craker_Remover2.png");
        frames(1);
        EXPECT_EQ(room->face->getTextureFile(), "Monster" + std::to_string(patient) + "_Remove_Splinters.png");
        dragTo({405, 605}, 2);  // still holding the same one
        EXPECT_EQ(room->Splinter_Grabbed, 3);
        // The held splinter travels with the grab point, 200 points below the finger.
        EXPECT_TRUE(near(room->splinters[2]->getPosition(), {405, 405}));
        seconds(0.15);
        dragTo({670, 490}, 10);  // grab point onto the plate
        EXPECT_EQ(room->Splinter_Grabbed, 0);
        EXPECT_TRUE(room->Splinter_Removed[2]);
        EXPECT_EQ(room->tweezers->getTextureFile(), "Plucker_Craker_Remover1.png");
        dragTo({675, 485}, 2);  // on its way off the plate it is not caught again
        EXPECT_EQ(room->Splinter_Grabbed, 0);
        lift();
        // The flight time differs between patients and comes from their data; the small extra lets
        // the last frame arrive.
        seconds(patientData(patient).splinterFlight + 0.02);
        EXPECT_TRUE(near(room->splinters[2]->getPosition(), {800, 285}));
        EXPECT_FALSE(room->Splinter_Removed[5]);
    }
}

TEST_F(ExamSkinToolsTest, ASplinterHeldWhenTheFingerLiftsCountsAsRemoved) {
    open(3);
    for (int i = 0; i < 8; ++i) {
        const Vec2 s = room->splinters[i]->getPosition();
        press(Tray::Tweezers);
        // A single move takes the tweezers straight to the splinter, so the grab point does not
        // pass over another one on the way.
        dragTo({s.x, s.y + 200}, 1);
        EXPECT_EQ(room->Splinter_Grabbed, i + 1);
        lift();
    }
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(room->Splinter_Removed[i]) << i;
    // The lift marks the splinter as removed at once, but the note is ticked by the timer, up to a
    // second later.
    EXPECT_FALSE(ticked(kNoteSplinters));
    seconds(1.05);
    EXPECT_TRUE(ticked(kNoteSplinters));
    EXPECT_TRUE(near(room->splinters[0]->getPosition(), {1000, 285}));
}

TEST_F(ExamSkinToolsTest, CastsGoIntoTheSlotOfTheirSideInTheChosenColour) {
    struct Case {
        int patient;
        std::uint64_t seed;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 1}, Case{4, 2}}) {
        open(c.patient, c.seed);
        SCOPED_TRACE(::testing::Message() << "patient " << c.patient << " layout " << room->layout());
        const PatientData& d = patientData(c.patient);
        for (int f = 0; f < 2; ++f) {
            // The first round treats the arm and the second the leg. The marker on the fracture
            // shows where the plaster belongs and disappears once the plaster is over it.
            press(Tray::Plaster);
            EXPECT_TRUE(room->markers[kMarkPlaster1 + f]->isVisible());
            dragTo(room->fractures[f]->getPosition());
            EXPECT_FALSE(room->markers[kMarkPlaster1 + f]->isVisible());
            lift();
            ASSERT_TRUE(pickerOpen(room->plasterPicker));
            // The arm has slots 1 and 2 and the leg 3 and 4. A leg broken on side 1 gives 2 * 1 +
            // 1 + 1 = 4, which is castSlots[3]; slot 4 is even, so its cast is not mirrored, while
            // slot 3 would be.
            const int slot = 2 * f + 1 + room->Fracture_Side[f];
            EXPECT_EQ(room->Cast_Slot, slot);
            tapThumb(room->plasterPicker, 2 + f);
            Sprite* cast = f == 0 ? room->armCast : room->legCast;
            Sprite* sticker = f == 0 ? room->armCastSticker : room->legCastSticker;
            EXPECT_TRUE(near(cast->getPosition(), d.castSlots[slot - 1]));
            EXPECT_EQ(cast->isFlipX(), slot % 2 == 1);
            // The picture goes by the patient's body number, which need not be the patient's own
            // number.
            EXPECT_EQ(cast->getTextureFile(),
                      "Monster" + std::to_string(d.bodyNumber) + (f == 0 ? "_Hand" : "_Leg") + "_Plaster.png");
            EXPECT_TRUE(near(sticker->getPosition(), d.castSlots[slot - 1]));
            EXPECT_EQ(sticker->getTextureFile(), "Plaster_Imoji" + std::to_string(3 + f) + ".png");
            EXPECT_EQ(soundsPlayed().back(), "Plaster.mp3");
        }
        // Both casts keep the colour chosen for them, while Cast_Colour holds just the latest
        // choice, the leg's.
        EXPECT_EQ(room->armCast->getColor(), (Color3B{222, 41, 37}));
        EXPECT_EQ(room->legCast->getColor(), (Color3B{245, 235, 51}));
        EXPECT_EQ(room->Cast_Colour.r, 245);
        // Both casts on: the button has nothing to do.
        press(Tray::Plaster);
        EXPECT_FALSE(room->Tool_Flags[Tool::Plaster]);
        lift();
        seconds(10.1);
        EXPECT_TRUE(ticked(kNoteFractures));
        // A healed cast comes off at a touch.
        touchAt(room->armCast->getPosition());
        lift();
        seconds(1.1);
        EXPECT_TRUE(parked(room->armCast));
        EXPECT_TRUE(parked(room->armCastSticker));
    }
}

TEST_F(ExamSkinToolsTest, ClosingThePlasterPickerPlacesNoCast) {
    open(1);
    use(Tray::Plaster, room->fractures[0]->getPosition());
    seconds(0.25);
    tap({724, 516});  // the close button (the note's shrunk one sits on its very centre)
    EXPECT_TRUE(parked(room->armCast));
    // The plaster sound is the last one heard here too, although no cast was put on.
    EXPECT_EQ(soundsPlayed().back(), "Plaster.mp3");
    EXPECT_FALSE(room->nextPagePanel->isEnabled());  // the last page keeps its dimmed next button
    press(Tray::Plaster);                            // the fracture can be treated again
    EXPECT_TRUE(room->markers[kMarkPlaster1]->isVisible());
    lift();
    use(Tray::Plaster, {400, 650});  // off both fractures: no picker
    EXPECT_FALSE(pickerOpen(room->plasterPicker));
}

TEST_F(ExamSkinToolsTest, AThumbnailOutsideThePlasterTablePutsTheCastOnInTheLastColour) {
    open(1);
    use(Tray::Plaster, room->fractures[0]->getPosition());
    // This is the arm, so the general slot formula shrinks to 1 plus the side.
    const int slot = 1 + room->Fracture_Side[0];
    Node* stray = Node::create();
    stray->setTag(3021);
    // Calls the picker's handler directly with a tag its table does not hold. It must log the tag
    // and still finish: cast placed, picker closed, colour left at white because nothing was
    // chosen before.
    room->PlasterColorAction(stray);
    EXPECT_TRUE(logContains("thumbnail tag 3021"));
    EXPECT_TRUE(near(room->armCast->getPosition(), patientData(1).castSlots[slot - 1]));
    EXPECT_EQ(room->armCast->getColor(), (Color3B{255, 255, 255}));
    EXPECT_EQ(room->armCastSticker->getTextureFile(), "Plaster_Imoji1.png");
    EXPECT_FALSE(pickerOpen(room->plasterPicker));
}

TEST_F(ExamSkinToolsTest, EyeDropsThenTheLaserBurnTheSpotsAway) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient);
        const std::string n = std::to_string(patient);
        // Lasering before any drop does nothing.
        touchAt({675, 285});
        EXPECT_FALSE(room->Laser_Active);
        lift();

        press(Tray::Eye_Operation);
        const Vec2 left = room->leftEye->getPosition();
        // The tip sits 115 points left of the dropper and 145 below it, so the finger goes that
        // far right of and above the eye.
        dragTo({left.x + 115, left.y + 145});
        EXPECT_TRUE(near(room->dropperTip->getPosition(), left));
        EXPECT_TRUE(room->Eye_Drop_Given[0]);
        EXPECT_FALSE(room->Eye_Drop_Given[1]);
        EXPECT_EQ(soundsPlayed().back(), "EyeDrops.mp3");
        lift();
        seconds(0.2);
        EXPECT_TRUE(near(room->plate->getPosition(), {675, 285}));

        // One drop is enough for the laser to work on every spot.
        touchAt({675, 290});
        EXPECT_TRUE(room->Laser_Active);
        EXPECT_EQ(room->helpCard->getTextureFile(), "Laser_Help.png");
        int burns = 0;
        for (int round = 0; round < 90; ++round)
            for (Sprite* spot : room->eyeSpots) {
                const Vec2 p = spot->getPosition();
                // The laser's tip is 190 points right of the finger and 10 above it; subtracting
                // that puts the tip on the spot.
                move({p.x - 190, p.y - 10});
                ++burns;
            }
        EXPECT_TRUE(room->laserBeam.get()->isVisible());  // the tip is on the face
        EXPECT_EQ(room->blinkOverlay->getTextureFile(), "Monster" + n + "_Eye_Close0.png");
        // The laser need not clear a spot completely. Once all are at 50 or less, the second after
        // the lift takes them to 0 and ticks the note.
        for (Sprite* spot : room->eyeSpots) EXPECT_LE(spot->getOpacity(), 50);
        move({100, 100});
        EXPECT_FALSE(room->laserBeam.get()->isVisible());
        lift();
        seconds(0.2);
        EXPECT_FALSE(room->Laser_Active);
        EXPECT_TRUE(near(room->laser->getPosition(), {675, 285}));  // back on the plate, which waits
        EXPECT_TRUE(near(room->plate->getPosition(), {675, 285}));
        seconds(1.0);
        EXPECT_TRUE(ticked(kNoteEyes));
        for (Sprite* spot : room->eyeSpots) EXPECT_EQ(spot->getOpacity(), 0);

        tap({400, 900});  // a touch elsewhere sends plate and laser away and forgets the drops
        seconds(0.2);
        EXPECT_TRUE(near(room->plate->getPosition(), {1000, 285}));
        EXPECT_TRUE(near(room->laser->getPosition(), {1000, 285}));
        EXPECT_FALSE(room->Eye_Drop_Given[0]);
    }
}
