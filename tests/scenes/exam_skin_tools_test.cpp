/*
 * Follows each skin tool from its tray button to its result on the body: band-aids, cotton,
 * tweezers, plaster casts, eye drops and laser. The usual path is press, drag, lift, then for
 * band-aids and casts a choice from a picker, and at last the healing tick that fades the ailment
 * and ticks the note. Picture numbers, offsets between a finger and a tool's tip, and opacity
 * steps are checked as plain numbers. Many tests move or place ailments first, because what a
 * touch does depends on what lies under it.
 */
#include <algorithm>

#include "exam_fixture.h"
#include "shell/MenuPanel.h"

using namespace fw;

namespace {
// Adds the two preparations these tests share: choosing from an open picker, and clearing the
// body.
class ExamSkinToolsTest : public ExamFixture {
protected:
    // The wait lets the thumbnails reach their places, since the tap goes to wherever the panel is
    // at that moment. `index` counts from 0 while the pictures count from 1, so index 4 gives
    // "Bandaid_Color5.png".
    void tapThumb(const RoomParts::Picker& p, int index) {
        seconds(0.25);
        tap(p.thumbPanels[index]->getPosition());
        frames(1);  // the room listens again from the next frame
    }
    // Clears the body around the points a test works on, so nothing else lies there.
    void moveAilmentsAway() {
        // Moves all six wounds and all eight splinters, so a test must place its own ailments
        // after this call. Fractures and eye spots stay where they are.
        for (int i = 0; i < 6; ++i) Play_Area::TestAccess::placeWound(*room, i, {700, 950});
        for (int i = 0; i < 8; ++i) Play_Area::TestAccess::placeSplinter(*room, i, {700, 950});
    }
};
}  // namespace

TEST_F(ExamSkinToolsTest, ABandaidDroppedOnTheBodyStaysAndTakesTheChosenColour) {
    open(1);
    const Vec2 wound = parts.wounds[1]->getPosition();
    press(Tool::Bandaid);
    dragTo(wound);
    // The band-aid exists and follows the finger from the press on; its tray panel is parked
    // meanwhile.
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));
    EXPECT_TRUE(parked(parts.toolPanels[Tool::Bandaid]));
    lift();
    ASSERT_NE(bandaid(), nullptr);
    EXPECT_EQ(bandaid(1), nullptr);  // one band-aid, tagged from the first tag
    EXPECT_TRUE(pickerOpen(parts.bandaidPicker));
    EXPECT_FALSE(room->isTouchEnabled());
    // With the tick stopped, nothing heals while the player is still choosing a colour.
    EXPECT_FALSE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    for (const MenuPanel* p : parts.toolPanels) EXPECT_FALSE(p->isEnabled());
    EXPECT_FALSE(parts.noteItem->isEnabled());
    // The 4 x 5 grid, row by row from the top, and the close button.
    EXPECT_TRUE(near(parts.bandaidPicker.thumbPanels[0]->getPosition(), {100, 860}));
    // Columns and rows are both 190 apart, four to a row. Index 5 is row 1, column 1: 100 + 190 =
    // 290 and 860 - 190 = 670. Index 19 is row 4, column 3, which gives 670 and 100.
    EXPECT_TRUE(near(parts.bandaidPicker.thumbPanels[5]->getPosition(), {290, 670}));
    EXPECT_TRUE(near(parts.bandaidPicker.thumbPanels[19]->getPosition(), {670, 100}));
    EXPECT_TRUE(near(parts.bandaidPicker.closePanel->getPosition(), {720, 512}));

    tap(parts.toolPanels[Tool::Cotton]->getPosition());  // the tray takes nothing while the picker is open
    EXPECT_FALSE(room->isArmed(Tool::Cotton));
    // The number of sounds so far is also the index of the next one, so the sound of the choice
    // can be picked out below.
    const auto before = soundsPlayed().size();
    tapThumb(parts.bandaidPicker, 4);
    EXPECT_EQ(bandaid()->getTextureFile(), "Bandaid_Color5.png");
    EXPECT_EQ(soundsPlayed().at(before), "Bandaid.mp3");
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));
    seconds(0.3);
    EXPECT_FALSE(pickerOpen(parts.bandaidPicker));
    EXPECT_TRUE(room->isTouchEnabled());
    for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(parts.previousPagePanel->isEnabled());
    EXPECT_TRUE(parts.levelMenu->isEnabled());
    // One tick and a little slack. The first tick takes a covered wound from 255 to 150.
    seconds(1.05);
    EXPECT_EQ(parts.wounds[1]->getOpacity(), 150);  // the tick runs again
}

TEST_F(ExamSkinToolsTest, ABandaidLetGoOnTheTrayIsThrownAwayAndItsTagReused) {
    open(3);
    // 195 still counts as the tray, while 196, tried after the loop, is already the body.
    for (float y : {195.f, 120.f}) {
        SCOPED_TRACE(y);
        use(Tool::Bandaid, {400, y});
        EXPECT_EQ(bandaid(), nullptr);
        EXPECT_FALSE(pickerOpen(parts.bandaidPicker));
        EXPECT_FALSE(near(parts.toolPanels[Tool::Bandaid]->getPosition(), kOffScreen));
    }
    use(Tool::Bandaid, {400, 196});
    // This looks up the first band-aid tag, so finding one here shows that the two thrown away did
    // not use up any tags.
    EXPECT_NE(bandaid(), nullptr);
    EXPECT_TRUE(pickerOpen(parts.bandaidPicker));
}

TEST_F(ExamSkinToolsTest, ClosingTheBandaidPickerLeavesAPlainBandaidThatHeals) {
    open(2);
    const Vec2 wound = parts.wounds[0]->getPosition();
    use(Tool::Bandaid, wound);
    seconds(0.25);
    tap({724, 516});  // the close button (the note's shrunk one sits on its very centre)
    EXPECT_FALSE(pickerOpen(parts.bandaidPicker));
    EXPECT_EQ(bandaid()->getTextureFile(), "Bandaid_Color0.png");
    // Seven ticks bring the wound to 0 and the eighth starts the pulse, so just over eight seconds
    // are needed.
    seconds(8.1);
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 0);
    EXPECT_GT(bandaid()->numberOfRunningActions(), 0u);  // healed: it pulses
    // Touching it now takes it off.
    touchAt(wound);
    lift();
    seconds(1.1);
    EXPECT_TRUE(parked(bandaid()));
}

TEST_F(ExamSkinToolsTest, ABandaidOnAnUnhealedWoundOnlyTurns) {
    open(1);
    const Vec2 wound = parts.wounds[2]->getPosition();
    use(Tool::Bandaid, wound);
    tapThumb(parts.bandaidPicker, 0);
    seconds(0.3);
    touchAt(wound);
    // An attempt to carry it off, which must fail: over an unhealed wound the band-aid can be
    // turned but not moved.
    dragTo({wound.x + 80, wound.y + 80});
    EXPECT_TRUE(near(bandaid()->getPosition(), wound));  // it stays on the wound
    lift();
    // The rotate buttons slide in only after the touch and need this time to arrive.
    seconds(0.6);
    EXPECT_TRUE(near(parts.leftRotate->getPosition(), {625, 420}));
    EXPECT_TRUE(near(parts.rightRotate->getPosition(), {730, 420}));
    touchAt({730, 420});
    frames(10);
    // Ten frames at 2 degrees make 20. The tolerance of 2.5 allows for one frame more or less.
    EXPECT_NEAR(bandaid()->getRotation(), 20.f, 2.5f);  // 2 degrees a frame
    lift();
    const float turned = bandaid()->getRotation();
    // Turning lasts only as long as the button is held, so five more frames must leave the angle
    // exactly the same.
    frames(5);
    EXPECT_EQ(bandaid()->getRotation(), turned);
    touchAt({625, 420});
    frames(5);
    lift();
    EXPECT_LT(bandaid()->getRotation(), turned);
    tap({500, 900});  // anywhere else sends the rotate buttons away
    seconds(0.6);
    EXPECT_TRUE(near(parts.leftRotate->getPosition(), {1000, 420}));
}

TEST_F(ExamSkinToolsTest, PokingTheNewestBandaidTwiceStopsTheHealing) {
    open(2);
    const Vec2 wound = parts.wounds[3]->getPosition();
    use(Tool::Bandaid, wound);
    tapThumb(parts.bandaidPicker, 0);
    EXPECT_TRUE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    tap(wound);
    EXPECT_TRUE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    // The first poke leaves the tick scheduled and only this second one on the same band-aid ends
    // it.
    tap(wound);
    EXPECT_FALSE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    // The value reached so far is taken as it is, since a tick may have passed during the taps.
    // Two seconds would hold further ticks if healing were still running.
    const int counted = parts.wounds[3]->getOpacity();
    seconds(2);
    EXPECT_EQ(parts.wounds[3]->getOpacity(), counted);
    for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isEnabled());
}

TEST_F(ExamSkinToolsTest, ABandaidOffTheWoundsCanBeMovedAndIsColouredWhenNew) {
    open(4);
    // With no wound beneath it a band-aid can be carried, so the wounds must be gone before the
    // first one is dropped.
    moveAilmentsAway();
    use(Tool::Bandaid, {400, 500});
    tapThumb(parts.bandaidPicker, 1);
    use(Tool::Bandaid, {300, 300});
    tapThumb(parts.bandaidPicker, 2);
    EXPECT_EQ(bandaid(0)->getTextureFile(), "Bandaid_Color2.png");
    EXPECT_EQ(bandaid(1)->getTextureFile(), "Bandaid_Color3.png");  // the picker colours the one just dropped
    seconds(0.3);
    touchAt({400, 500});
    dragTo({450, 600});
    lift();
    EXPECT_TRUE(near(bandaid(0)->getPosition(), {450, 600}));
    touchAt({600, 900});  // let go at the end of its touch: the next touch does not carry it
    dragTo({650, 950});
    lift();
    EXPECT_TRUE(near(bandaid(0)->getPosition(), {450, 600}));
}

TEST_F(ExamSkinToolsTest, TheCottonCleansAWoundDownTo150AndReddens) {
    open(1);
    moveAilmentsAway();
    // Placed after the clearing, so this is the only wound the cotton can meet.
    Play_Area::TestAccess::placeWound(*room, 0, {400, 500});
    press(Tool::Cotton);
    // Pressing the button only arms the loop; it is played when the cotton first meets a wound.
    EXPECT_TRUE(room->isSoundArmed(Sound::Cleaning));
    dragTo({400, 500}, 2);
    EXPECT_TRUE(ticked(kNoteCleanedWounds));
    frames(1);
    EXPECT_EQ(parts.face->getTextureFile(), "Monster1_Sad.png");
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 255 - 3);
    // The x value alternates between 400 and 401, so each call is a real movement and counts as
    // one more pass over the wound.
    for (int i = 0; i < 40; ++i) move({400.f + (i % 2), 500.f});
    // At 3 a pass the wound reaches 150 after 35 passes, as 255 - 35 * 3 = 150, and the remaining
    // six no longer change it.
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 150);
    // The cotton goes on changing after the wound has stopped: 41 passes take 123 from the clean
    // picture and give 123 to the bloody one.
    EXPECT_EQ(parts.cleanCotton->getOpacity(), 255 - 41 * 3);
    EXPECT_EQ(parts.bloodyCotton->getOpacity(), 41 * 3);
    int loops = 0;
    // The condition adds 1 for each looping start of the cleaning sound, so a loop started anew on
    // every pass would show up as a larger number.
    for (const auto& e : director().audio().events()) loops += e.file == "Injury_Remover.mp3" && e.loop;
    EXPECT_EQ(loops, 1);  // armed once, played at the first wound
    lift();
    EXPECT_TRUE(parked(parts.cleanCotton));
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 150);
    press(Tool::Cotton);
    EXPECT_EQ(parts.cleanCotton->getOpacity(), 255);  // the next cotton starts clean
    EXPECT_EQ(parts.bloodyCotton->getOpacity(), 0);
    lift();
}

TEST_F(ExamSkinToolsTest, TweezersTakeTheLowerSplinterAndDropItOnThePlate) {
    // Patient 1's splinter flies off the plate in 0.1 s, the others' in 0.5 s.
    for (const auto& [patient, flight] : {std::pair{1, 0.1}, std::pair{2, 0.5}}) {
        SCOPED_TRACE(patient);
        open(patient);
        moveAilmentsAway();
        // Both splinters are within reach of the grab point at (400, 400). Number 5 lies exactly
        // on it and number 2 is five points off, yet number 2 is taken: the lower index wins, not
        // the nearer one.
        Play_Area::TestAccess::placeSplinter(*room, 5, {400, 400});
        Play_Area::TestAccess::placeSplinter(*room, 2, {405, 400});
        press(Tool::Tweezers);
        dragTo({400, 600});
        EXPECT_TRUE(near(parts.tweezers->getPosition(), {400, 600}));
        // The grab point lies 200 below the tweezers' position. The taken splinter jumps to it and
        // follows it from then on.
        EXPECT_TRUE(near(parts.tweezersGrabPoint->getPosition(), {400, 400}));
        EXPECT_EQ(parts.tweezers->getTextureFile(), "Plucker_Craker_Remover2.png");
        EXPECT_TRUE(near(parts.splinters[2]->getPosition(), {400, 400}));  // the third is held
        EXPECT_TRUE(near(parts.splinters[5]->getPosition(), {400, 400}));
        frames(1);
        EXPECT_EQ(parts.face->getTextureFile(), "Monster" + std::to_string(patient) + "_Remove_Splinters.png");
        dragTo({405, 605}, 2);  // still holding the same one
        EXPECT_TRUE(near(parts.splinters[2]->getPosition(), {405, 405}));
        EXPECT_TRUE(near(parts.splinters[5]->getPosition(), {400, 400}));
        seconds(0.15);
        // Puts the grab point at (670, 290), which is over the plate, so the splinter is let go
        // without lifting the finger.
        dragTo({670, 490}, 10);  // grab point onto the plate
        EXPECT_EQ(parts.tweezers->getTextureFile(), "Plucker_Craker_Remover1.png");  // let go on the plate
        dragTo({675, 485}, 2);  // on its way off the plate it is not caught again
        EXPECT_EQ(parts.tweezers->getTextureFile(), "Plucker_Craker_Remover1.png");
        lift();
        // Checked just before and just after the flight should end. For 0.1 s that means waiting
        // 0.05 and then 0.07 more, so both a flight that is too quick and one that is too slow are
        // caught.
        seconds(flight - 0.05);  // still flying
        EXPECT_LT(parts.splinters[2]->getPositionX(), 799.f);
        seconds(0.07);
        EXPECT_TRUE(near(parts.splinters[2]->getPosition(), {800, 285}));
        EXPECT_TRUE(near(parts.splinters[5]->getPosition(), {400, 400}));  // never taken
    }
}

TEST_F(ExamSkinToolsTest, ASplinterHeldWhenTheFingerLiftsCountsAsRemoved) {
    open(3);
    for (int i = 0; i < 8; ++i) {
        const Vec2 s = parts.splinters[i]->getPosition();
        press(Tool::Tweezers);
        dragTo({s.x, s.y + 200}, 1);
        EXPECT_EQ(parts.tweezers->getTextureFile(), "Plucker_Craker_Remover2.png");
        EXPECT_TRUE(near(parts.splinters[i]->getPosition(), parts.tweezersGrabPoint->getPosition()));
        lift();
    }
    // Lifting the finger removes the splinter at once, but the mark is set by the tick, which has
    // to find all eight gone.
    EXPECT_FALSE(ticked(kNoteSplinters));
    seconds(1.05);
    EXPECT_TRUE(ticked(kNoteSplinters));
    // These end at x = 1000, unlike a splinter dropped on the plate, which flies off to x = 800.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(near(parts.splinters[i]->getPosition(), {1000, 285})) << i;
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
            press(Tool::Plaster);
            EXPECT_TRUE(parts.markers[kMarkPlaster1 + f]->isVisible());
            dragTo(parts.fractures[f]->getPosition());
            EXPECT_FALSE(parts.markers[kMarkPlaster1 + f]->isVisible());
            lift();
            ASSERT_TRUE(pickerOpen(parts.plasterPicker));
            // Slots count from 1: the first fracture uses 1 or 2 and the second 3 or 4, depending
            // on its side. The second fracture with side 1 gives 2 * 1 + 1 + 1 = 4, which is entry
            // 3 of castSlots.
            const int slot = 2 * f + 1 + d.layouts[room->layout()].fractureSides[f];
            tapThumb(parts.plasterPicker, 2 + f);
            const Sprite* cast = f == 0 ? parts.armCast : parts.legCast;
            const Sprite* sticker = f == 0 ? parts.armCastSticker : parts.legCastSticker;
            EXPECT_TRUE(near(cast->getPosition(), d.castSlots[slot - 1]));
            // Each pair of slots shares one picture, which is mirrored for the odd slot.
            EXPECT_EQ(cast->isFlipX(), slot % 2 == 1);
            EXPECT_EQ(cast->getTextureFile(),
                      "Monster" + std::to_string(d.bodyNumber) + (f == 0 ? "_Hand" : "_Leg") + "_Plaster.png");
            EXPECT_TRUE(near(sticker->getPosition(), d.castSlots[slot - 1]));
            // Thumbnail index 2 + f, counted from 0, is picture number 3 + f.
            EXPECT_EQ(sticker->getTextureFile(), "Plaster_Imoji" + std::to_string(3 + f) + ".png");
            EXPECT_EQ(soundsPlayed().back(), "Plaster.mp3");
        }
        EXPECT_EQ(parts.armCast->getColor(), (Color3B{222, 41, 37}));
        EXPECT_EQ(parts.legCast->getColor(), (Color3B{245, 235, 51}));
        // Both casts on: the button has nothing to do.
        press(Tool::Plaster);
        EXPECT_FALSE(room->isArmed(Tool::Plaster));
        lift();
        // Ten ticks heal the fracture whose cast went on last; the other one had a head start.
        seconds(10.1);
        EXPECT_TRUE(ticked(kNoteFractures));
        // A healed cast comes off at a touch.
        touchAt(parts.armCast->getPosition());
        lift();
        seconds(1.1);
        EXPECT_TRUE(parked(parts.armCast));
        EXPECT_TRUE(parked(parts.armCastSticker));
    }
}

TEST_F(ExamSkinToolsTest, ClosingThePlasterPickerPlacesNoCast) {
    open(1);
    use(Tool::Plaster, parts.fractures[0]->getPosition());
    seconds(0.25);
    tap({724, 516});  // the close button (the note's shrunk one sits on its very centre)
    EXPECT_TRUE(parked(parts.armCast));
    // The sound is played on closing as well, although no cast was placed.
    EXPECT_EQ(soundsPlayed().back(), "Plaster.mp3");
    EXPECT_FALSE(parts.nextPagePanel->isEnabled());  // the last page keeps its dimmed next button
    press(Tool::Plaster);                            // the fracture can be treated again
    // The marker shows again, so closing the picker has not marked this fracture as treated.
    EXPECT_TRUE(parts.markers[kMarkPlaster1]->isVisible());
    lift();
    use(Tool::Plaster, {400, 650});  // off both fractures: no picker
    EXPECT_FALSE(pickerOpen(parts.plasterPicker));
}

TEST_F(ExamSkinToolsTest, AThumbnailOutsideThePlasterTablePutsTheCastOnInTheLastColour) {
    open(1);
    use(Tool::Plaster, parts.fractures[0]->getPosition());
    // The slot rule for the first fracture: 1 for side 0, 2 for side 1.
    const int slot = 1 + patientData(1).layouts[room->layout()].fractureSides[0];
    Node* stray = Node::create();
    // The picker's tags end at 3020, so this is the first one past its table. No thumbnail carries
    // it, which is why the action is called directly with a bare node.
    stray->setTag(3021);
    room->PlasterColorAction(stray);
    EXPECT_TRUE(logContains("thumbnail tag 3021"));
    // The cast must still go on. Leaving it out would close the picker with the fracture untreated
    // after a choice was made.
    EXPECT_TRUE(near(parts.armCast->getPosition(), patientData(1).castSlots[slot - 1]));
    EXPECT_EQ(parts.armCast->getColor(), (Color3B{255, 255, 255}));
    EXPECT_EQ(parts.armCastSticker->getTextureFile(), "Plaster_Imoji1.png");
    EXPECT_FALSE(pickerOpen(parts.plasterPicker));
}

TEST_F(ExamSkinToolsTest, EyeDropsThenTheLaserBurnTheSpotsAway) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient);
        const std::string n = std::to_string(patient);
        // Taken anew for each patient, because the sounds of the patients before are still in the
        // log.
        const int drops = played("EyeDrops.mp3"), lasers = played("EyeLaser.mp3");
        // Lasering before any drop does nothing.
        touchAt({675, 285});
        EXPECT_EQ(played("EyeLaser.mp3"), lasers);
        lift();

        press(Tool::EyeOperation);
        const Vec2 left = parts.leftEye->getPosition();
        // The dropper's tip is 115 to the left of the finger and 145 below it, so this offset puts
        // the tip right on the eye.
        dragTo({left.x + 115, left.y + 145});
        EXPECT_TRUE(near(parts.dropperTip->getPosition(), left));
        EXPECT_EQ(soundsPlayed().back(), "EyeDrops.mp3");
        EXPECT_EQ(played("EyeDrops.mp3"), drops + 1);  // the left eye only
        lift();
        seconds(0.2);
        EXPECT_TRUE(near(parts.plate->getPosition(), {675, 285}));

        // One drop is enough for the laser to work on every spot.
        touchAt({675, 290});
        EXPECT_EQ(parts.helpCard->getTextureFile(), "Laser_Help.png");
        EXPECT_EQ(played("EyeLaser.mp3"), lasers + 1);
        // Its tip leads the finger, the beam between them; each pass over a spot burns 3.
        const Vec2 first = parts.eyeSpots[0]->getPosition();
        // The laser's tip runs 190 ahead of the finger and 10 above it. The beam sits 120 ahead
        // and 20 above, which relative to the spot is -190 + 120 = -70 and -10 + 20 = 10.
        move({first.x - 190, first.y - 10});
        EXPECT_TRUE(near(parts.laser->getPosition(), {first.x - 190, first.y - 10}));
        EXPECT_TRUE(near(parts.laserTip->getPosition(), first));
        EXPECT_TRUE(near(parts.laserBeam->getPosition(), {first.x - 70, first.y + 10}));
        EXPECT_EQ(parts.eyeSpots[0]->getOpacity(), 255 - 3);
        int burns = 0;
        // A spot counts as burned at 50 or less, which takes 69 passes: 255 - 69 * 3 = 48. Ninety
        // rounds are well past that for all eight spots.
        for (int round = 0; round < 90; ++round)
            for (const Sprite* spot : parts.eyeSpots) {
                const Vec2 p = spot->getPosition();
                move({p.x - 190, p.y - 10});
                ++burns;
            }
        EXPECT_TRUE(parts.laserBeam->isVisible());  // the tip is on the face
        EXPECT_EQ(parts.blinkOverlay->getTextureFile(), "Monster" + n + "_Eye_Close0.png");
        for (const Sprite* spot : parts.eyeSpots) EXPECT_LE(spot->getOpacity(), 50);
        // This takes the tip off the face to (290, 110), and the beam is shown only while the tip
        // is on the face.
        move({100, 100});
        EXPECT_FALSE(parts.laserBeam->isVisible());
        lift();
        seconds(0.2);
        EXPECT_TRUE(near(parts.laser->getPosition(), {675, 285}));  // back on the plate, which waits
        EXPECT_TRUE(near(parts.plate->getPosition(), {675, 285}));
        // One tick finds all the spots at 50 or less, clears them to 0 and ticks the mark.
        seconds(1.0);
        EXPECT_TRUE(ticked(kNoteEyes));
        for (const Sprite* spot : parts.eyeSpots) EXPECT_EQ(spot->getOpacity(), 0);

        tap({400, 900});  // a touch elsewhere sends plate and laser away and forgets the drops
        seconds(0.2);
        EXPECT_TRUE(near(parts.plate->getPosition(), {1000, 285}));
        EXPECT_TRUE(near(parts.laser->getPosition(), {1000, 285}));
    }
}
