/*
 * Plays the chair's tools with simulated touches and checks what each does to teeth, stains,
 * germs, water and the patient's eyes, then how the chair behaves when it is left. A test opens a
 * chair, often moves a target to a known spot through Access, presses on a tool's icon, moves the
 * finger so that the tip lands on the target, and lifts. Moves do the work, the lift ends the job
 * and resets sounds, hint and eyes, and timers carry on as frames pass. Expected values are read
 * through part, state, isScheduled and the recorded audio events. Each open builds a new scene, so
 * sprite pointers taken earlier must be fetched again.
 */
#include <cstdio>
#include <functional>
#include <string>

#include "common/SceneCommon.h"
#include "dentist_fixture.h"
#include "fw/particle_system.h"
#include "fw/image.h"
#include "fw/texture.h"

using namespace fw;

namespace {
// A clear spot on the face, away from every stain, tooth and eye, where a
// test puts the one sprite a tool is to work on.
constexpr Vec2 kClearSpot{600, 780};

class DentistToolsTest : public DentistFixture {
protected:
    // Adds one for each recorded event whose kind matches. An empty file name matches every file,
    // otherwise the name must be equal too.
    int audioEvents(const std::string& what, const std::string& file = "") {
        int n = 0;
        for (const auto& e : director().audio().events()) n += e.what == what && (file.empty() || e.file == file);
        return n;
    }
    // The timer is identified by its method pointer, the same one the chair schedules it with.
    bool scheduled(void (Dentist_View::*timer)()) const { return view->isScheduled(timer); }
};
}  // namespace

TEST_F(DentistToolsTest, RubbingFadesOrBrightensOneStepPerMoveEventToItsEnd) {
    struct Target {
        Part part;
        int index;
    };
    // One target for each kind of work. Their seeded place and opacity do not matter, since every
    // case overwrites both.
    const Target tooth{Part::WhiteUpper, 5}, germ{Part::Germ, 1}, green{Part::GreenMark, 1},
        yellow{Part::YellowMark, 1};
    struct Case {
        const char* what;
        int tool;
        Target target;
        std::uint8_t start;
        int events;
        std::uint8_t want;
        // True when the stain should have jumped to kStainGone, false when it should still be on
        // the clear spot.
        bool burst;
        const char* sound;
        int sounds;
    };
    // The brush adds 5 per move and stops at 255, which 51 moves reach. A germ loses 2 per move:
    // 127 moves leave 1, and the next one, finding less than 3, sets 0. Green loses 5, and once
    // cleared further moves are silent. Yellow loses 2 until it is at 150 or below: 53 moves leave
    // 149, and the 54th bursts it without fading it further.
    const Case cases[] = {
        {"brush whitens by five", kToothBrush, tooth, 0, 50, 250, false, nullptr, 0},
        {"brush ends exactly white", kToothBrush, tooth, 0, 53, 255, false, nullptr, 0},
        {"germ fades by two", kGermsRemover, germ, 255, 127, 1, false, nullptr, 0},
        {"germ below three clears", kGermsRemover, germ, 255, 128, 0, false, nullptr, 0},
        {"green fades by five, a sound each", kGreenMarkBrush, green, 255, 2, 245, false, "Green_Brush.m4a", 2},
        {"green at five clears with one more sound", kGreenMarkBrush, green, 5, 3, 0, false, "Green_Brush.m4a", 1},
        {"yellow holds out 53 events", kYellowMarkRemover, yellow, 255, 53, 149, false, "Button_Sound].mp3", 53},
        {"yellow bursts at the 54th", kYellowMarkRemover, yellow, 255, 54, 149, true, "Button_Sound].mp3", 54},
        {"yellow at 151 bursts on the next", kYellowMarkRemover, yellow, 151, 2, 149, true, "Button_Sound].mp3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1, 8);
        const Sprite* s = part(c.target.part, c.target.index);
        Access::place(view, c.target.part, c.target.index, kClearSpot);
        Access::setOpacity(view, c.target.part, c.target.index, c.start);
        // Sounds from opening the chair must not count, so the record is emptied just before the
        // tool is picked up.
        director().audio().clearEvents();
        pickUp(c.tool);
        rub(c.tool, kClearSpot, c.events);
        EXPECT_EQ(s->getOpacity(), c.want);
        EXPECT_EQ(s->getPosition(), c.burst ? Dentist_View::kStainGone : kClearSpot);
        if (c.sound) { EXPECT_EQ(played(c.sound), c.sounds); }
        // The lift comes after the checks, so the values above belong to the move events alone.
        up(fingerFor(c.tool, kClearSpot));
    }
}

TEST_F(DentistToolsTest, ABurstStainThrowsFiveChipsOffTheBottom) {
    open(1, 8);
    Access::place(view, Part::YellowMark, 2, kClearSpot);
    // At 150 the stain bursts on the very next move, so a single rub is enough.
    Access::setOpacity(view, Part::YellowMark, 2, 150);
    pickUp(kYellowMarkRemover);
    rub(kYellowMarkRemover, kClearSpot);
    up(fingerFor(kYellowMarkRemover, kClearSpot));
    // The chips are still flying after the lift, which shows that ending the touch does not stop
    // them.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(part(Part::YellowChip, c)->numberOfRunningActions(), 1u);
    // By 1.6 s the flight is over. The landing x is checked only as a range, 0 up to the window
    // width of 768, while y must be exactly -200.
    seconds(1.6);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(part(Part::YellowChip, c)->getPositionY(), -200.f);
        EXPECT_GE(part(Part::YellowChip, c)->getPositionX(), 0.f);
        EXPECT_LT(part(Part::YellowChip, c)->getPositionX(), 768.f);
    }
}

TEST_F(DentistToolsTest, TheBrushShieldsTheLowerToothBehindTheUpperOne) {
    open(1, 8);
    // Both teeth number 3 go to the same spot with opacity 0, so the brush tip touches them
    // equally.
    for (Part row : {Part::WhiteUpper, Part::WhiteLower}) {
        Access::place(view, row, 3, kClearSpot);
        Access::setOpacity(view, row, 3, 0);
    }
    pickUp(kToothBrush);
    rub(kToothBrush, kClearSpot, 4);
    // Four moves of 5 give 20, all of it on the upper tooth. The lower one gets nothing while an
    // upper tooth is under the brush.
    EXPECT_EQ(part(Part::WhiteUpper, 3)->getOpacity(), 20);
    EXPECT_EQ(part(Part::WhiteLower, 3)->getOpacity(), 0);
}

TEST_F(DentistToolsTest, TheDrillWorksOnTheHigherMarkAndGoesOnAfterTheLift) {
    open(1, 8);
    // Two marks on one spot force a choice, and the higher number wins. The drill works on one
    // mark at a time, so mark 1 has to come through untouched.
    Access::place(view, Part::BlackMark, 1, kClearSpot);
    Access::place(view, Part::BlackMark, 2, kClearSpot);
    pickUp(kBlackMarkDrill);
    rub(kBlackMarkDrill, kClearSpot, 3);
    EXPECT_EQ(state().drilledMark, 2);
    // Three moves start the sound once. Starting it on each move would pile up copies.
    EXPECT_EQ(audioEvents("play_effect", "drill1.m4a"), 1);
    EXPECT_EQ(state().eyeState, 2);  // the drill frightens
    EXPECT_FALSE(part(Part::EyeballLeft)->isVisible());
    // The lift calms the patient at once, but the drilling timer keeps running and finishes the
    // mark without the finger.
    up(fingerFor(kBlackMarkDrill, kClearSpot));
    EXPECT_EQ(state().eyeState, 1);
    EXPECT_TRUE(part(Part::EyeballLeft)->isVisible());
    EXPECT_TRUE(scheduled(&Dentist_View::Remove_Black_Mark));
    seconds(1.0);
    // Only partial fading is asked for after one second. After three the mark must be fully clear
    // and off screen, and the timer must have stopped itself.
    EXPECT_LT(part(Part::BlackMark, 2)->getOpacity(), 255);
    seconds(2.0);
    EXPECT_EQ(part(Part::BlackMark, 2)->getOpacity(), 0);
    EXPECT_EQ(part(Part::BlackMark, 2)->getPosition(), kOffScreen);
    EXPECT_FALSE(scheduled(&Dentist_View::Remove_Black_Mark));
    EXPECT_EQ(part(Part::BlackMark, 1)->getOpacity(), 255);
    EXPECT_TRUE(state().soundReady);
}

TEST_F(DentistToolsTest, TheJoinerMustTraceTheOutlineInOrderAndMendsOnce) {
    open(1, 8);
    const BrokenToothLayout& b = kBrokenLayouts[state().brokenLayout];
    const int t = b.tooth;
    // These pointers stay valid through the mending, because the joiner changes the pictures of
    // the same sprites and does not create new ones.
    const Sprite* brown = part(b.upper ? Part::BrownUpper : Part::BrownLower, t);
    const Sprite* dark = part(b.upper ? Part::GrayUpper : Part::GrayLower, t);
    auto point = [&](int k) { return part(Part::BrokenOutline, k)->getPosition(); };
    // The outline points lie a few points apart; spread them so one tip touches one point.
    for (int k = 1; k <= 6; ++k) Access::place(view, Part::BrokenOutline, k, Vec2{100.f + 90.f * k, 760.f});
    pickUp(kToothJoiner);
    // Point 3 is touched out of turn, at x 100 + 90 * 3 = 370. The step stays at 1 and the point
    // stays where it is, so a tracing cannot begin in the middle.
    rub(kToothJoiner, point(3));
    EXPECT_EQ(state().joinerStep, 1);
    EXPECT_EQ(point(3), Vec2(370, 760));
    // Touching the expected point sends it off screen and shows the next. There is no point 7,
    // hence the guard on the last pass.
    for (int k = 1; k <= 6; ++k) {
        rub(kToothJoiner, Vec2{100.f + 90.f * k, 760.f});
        EXPECT_EQ(part(Part::BrokenOutline, k)->getPosition(), kOffScreen);
        if (k < 6) { EXPECT_TRUE(part(Part::BrokenOutline, k + 1)->isVisible()); }
    }
    // The counter ends at 6 and not at 7: the last touch mends the tooth and does not advance the
    // step.
    EXPECT_EQ(state().joinerStep, 6);
    EXPECT_EQ(brown->getTextureFile(), "Brown_Teeth" + std::to_string(t) + ".png");
    EXPECT_EQ(dark->getTextureFile(), "Grayscale_Teeth" + std::to_string(t) + ".png");
    // Seven moves were made with the joiner, yet its sound started once.
    EXPECT_EQ(audioEvents("play_effect", "cutting teeth joiner machien.mp3"), 1);
}

TEST_F(DentistToolsTest, TheShowerAndSaverWorkByWhereTheFingerIs) {
    struct Case {
        Vec2 finger;
        bool moves, fills, sprays;
    };
    // The three answers are separate: the tool may follow the finger without filling, and may fill
    // without showing the spray. Where the tool does not follow, it does not fill either.
    const Case cases[] = {
        {{250, 400}, true, true, true},   {{100, 500}, true, true, false},  {{450, 300}, true, false, false},
        {{650, 400}, false, false, false}, {{300, 560}, false, false, false},
        // The spray's left edge: it starts just past x 123.
        {{124, 400}, true, true, true},   {{123, 400}, true, true, false},
    };
    open(1, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
        const Sprite* shower = part(Part::ToolDragged, kWaterShower);
        pickUp(kWaterShower);
        // A first move to a point the shower accepts gives it a known position. A refused finger
        // position must then leave it exactly there.
        move({200, 380});
        const Vec2 before = shower->getPosition();
        move(c.finger);
        EXPECT_EQ(shower->getPosition(), c.moves ? c.finger : before);
        EXPECT_EQ(scheduled(&Dentist_View::Get_Water_In_Mouth), c.fills);
        // The spray is checked only where the shower followed the finger.
        if (c.moves) { EXPECT_EQ(nodeOfClass<ParticleSystem>()->isVisible(), c.sprays); }
        up(c.finger);
        // Lifting stops the filling wherever the finger was, so the next case starts with the
        // timer off.
        EXPECT_FALSE(scheduled(&Dentist_View::Get_Water_In_Mouth));
    }
}

TEST_F(DentistToolsTest, WaterRisesToTwentySixAndFallsToOneWhileTheFingerRests) {
    open(1, 8);
    // Starting two levels below the top avoids waiting for the whole mouth to fill.
    Access::setWaterLevel(view, 24);
    pickUp(kWaterShower);
    // This is the only move. The level then rises through the timer alone, one step in the first
    // quarter second.
    move({250, 400});
    seconds(0.25);
    EXPECT_EQ(state().waterLevel, 25);
    seconds(0.5);
    EXPECT_EQ(state().waterLevel, 26);
    EXPECT_EQ(part(Part::Water)->getTextureFile(), "water_ani26.png");
    EXPECT_FALSE(scheduled(&Dentist_View::Get_Water_In_Mouth));  // full: the timer stopped itself
    up({250, 400});

    // From level 2 a second is long enough to reach 1 and try to go further. The level holds at 1,
    // which is also the lowest picture used here.
    Access::setWaterLevel(view, 2);
    pickUp(kWaterSaver);
    move({450, 500});
    seconds(1.0);
    EXPECT_EQ(state().waterLevel, 1);
    EXPECT_EQ(part(Part::Water)->getTextureFile(), "water_ani1.png");
    EXPECT_TRUE(scheduled(&Dentist_View::Water_Out_From_Mouth));  // at the bottom it keeps running
    // Moving the saver up to y 600 takes it out of its working area and stops the draining before
    // the lift.
    move({450, 600});
    EXPECT_FALSE(scheduled(&Dentist_View::Water_Out_From_Mouth));
    up({450, 600});
}

TEST_F(DentistToolsTest, TheEyeDropsPutADropInAndThePatchGoesTwoSecondsLater) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient, 8);
        const DentistPatient& p = *dentistPatient(patient);
        const Sprite* patch = part(Part::RedPatchRight);
        pickUp(kEyeDrops);
        // One touch of the tip on the right patch starts it all: the lashes change, the bottle's
        // icon changes and the drop starts to fall.
        rub(kEyeDrops, patch->getPosition());
        EXPECT_EQ(part(Part::BlinkSprite)->getTextureFile(), p.dropsLashes);
        EXPECT_EQ(part(Part::ToolIcon, kEyeDrops)->getTextureFile(), "Blood_Bottle2.png");
        EXPECT_EQ(part(Part::EyeDrop)->numberOfRunningActions(), 1u);
        up(fingerFor(kEyeDrops, patch->getPosition()));
        EXPECT_EQ(part(Part::BlinkSprite)->getTextureFile(), p.blink);
        EXPECT_EQ(part(Part::ToolIcon, kEyeDrops)->getTextureFile(), "Blood_Bottle1.png");
        // The two waits bracket the two-second delay: at 1.9 s the patch is still there, at 2.1 s
        // it is gone. The lift does not cancel the treatment, and the left patch stays because
        // only the right one was touched.
        seconds(1.9);
        EXPECT_EQ(patch->getPosition(), p.redPatchRightAt);
        seconds(0.2);
        EXPECT_EQ(patch->getPosition(), kOffScreen);
        EXPECT_EQ(part(Part::RedPatchLeft)->getPosition(), p.redPatchLeftAt);
        const std::string lashes = part(Part::BlinkSprite)->getTextureFile();
        // Either blink frame is accepted, because the check may fall on the first or the second
        // picture.
        EXPECT_TRUE(lashes == p.blinkFrames[0] || lashes == p.blinkFrames[1]) << lashes;  // a blink after the drop
    }
}

TEST_F(DentistToolsTest, FrighteningToolsMakeThePatientCryHighUpOnly) {
    struct Case {
        int tool;
        float y;
        bool cries;
    };
    // The joiner frightens at y 350 but not at 290, so the limit lies between them. The brush and
    // the germ remover leave the patient calm even at heights where the others cause crying.
    const Case cases[] = {{kToothCutter, 350, true}, {kBlackMarkDrill, 350, true}, {kToothJoiner, 350, true},
                          {kToothJoiner, 290, false}, {kToothBrush, 350, false}, {kGermsRemover, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Dentist_View::kTools[c.tool].name);
        open(3, 8);
        pickUp(c.tool);
        move({600, c.y});
        EXPECT_EQ(state().eyeState, c.cries ? 2 : 1);
        EXPECT_EQ(part(Part::OpenEye)->isVisible(), !c.cries);
        // Crying takes the place of ordinary blinking, so the blink timer has to be off meanwhile.
        // The lift starts it again, otherwise the patient would never blink after a fright.
        EXPECT_EQ(scheduled(&Dentist_View::Character_Eye_Animation), !c.cries);
        up({600, c.y});
        EXPECT_EQ(state().eyeState, 1);
        EXPECT_TRUE(part(Part::OpenEye)->isVisible());
        EXPECT_TRUE(scheduled(&Dentist_View::Character_Eye_Animation));
    }
}

TEST_F(DentistToolsTest, TheEyesFollowTheFingerAndComeBackStraight) {
    open(1, 8);
    const Sprite* left = part(Part::EyeballLeft);
    const Vec2 eye = left->getPosition();
    // The touch starts away from the tools, so the moves steer nothing but the eyes.
    down({700, 900});
    move(eye + Vec2{100, 0});
    // The rotation is 10 minus the finger's direction, counted counterclockwise from the right in
    // 0 to 360 degrees. A finger straight to the right gives 10 - 0 = 10, one straight below gives
    // 10 - 270 = -260.
    EXPECT_FLOAT_EQ(left->getRotation(), 10.f);
    // The eyeball turns about an off-centre anchor while it follows. The lift must restore the
    // anchor along with the rotation, or the eye would stay shifted.
    EXPECT_EQ(left->getAnchorPoint(), Vec2(0.28f, 0.28f));
    move(eye + Vec2{0, -100});
    EXPECT_NEAR(left->getRotation(), 10.f - 270.f, 1e-3);
    up(eye);
    EXPECT_EQ(left->getRotation(), 0.f);
    EXPECT_EQ(left->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Both half turns must come out as 180, so -180 is folded onto the positive side.
    EXPECT_EQ(Dentist_View::changingAngleAccordingToCoordinateSystem({}, {}, -180.f), 180.f);
    EXPECT_EQ(Dentist_View::changingAngleAccordingToCoordinateSystem({}, {}, 180.f), 180.f);
}

TEST_F(DentistToolsTest, TheCutterSnapsToTheLastToothItTouchesAndOpensTheChooser) {
    open(1, 8);
    const Sprite* cutter = part(Part::ToolDragged, kToothCutter);
    const Vec2 upper4 = kUpperTeeth[4], lower9 = kLowerTeeth[9];
    pickUp(kToothCutter);
    move(fingerFor(kToothCutter, upper4));
    EXPECT_EQ(state().cutUpperTooth, 4);
    // The cutter leaves the finger and snaps to 120 points below the tooth's centre.
    EXPECT_EQ(cutter->getPosition(), (Vec2{upper4.x, upper4.y - 120}));
    // The scan goes on to tooth 5, misses it and starts the cutter again.
    EXPECT_FALSE(state().cutterParked);
    EXPECT_EQ(cutter->numberOfRunningActions(), 1u);
    move(fingerFor(kToothCutter, lower9));
    // Touching a lower tooth drops the upper pick. Zero means no tooth, and one tooth at a time
    // can be picked.
    EXPECT_EQ(state().cutUpperTooth, 0);
    EXPECT_EQ(state().cutLowerTooth, 9);
    EXPECT_TRUE(state().cutterParked);  // the last tooth: nothing after it restarts the cutter
    EXPECT_EQ(cutter->numberOfRunningActions(), 0u);
    EXPECT_EQ(cutter->getTextureFile(), "Tooth_Cutter1.png");
    // Lifting while a tooth is picked opens the chooser, with its eight choices moved from off
    // screen into their slots.
    up(fingerFor(kToothCutter, lower9));
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(part(Part::ReplacementChoice, k)->isVisible());
        EXPECT_EQ(part(Part::ReplacementChoice, k)->getPosition(), kChooserSlots[k]);
    }
    EXPECT_TRUE(part(Part::ReplacementBackground)->isVisible());

    // Tapping a tool closes it for that touch; the pick still stands, so it opens again.
    down(pickUpPoint(kToothBrush));
    EXPECT_FALSE(part(Part::ReplacementBackground)->isVisible());
    // Closing also parks the choices off screen, where a tap cannot reach them.
    EXPECT_EQ(part(Part::ReplacementChoice, 1)->getPosition(), kOffScreen);
    up(pickUpPoint(kToothBrush));
    EXPECT_TRUE(part(Part::ReplacementBackground)->isVisible());

    // Dragged again and lifted away from every tooth: no pick, no chooser (the
    // touch on the cutter's icon closed the one still open).
    drag(kToothCutter, {{600, 800}});
    // This drag ends away from the teeth, so the earlier pick of lower tooth 9 is dropped as well.
    // Otherwise the lift would open the chooser again.
    EXPECT_EQ(state().cutLowerTooth, 0);
    EXPECT_FALSE(part(Part::ReplacementBackground)->isVisible());
}

TEST_F(DentistToolsTest, ReplacingAToothClearsWhatLiesStrictlyInsideAndReplacesAnEarlierReplacement) {
    open(1, 8);
    const Vec2 at = kLowerTeeth[4];  // half size 26
    // 25 is less than 26 on both axes, so this mark is cleared. The next one differs by exactly 26
    // across, and the comparison is strict.
    Access::place(view, Part::GreenMark, 1, at + Vec2{25, -25});
    Access::place(view, Part::GreenMark, 2, at + Vec2{26, 0});  // on the edge: stays
    Access::place(view, Part::Germ, 1, at);
    Access::place(view, Part::BlackMark, 6, at);  // mark 6 is never cleared
    // A failed ASSERT leaves only this lambda, not the whole test. The tap chooses a slot and so
    // needs the chooser that the lift at the end of the drag has opened.
    auto cutAndChoose = [&](int choice) {
        drag(kToothCutter, {fingerFor(kToothCutter, at)});
        ASSERT_EQ(state().cutLowerTooth, 4);
        tap(kChooserSlots[choice]);
    };
    cutAndChoose(3);
    EXPECT_EQ(part(Part::GreenMark, 1)->getPosition(), kOffScreen);
    EXPECT_EQ(part(Part::GreenMark, 2)->getPosition(), (at + Vec2{26, 0}));
    EXPECT_EQ(part(Part::Germ, 1)->getPosition(), kOffScreen);
    EXPECT_EQ(part(Part::BlackMark, 6)->getPosition(), at);
    // Fetched after the choice, because the replacement is a new sprite that takes the gray
    // tooth's slot. White and brown keep their sprites but are hidden.
    const Sprite* fresh = part(Part::GrayLower, 4);
    EXPECT_EQ(fresh->getTextureFile(), "Extra_Teeth3.png");
    EXPECT_TRUE(fresh->isFlipY());
    EXPECT_FLOAT_EQ(fresh->getScaleX(), 0.95f);
    EXPECT_EQ(fresh->getZOrder(), 10);
    EXPECT_FALSE(part(Part::WhiteLower, 4)->isVisible());
    EXPECT_FALSE(part(Part::BrownLower, 4)->isVisible());
    EXPECT_EQ(state().cutLowerTooth, 0);
    EXPECT_FALSE(part(Part::ReplacementBackground)->isVisible());

    // The second round cuts a tooth that is already a replacement. The first replacement must
    // leave the scene, so the pointer fresh must not be used from here on.
    cutAndChoose(5);
    EXPECT_EQ(part(Part::GrayLower, 4)->getTextureFile(), "Extra_Teeth5.png");
    EXPECT_EQ(spriteWithPicture("Extra_Teeth3.png"), nullptr);
    // Filtering by z-order leaves out the black mark that still lies on the same point. A count of
    // four would mean that the earlier replacement was left behind.
    EXPECT_EQ(nodesWhere([](Node* n) { return n->getPosition() == kLowerTeeth[4] && n->getZOrder() == 10; }).size(),
              3u);  // brown, white and the one replacement
}

TEST_F(DentistToolsTest, EachReplacedToothClearsItsOwnRectangleAndTakesItsOwnScale) {
    // Half sizes of the clearing rectangle and the new tooth's scale, teeth 1 to 9.
    const float upperHalf[10] = {0, 16, 16, 22, 26, 26, 26, 22, 22, 11};
    // The two rows are not alike: tooth 8 has 22 above and 16 below, tooth 9 has 11 above and 16
    // below. The scales further down are shared by both rows. Slot 0 is unused because teeth count
    // from 1.
    const float lowerHalf[10] = {0, 16, 16, 22, 26, 26, 26, 22, 16, 16};
    const float scale[10] = {0, 0.45f, 0.65f, 0.8f, 0.95f, 0.99f, 0.95f, 0.8f, 0.65f, 0.45f};
    for (bool upper : {true, false}) {
        for (int i = 1; i <= 9; ++i) {
            SCOPED_TRACE(std::string(upper ? "upper " : "lower ") + std::to_string(i));
            // A new chair for each tooth, so that no earlier replacement, moved germ or moved mark
            // affects the next one.
            open(1, 8);
            const Vec2 at = (upper ? kUpperTeeth : kLowerTeeth)[i];
            const float d = (upper ? upperHalf : lowerHalf)[i];
            // Just inside the rectangle across and up, and on its edge.
            Access::place(view, Part::Germ, 1, at + Vec2{d - 0.5f, 0});
            // Four probes test both axes. For upper tooth 3, with half size 22, the germ at +21.5
            // across and the mark at -21.5 down must go, while those at -22 and +22 lie on the
            // edge and must stay.
            Access::place(view, Part::GreenMark, 1, at + Vec2{0, 0.5f - d});
            Access::place(view, Part::Germ, 5, at + Vec2{-d, 0});
            Access::place(view, Part::GreenMark, 2, at + Vec2{0, d});
            // The cutter's tip is wider than a tooth: touch the marker at its left
            // edge, so that the next tooth's marker stays clear of it.
            drag(kToothCutter, {fingerFor(kToothCutter, at - Vec2{27, 0})});
            // If the tip had touched the neighbour too, a different tooth would be picked and
            // every check below would mislead, so the test stops here.
            ASSERT_EQ(upper ? state().cutUpperTooth : state().cutLowerTooth, i);
            tap(kChooserSlots[1]);
            EXPECT_EQ(part(Part::Germ, 1)->getPosition(), kOffScreen);
            EXPECT_EQ(part(Part::GreenMark, 1)->getPosition(), kOffScreen);
            EXPECT_EQ(part(Part::Germ, 5)->getPosition(), at + Vec2(-d, 0));
            EXPECT_EQ(part(Part::GreenMark, 2)->getPosition(), at + Vec2(0, d));
            const Sprite* fresh = part(upper ? Part::GrayUpper : Part::GrayLower, i);
            EXPECT_EQ(fresh->getTextureFile(), "Extra_Teeth1.png");
            EXPECT_FLOAT_EQ(fresh->getScaleX(), scale[i]);
        }
    }
}

TEST_F(DentistToolsTest, PullingTheBrokenToothTakesItsOutlineEvenWhenHalfTraced) {
    open(1, 8);
    const BrokenToothLayout& b = kBrokenLayouts[state().brokenLayout];
    // Trace past point 4, so its own position no longer lies on the tooth.
    pickUp(kToothJoiner);
    // The points are traced where the layout puts them, close together. Four moves still take just
    // four points, as the step of 5 below confirms.
    for (int k = 1; k <= 4; ++k) rub(kToothJoiner, part(Part::BrokenOutline, k)->getPosition());
    // The finger is lifted with the tip off screen, away from every point, so that the lift itself
    // traces nothing.
    up(fingerFor(kToothJoiner, kOffScreen));
    ASSERT_EQ(state().joinerStep, 5);
    ASSERT_EQ(part(Part::BrokenOutline, 4)->getPosition(), kOffScreen);
    const Vec2 at = b.upper ? kUpperTeeth[b.tooth] : kLowerTeeth[b.tooth];
    drag(kToothCutter, {fingerFor(kToothCutter, at)});
    tap(kChooserSlots[1]);
    // Points 5 and 6 have not been traced. If they stayed after the tooth is gone, an outline
    // would hang over the new tooth and could still be joined.
    EXPECT_EQ(part(Part::BrokenOutline, 5)->getPosition(), kOffScreen);
    EXPECT_EQ(part(Part::BrokenOutline, 6)->getPosition(), kOffScreen);
    const Sprite* fresh = part(b.upper ? Part::GrayUpper : Part::GrayLower, b.tooth);
    EXPECT_EQ(fresh->getTextureFile(), "Extra_Teeth1.png");
}

TEST_F(DentistToolsTest, TheXrayLensFollowsAboveTheMouthAndGlidesHome) {
    open(1, 8);
    // A touch that begins away from the lens must not grab it, even though the finger moves on
    // afterwards.
    down({100, 900});
    move({500, 600});
    EXPECT_EQ(part(Part::XrayLens)->getPosition(), Vec2(680, 750));  // not grabbed
    up({500, 600});
    down({680, 750});
    move({500, 600});
    EXPECT_EQ(part(Part::XrayLens)->getPosition(), Vec2(500, 600));
    EXPECT_EQ(part(Part::XrayFrame)->getPosition(), Vec2(500, 600));
    // At y 300 the finger is too low for the lens, which waits at its last accepted place and does
    // not jump. The level button stays hidden as long as the drag lasts.
    move({400, 300});
    EXPECT_EQ(part(Part::XrayLens)->getPosition(), Vec2(500, 600));
    EXPECT_EQ(levelMenu()->getPosition(), Dentist_View::kOutOfSight);
    up({400, 300});
    EXPECT_EQ(levelMenu()->getPosition(), Vec2(90, 800));
    // The glide home takes time, so the position is checked shortly after half a second and not
    // right after the lift.
    seconds(0.55);
    EXPECT_EQ(part(Part::XrayLens)->getPosition(), Vec2(680, 750));
}

TEST_F(DentistToolsTest, TheHintShowsOncePerDragAboveTwoHundred) {
    struct Case {
        int tool;
        float y;
        const char* hint;  // nullptr: none shows
    };
    // The brush at 250 and at 190 lies on either side of the limit of 200. The shower and the
    // saver show no hint even well above it.
    const Case cases[] = {{kToothBrush, 250, "hint8.png"},   {kToothBrush, 190, nullptr},
                          {kEyeDrops, 600, "hint7.png"},      {kWaterShower, 400, nullptr},
                          {kWaterSaver, 500, nullptr},        {kToothCutter, 800, "Hint_Image2.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Dentist_View::kTools[c.tool].name);
        open(1, 8);
        pickUp(c.tool);
        move({300, c.y});
        EXPECT_EQ(part(Part::HintImage)->isVisible(), c.hint != nullptr);
        if (c.hint) {
            EXPECT_EQ(part(Part::HintImage)->getTextureFile(), c.hint);
            // The cleared flag is what keeps later moves of the same drag from starting the fade
            // again. The lift sets it, so the next drag shows its hint.
            EXPECT_FALSE(state().hintReady);
            EXPECT_EQ(part(Part::HintImage)->numberOfRunningActions(), 1u);  // its fade-in
            move({310, c.y});
            EXPECT_EQ(part(Part::HintImage)->numberOfRunningActions(), 1u);  // once per drag: no second fade
        }
        up({300, c.y});
        EXPECT_FALSE(part(Part::HintImage)->isVisible());
        EXPECT_TRUE(state().hintReady);
    }
}

TEST_F(DentistToolsTest, WorkSoundsLoopFromTheFirstMoveAndStopAtTheLift) {
    struct Case {
        int tool;
        const char* sound;
    };
    const Case cases[] = {{kToothBrush, "Tooth Brush.m4a"},
                          {kGermsRemover, "geams cleaner.mp3"},
                          {kToothJoiner, "cutting teeth joiner machien.mp3"},
                          {kWaterShower, "Water_Shower.m4a"},
                          {kWaterSaver, "Water Saver New.m4a"},
                          {kEyeDrops, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Dentist_View::kTools[c.tool].name);
        open(1, 8);
        director().audio().clearEvents();
        pickUp(c.tool);
        // Five points off the pick-up point, the tool has barely moved. The sound must start with
        // the first move, without waiting for the tool to reach the mouth.
        const Vec2 overTray = pickUpPoint(c.tool) + Vec2{5, 5};
        for (int i = 0; i < 5; ++i) move(overTray);
        int loops = 0;
        // Counts effects started with the loop flag, whatever their file, so a second loop under
        // another name would show up too.
        for (const auto& e : director().audio().events()) loops += e.what == "play_effect" && e.loop;
        EXPECT_EQ(loops, c.sound ? 1 : 0);
        if (c.sound) { EXPECT_EQ(played(c.sound), 1); }
        up(overTray);
        // The stop has to be the last event. A sound started after it would go on with no tool in
        // hand.
        EXPECT_EQ(director().audio().events().back().what, "stop_all_effects");
        EXPECT_TRUE(state().soundReady);
    }
}

TEST_F(DentistToolsTest, ADraggedToolLeavesTheTrayOnlyAboveItAndComesBack) {
    open(1, 8);
    // The tray's top line is y 150: the tool comes out of it only above.
    struct Case {
        float y;
        bool out;
    };
    for (const Case& c : {Case{140, false}, Case{150, false}, Case{151, true}, Case{199, true}, Case{400, true}}) {
        SCOPED_TRACE(c.y);
        pickUp(kToothBrush);
        move({300, c.y});
        EXPECT_EQ(part(Part::ToolIcon, kToothBrush)->isVisible(), !c.out);
        EXPECT_EQ(part(Part::ToolDragged, kToothBrush)->isVisible(), c.out);
        if (c.out) { EXPECT_EQ(part(Part::ToolDragged, kToothBrush)->getPosition(), Vec2(300, c.y)); }
        EXPECT_EQ(levelMenu()->getPosition(), Dentist_View::kOutOfSight);  // any dragged tool hides it
        // The last case keeps the finger down, so that the lift and the tool's return can be
        // checked below.
        if (c.y != 400) up({300, c.y});
    }
    up({300, 400});
    EXPECT_TRUE(part(Part::ToolIcon, kToothBrush)->isVisible());
    EXPECT_FALSE(part(Part::ToolDragged, kToothBrush)->isVisible());
    // The dropped tool waits at its own far point, not where the stains go.
    EXPECT_EQ(part(Part::ToolDragged, kToothBrush)->getPosition(), Vec2(410000, 465454));
    // The selection has to be cleared, or the next move would go on dragging the brush.
    EXPECT_EQ(state().selectedTool, kNoTool);

    // A tap alone never shows the tool out of the tray.
    tap(pickUpPoint(kBlackMarkDrill));
    EXPECT_TRUE(part(Part::ToolIcon, kBlackMarkDrill)->isVisible());
    EXPECT_FALSE(part(Part::ToolDragged, kBlackMarkDrill)->isVisible());
}

TEST_F(DentistToolsTest, ACancelledTouchLeavesTheToolOutUntilTheNextTouchEndsWhicheverToolThatIs) {
    open(1, 8);
    pickUp(kToothBrush);
    move({300, 400});
    touch(TouchPhase::Cancelled, {300, 400});
    // A cancel does not put the tool back the way a lift does: the brush and its hint stay on
    // screen.
    EXPECT_TRUE(part(Part::ToolDragged, kToothBrush)->isVisible());
    EXPECT_TRUE(part(Part::HintImage)->isVisible());
    // A complete drag with another tool ends in a lift, which puts back every tool that is out and
    // not just the one it dragged. That also clears the brush.
    drag(kGermsRemover, {{400, 500}});
    EXPECT_FALSE(part(Part::ToolDragged, kToothBrush)->isVisible());
    EXPECT_TRUE(part(Part::ToolIcon, kToothBrush)->isVisible());
    EXPECT_FALSE(part(Part::ToolDragged, kGermsRemover)->isVisible());
    EXPECT_FALSE(part(Part::HintImage)->isVisible());
}

TEST_F(DentistToolsTest, ATouchIsReadWhereTheDirectorPutItWhateverTheFrameSize) {
    // Frames whose pixels do not map back onto design points exactly: a point
    // converted again from the frame's pixels would land a little off.
    for (const auto& [w, h] : {std::pair{768, 1024}, std::pair{1080, 2340}, std::pair{333, 777}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Set before the chair opens, so the whole touch sequence runs with this frame size.
        director().setFrameSize(w, h);
        open(1, 8);
        pickUp(kToothBrush);
        // Fractional coordinates make any rounding visible. The checks below use exact equality on
        // purpose: converting the point a second time would fail them.
        const Vec2 finger{300.3f, 400.7f};
        move(finger);
        EXPECT_EQ(part(Part::ToolDragged, kToothBrush)->getPosition(), finger);
        EXPECT_EQ(part(Part::ToolTip, kToothBrush)->getPosition(), finger + Dentist_View::kTools[kToothBrush].tipOffset);
        up(finger);
    }
}

TEST_F(DentistToolsTest, BadInputNeverBreaksTheChair) {
    open(2, 8);
    up({300, 400});  // a lift without a down
    EXPECT_EQ(state().selectedTool, kNoTool);
    // Two fingers at once: one of them is read, both lifts end the job.
    director().dispatchTouches(TouchPhase::Began, {RawTouch{1, 89, 1024 - 154}, RawTouch{2, 600, 100}});
    director().dispatchTouches(TouchPhase::Moved, {RawTouch{1, 300, 600}, RawTouch{2, 620, 120}});
    director().dispatchTouches(TouchPhase::Ended, {RawTouch{2, 620, 120}});
    director().dispatchTouches(TouchPhase::Ended, {RawTouch{1, 300, 600}});
    frames(2);
    EXPECT_EQ(state().selectedTool, kNoTool);
    for (int n = 1; n <= kToolCount; ++n) EXPECT_TRUE(part(Part::ToolIcon, n)->isVisible());

    // The back key mid-drag, with the drill timer running: the chair goes and takes its sounds along.
    Access::place(view, Part::BlackMark, 1, kClearSpot);
    pickUp(kBlackMarkDrill);
    rub(kBlackMarkDrill, kClearSpot);
    // Without a running timer the back key would have nothing to clean up, and the rest of the
    // test would prove nothing.
    ASSERT_TRUE(scheduled(&Dentist_View::Remove_Black_Mark));
    // The second press comes before the frame in which the scene changes. It must not leave a
    // second time and carry the player past level selection.
    director().dispatchBackKey();
    director().dispatchBackKey();
    frames(1);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
    EXPECT_EQ(director().audio().events().back().what, "stop_all_effects");
    // The finger lifts after its chair is gone. Three seconds is as long as the drill needs to
    // finish a mark, so a timer that had survived would have fired by then.
    up(fingerFor(kBlackMarkDrill, kClearSpot));
    seconds(3.0);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
}

TEST_F(DentistToolsTest, TheLevelButtonLeavesForLevelSelection) {
    open(4, 8);
    tap({90, 800});
    // The button and the layer's touches are switched off at once, while the chair still runs
    // until the next frame. A second tap in between cannot leave twice. view is not used after
    // that frame.
    EXPECT_FALSE(levelButton()->isEnabled());
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(played("other button.mp3"), 1);
    frames(1);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
}

TEST_F(DentistToolsTest, ThePaintButtonHandsTheStudioAPictureWithoutTheButtons) {
    open(3, 8);
    // Brushing two teeth first changes the scene, so the picture has to show the mouth as it was
    // played and not a newly opened one.
    drag(kToothBrush, {fingerFor(kToothBrush, kUpperTeeth[5]), fingerFor(kToothBrush, kUpperTeeth[6])});
    Node* paintMenu = itemWithPicture("monsterpaint.png")->getParent();
    tap({100, 640});
    // What the snapshot must show: the scene as it is, the buttons out of the
    // picture. The chair is still running until the next frame.
    EXPECT_EQ(levelMenu()->getPosition(), Dentist_View::kOutOfSight);
    EXPECT_EQ(paintMenu->getPosition(), Dentist_View::kOutOfSight);
    // Drawn by the test itself before the frame that replaces the chair. Afterwards the running
    // scene would be the studio.
    Image expected(768, 1024);
    director().drawScene(expected);
    frames(1);
    EXPECT_EQ(runningLayerClass(), "Design");
    // The file is written behind the frames; the studio already shows the
    // picture it will hold, texel for texel.
    finishPendingSaves();
    // Reading the file is valid only after the pending saves have finished. Before that it may be
    // absent or incomplete.
    const auto saved = loadPngFile((dataDir_ / "Image_Save.png").string());
    ASSERT_TRUE(saved.has_value());
    // The comparison below uses one index for both pixel arrays, so they must have the same size.
    ASSERT_EQ(saved->width, 768);
    ASSERT_EQ(saved->height, 1024);
    std::size_t differing = 0;
    // Pixels take four bytes each. The inner loop compares the three colour bytes and leaves out
    // alpha. Counting the differences makes a failure report one number and not two whole buffers.
    for (std::size_t i = 0; i < expected.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) differing += saved->pixels[i + c] != expected.pixels[i + c];
    EXPECT_EQ(differing, 0u);
    Sprite* shown = spriteWithPicture("Image_Save.png");
    ASSERT_NE(shown, nullptr);
    // The texture on screen is compared with the file in all four channels, so the studio must
    // already use what the file holds and not an earlier picture of the same name.
    EXPECT_EQ(shown->getTexture()->image().pixels, saved->pixels);
}

TEST_F(DentistToolsTest, ThePaintButtonWithAnUnwritableFolderStillOpensTheStudio) {
    open(1, 8);
    // A folder that cannot be made: its parent is a plain file.
    { std::FILE* f = std::fopen((dataDir_ / "plain").c_str(), "w"); std::fclose(f); }
    // The path is changed after the chair has opened, so only the saving of the picture meets the
    // bad folder.
    FileUtils::shared().setWritablePath((dataDir_ / "plain" / "data").string());
    // Emptied so that a match for the message can come only from this tap.
    clearLogRecord();
    tap({100, 640});
    frames(1);
    // The studio must open without waiting for the save to succeed. The failure is looked for in
    // the log only once the pending saves are done.
    EXPECT_EQ(runningLayerClass(), "Design");
    finishPendingSaves();
    EXPECT_TRUE(logContains("could not save"));
}
