/*
 * Runs the exam room layer for four patients through simulated taps, direct method calls and
 * stepped time, then checks its sprites, menus, sounds, flags and note marks. The inherited
 * fixture opens a room and leaves the layer in `room`; tap, seconds and frames then feed input and
 * time into it. Several tests call tick methods such as Injury_Remover_Counter by hand instead of
 * waiting for a schedule, so their expected values are per call. Sounds are checked through the
 * director's audio log, which is read from an index saved before the action. Parked sprites are
 * recognised by their position at kOffScreen, not by visibility.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "exam/Char1_Play_Area.h"
#include "exam/Char2_Play_Area.h"
#include "exam/Char3_Play_Area.h"
#include "exam/Char4_Play_Area.h"
#include "common/Globals.h"
#include "shell/Level_Selection.h"
#include "shell/MenuPanel.h"
#include "common/SceneRegistry.h"
#include "fw/particle_system.h"
#include "exam_fixture.h"

using namespace fw;

namespace {
class ExamRoomTest : public ExamFixture {
protected:
    // Formats log entries from index `from` onward as "what:file", so an event without a file ends
    // in a colon, as in "stop_all_effects:". Callers save events().size() before the action and
    // pass it here, which keeps earlier sounds out of the comparison.
    std::vector<std::string> audioSince(std::size_t from) {
        std::vector<std::string> out;
        const auto& ev = director().audio().events();
        for (std::size_t i = from; i < ev.size(); ++i) out.push_back(ev[i].what + ":" + ev[i].file);
        return out;
    }
    std::string faceImage() const { return room->face->getTextureFile(); }
    // Puts a band-aid straight into the room without going through the picker, so none of the
    // room's tag counters move. The position is copied once, and moving the target afterwards
    // would leave the band-aid behind.
    Sprite* bandaidOn(Node* target, int tag) {
        Sprite* b = Sprite::create("Bandaid_Color1.png");
        b->setPosition(target->getPosition());
        room->addChild(b, 30, tag);
        return b;
    }
};

// One row of expected values per patient; `anchor` is shared by both eyes, and `faceAt` also
// serves for the blink overlay, which has to lie exactly over the face.
struct PatientCase {
    int patient;
    const char* body;
    Vec2 bodyAt, faceAt, leftEye, rightEye, anchor;
    // Frame files in playing order: the eye closes and reopens through the same pictures, with the
    // most closed one listed once. Three pictures give five entries (0 1 2 1 0), while patient 3
    // has four and so gives seven (0 1 2 3 2 1 0).
    std::vector<std::string> blink;
    // True where the room builds the top menus that ignore touches; where it is false, the test
    // expects the inertTopMenus pointer to be null.
    bool inert;
};
}  // namespace

TEST_F(ExamRoomTest, EachPatientIsBuiltFromItsTable) {
    const std::vector<PatientCase> cases = {
        {1, "Monster1_Body.png", {384, 375}, {384, 760}, {320, 785}, {445, 790}, {0.3f, 0.3f},
         {"Monster1_Eye_Close0.png", "Monster1_Eye_Close1.png", "Monster1_Eye_Close2.png", "Monster1_Eye_Close1.png",
          "Monster1_Eye_Close0.png"},
         false},
        {2, "Monster2_Body.png", {384, 380}, {384, 750}, {317, 735}, {428, 735}, {0.3f, 0.3f},
         {"Monster2_Eye_Close0.png", "Monster2_Eye_Close1.png", "Monster2_Eye_Close2.png", "Monster2_Eye_Close1.png",
          "Monster2_Eye_Close0.png"},
         false},
        {3, "Monster3_Body.png", {384, 375}, {384, 760}, {315, 723}, {430, 723}, {0.3f, 0.3f},
         {"Monster3_Eye_Close0.png", "Monster3_Eye_Close1.png", "Monster3_Eye_Close2.png", "Monster3_Eye_Close3.png",
          "Monster3_Eye_Close2.png", "Monster3_Eye_Close1.png", "Monster3_Eye_Close0.png"},
         true},
        {4, "Monster4_Body.png", {395, 355}, {384, 760}, {320, 750}, {455, 750}, {0.1f, 0.1f},
         {"Monster4_Eye_Close0.png", "Monster4_Eye_Close1.png", "Monster4_Eye_Close2.png", "Monster4_Eye_Close1.png",
          "Monster4_Eye_Close0.png"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patient);
        // Cleared before each open so that the screen name and the single mainScreenFalse call
        // checked below belong to this patient and not to an earlier pass of the loop.
        clearHostCallRecord();
        open(c.patient);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->className(), "Char" + std::to_string(c.patient) + "_Play_Area");
        const std::string n = std::to_string(c.patient);
        EXPECT_EQ(room->body->getTextureFile(), c.body);
        EXPECT_TRUE(near(room->body->getPosition(), c.bodyAt));
        EXPECT_EQ(faceImage(), "Monster" + n + "_Sad.png");
        EXPECT_TRUE(near(room->face->getPosition(), c.faceAt));
        EXPECT_TRUE(near(room->blinkOverlay->getPosition(), c.faceAt));
        EXPECT_EQ(room->leftEye->getTextureFile(), "Monster" + n + "_Eye_Left.png");
        EXPECT_EQ(room->rightEye->getTextureFile(), "Monster" + n + "_Eye_Right.png");
        EXPECT_TRUE(near(room->leftEye->getPosition(), c.leftEye));
        EXPECT_TRUE(near(room->rightEye->getPosition(), c.rightEye));
        EXPECT_TRUE(near(room->leftEye->getAnchorPoint(), c.anchor));
        EXPECT_TRUE(near(room->rightEye->getAnchorPoint(), c.anchor));
        EXPECT_EQ(room->leftEye->getZOrder(), 2);

        std::vector<std::string> frames;
        for (const auto& f : room->blinkAnimation->frames()) frames.push_back(f.file);
        EXPECT_EQ(frames, c.blink);  // every frame file exists, or the animation would have dropped it
        EXPECT_EQ(room->blinkOverlay->numberOfRunningActions(), 1u);
        EXPECT_EQ(room->feverMask->getTextureFile(), "Fever_Facemask_Monster" + n + ".png");

        // Arguments of every sendScreen call are joined into one list. Comparing it with a
        // one-element list therefore checks the name and also that it was sent exactly once.
        std::vector<std::string> screens;
        for (const auto& call : hostCallRecord())
            if (call.method == "sendScreen") screens.insert(screens.end(), call.args.begin(), call.args.end());
        EXPECT_EQ(screens, std::vector<std::string>{"Quibbleton_Char" + n + "_Play_Area"});
        EXPECT_EQ(hostCalls("mainScreenFalse"), 1);

        // Patient 2's viewer starts 400 points higher than the one in the other three rooms.
        const Vec2 viewer = c.patient == 2 ? Vec2{670, 610} : Vec2{670, 210};
        EXPECT_TRUE(near(room->xrayViewer->getPosition(), viewer));

        if (c.inert) {
            seconds(0.6);
            ASSERT_NE(room->inertTopMenus[0], nullptr);
            EXPECT_TRUE(near(room->inertTopMenus[0]->getPosition(), {100, 850}));
            EXPECT_TRUE(near(room->inertTopMenus[2]->getPosition(), {100, 845}));
            for (Menu* m : room->inertTopMenus) EXPECT_FALSE(m->isTouchEnabled());
            EXPECT_NE(itemWithPicture("Menu_Soundon.png"), nullptr);
            // The tap lands right on the first inert menu. No new sound and no change of layer
            // together show that the press was ignored.
            const auto before = soundsPlayed().size();
            tap({100, 850});
            EXPECT_EQ(soundsPlayed().size(), before);
            EXPECT_EQ(runningLayerClass(), "Char" + n + "_Play_Area");
        } else {
            EXPECT_EQ(room->inertTopMenus[0], nullptr);
            EXPECT_EQ(itemWithPicture("Menu_Home.png"), nullptr);
        }
    }
}

TEST_F(ExamRoomTest, PagingDimsTheEndsAndSwapsTheTray) {
    open(1);
    // Lists the tool slots whose panels are not parked. Pages hold four slots each, so page p
    // shows slots 4(p-1) to 4p-1: page 2 gives 4 to 7.
    auto slotsShown = [&] {
        std::vector<int> shown;
        for (int i = 0; i < Play_Area::kToolCount; ++i)
            if (room->toolPanels[i]->getPosition() != kOffScreen) shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(slotsShown(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(room->previousPageItem->getOpacity(), 50);
    EXPECT_EQ(room->nextPageItem->getOpacity(), 255);
    tap({40, 240});  // dimmed: takes no touch
    EXPECT_EQ(room->Tray_Page, 1);
    EXPECT_TRUE(near(room->plate->getPosition(), {1000, 285}));

    // A flag and a marker are switched on first so that the page turn has something to clear.
    // Turning a page drops the tool in use, otherwise it would stay active with its button gone
    // from the tray.
    room->Tool_Flags[Tool::Drip] = true;
    room->markers[kMarkFever]->setVisible(true);
    tap({140, 240});
    EXPECT_EQ(room->Tray_Page, 2);
    EXPECT_FALSE(room->Tool_Flags[Tool::Drip]);
    EXPECT_FALSE(room->markers[kMarkFever]->isVisible());
    EXPECT_EQ(slotsShown(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(near(room->toolPanels[5]->getPosition(), {285, 90}));
    // The plate belongs to page 1 and is parked when that page leaves, while the x-ray viewer and
    // lens must be in place on page 2.
    EXPECT_EQ(room->plate->getPosition(), kOffScreen);
    EXPECT_TRUE(near(room->xrayViewer->getPosition(), {670, 210}));
    EXPECT_TRUE(near(room->xrayLens->getPosition(), {660, 315}));
    EXPECT_EQ(room->previousPageItem->getOpacity(), 255);
    EXPECT_EQ(room->nextPageItem->getOpacity(), 255);
    EXPECT_TRUE(room->previousPagePanel->isEnabled());

    tap({140, 240});
    EXPECT_EQ(room->Tray_Page, 3);
    EXPECT_EQ(slotsShown(), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(room->nextPageItem->getOpacity(), 50);
    EXPECT_FALSE(room->nextPagePanel->isEnabled());
    tap({140, 240});
    EXPECT_EQ(room->Tray_Page, 3);

    room->NextAction();  // called past the end, it only clears and sounds
    EXPECT_EQ(room->Tray_Page, 3);
    tap({40, 240});
    EXPECT_EQ(room->Tray_Page, 2);
    // The four sounds are two taps forward, the direct NextAction call and the tap back. The two
    // taps on dimmed buttons add none.
    EXPECT_EQ(played("BtnpressSound.mp3"), 4);
}

TEST_F(ExamRoomTest, DisabledToolButtonsTakeNoTouch) {
    open(1);
    // This first tap proves that the point hits a working button, so the silence after disabling
    // cannot be put down to a miss.
    tap({90, 93});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"BtnpressSound.mp3"});
    room->Enable_Disable_Button(false);
    for (MenuPanel* p : room->toolPanels) EXPECT_FALSE(p->isEnabled());
    EXPECT_FALSE(room->noteMenu->isEnabled());
    tap({90, 93});
    EXPECT_EQ(soundsPlayed().size(), 1u);
    room->Enable_Disable_Button(true);
    for (MenuPanel* p : room->toolPanels) EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(room->noteMenu->isEnabled());
}

TEST_F(ExamRoomTest, LayoutsPlaceAilmentsAtTheTablePoints) {
    for (int patient : {1, 2, 4}) {
        std::set<int> seen;
        // The seed decides which layout is picked, so up to 39 seeds are tried until all three
        // layouts have turned up. A seed that repeats a layout is skipped, because its positions
        // have been checked already.
        for (std::uint64_t seed = 1; seed < 40 && seen.size() < 3; ++seed) {
            open(patient, seed);
            if (!seen.insert(room->layout()).second) continue;
            SCOPED_TRACE(::testing::Message() << "patient " << patient << " layout " << room->layout());
            const InjuryLayout& l = patientData(patient).layouts[room->layout()];
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(near(room->fractures[i]->getPosition(), l.fractures[i]));
                EXPECT_EQ(room->Fracture_Side[i], l.fractureSides[i]);
                // Plaster markers must sit exactly on their fractures, hence the exact comparison
                // here where table values are compared with a tolerance.
                EXPECT_EQ(room->markers[kMarkPlaster1 + i]->getPosition(), room->fractures[i]->getPosition());
            }
            for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(room->wounds[i]->getPosition(), l.wounds[i]));
            for (int i = 0; i < 8; ++i) EXPECT_TRUE(near(room->splinters[i]->getPosition(), l.splinters[i]));
            // Eye spots are read from the patient and not from the layout, so they stay the same
            // whichever layout is drawn.
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(near(room->eyeSpots[i]->getPosition(), patientData(patient).eyeSpots[i]));
            EXPECT_EQ(room->fractures[1]->getRotation(), 60.f);
            seconds(2);  // placed once: nothing moves them later
            EXPECT_TRUE(near(room->wounds[0]->getPosition(), l.wounds[0]));
        }
        // Fails if the seeds did not reach all three layouts, so a layout cannot go unchecked
        // unnoticed.
        EXPECT_EQ(seen.size(), 3u) << "patient " << patient;
    }
    // A few entries read against the printed tables, so a slip in the data shows here too.
    EXPECT_TRUE(near(patientData(1).layouts[1].fractures[0], {542, 547}));
    EXPECT_TRUE(near(patientData(3).layouts[2].splinters[7], {282, 527}));
    EXPECT_TRUE(near(patientData(4).markers[kMarkDrip], {218, 324}));
    EXPECT_TRUE(near(patientData(2).markers[kMarkFever], {412, 642}));
}

TEST_F(ExamRoomTest, MarkersAreHiddenPulsingTargets) {
    open(4);
    for (int i = 0; i < kMarkerCount; ++i) {
        EXPECT_FALSE(room->markers[i]->isVisible());
        // The pulse already runs while the marker is hidden, so showing a marker takes no more
        // than setVisible(true).
        EXPECT_EQ(room->markers[i]->numberOfRunningActions(), 1u);
    }
    EXPECT_TRUE(near(room->markers[kMarkMedicine]->getPosition(), {384, 655}));
    EXPECT_TRUE(near(room->markers[kMarkHeartbeat]->getPosition(), {438, 519}));
    // The starting values lie outside the pulse's range, so the first frame replaces both. Thirty
    // frames are enough to meet both ends, 0.7 and 1.
    float smallest = 10, largest = 0;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        smallest = std::min(smallest, room->markers[0]->getScaleX());
        largest = std::max(largest, room->markers[0]->getScaleX());
    }
    EXPECT_NEAR(smallest, 0.7f, 0.01f);
    EXPECT_NEAR(largest, 1.f, 0.01f);
    // Everything is switched on first, since a reset of flags and markers that were already off
    // would prove nothing.
    for (Sprite* m : room->markers) m->setVisible(true);
    room->Tool_Flags.fill(true);
    room->Reset_Flag();
    for (Sprite* m : room->markers) EXPECT_FALSE(m->isVisible());
    for (bool f : room->Tool_Flags) EXPECT_FALSE(f);
}

TEST_F(ExamRoomTest, OneBandaidFadesItsWoundAndPulsesOnTheEighthTick) {
    open(1);
    Sprite* bandaid = bandaidOn(room->wounds[0], Play_Area::kBandaidFirstTag);
    seconds(3);  // the tick does not run until a tool starts it
    EXPECT_EQ(room->Wound_Counter[0], 0);
    EXPECT_EQ(room->wounds[0]->getOpacity(), 255);
    // The first tick drops the wound from 255 straight to 150, and each later one takes 25 more,
    // which fits 175 - 25 x counter: counter 1 gives 150 and counter 7 gives 0.
    const std::vector<int> expected = {150, 125, 100, 75, 50, 25, 0};
    for (int tick = 0; tick < 7; ++tick) {
        room->Injury_Remover_Counter();
        EXPECT_EQ(room->wounds[0]->getOpacity(), expected[tick]) << "tick " << tick + 1;
    }
    EXPECT_EQ(bandaid->numberOfRunningActions(), 0u);
    // The eighth tick has no opacity left to take, so the wound must stay at 0, and the band-aid
    // starts its pulse. At tick seven it still had no running action.
    room->Injury_Remover_Counter();
    EXPECT_EQ(room->Wound_Counter[0], 8);
    EXPECT_EQ(room->wounds[0]->getOpacity(), 0);
    EXPECT_EQ(bandaid->numberOfRunningActions(), 1u);
    // The pulse is sampled twice because a scale of 1 is also that of a sprite at rest; the 1.3
    // read 0.3 seconds later shows that it really moves.
    seconds(0.3);
    EXPECT_NEAR(bandaid->getScaleX(), 1.f, 0.02f);
    seconds(0.3);
    EXPECT_NEAR(bandaid->getScaleX(), 1.3f, 0.02f);

    bandaid->setPosition(kOffScreen);  // lifted: the fading stops where it is
    room->Injury_Remover_Counter();
    EXPECT_EQ(room->Wound_Counter[0], 8);
}

TEST_F(ExamRoomTest, BandaidsCountOncePerWoundTheyCover) {
    open(1);
    // Two wounds are stacked on one point so that a single band-aid covers both. The counter
    // counts band-aids over a wound, not ticks, so one tick with two band-aids adds 2 to each
    // wound.
    room->wounds[1]->setPosition(room->wounds[0]->getPosition());
    bandaidOn(room->wounds[0], Play_Area::kBandaidFirstTag);
    bandaidOn(room->wounds[0], Play_Area::kBandaidFirstTag + 1);
    // bandaidOn leaves the tags alone, so they are advanced by hand to the second band-aid; the
    // expected count of 2 depends on the tick reaching it.
    room->Bandaid_Next_Tag = room->Bandaid_Current_Tag = Play_Area::kBandaidFirstTag + 1;
    room->Injury_Remover_Counter();
    EXPECT_EQ(room->Wound_Counter[0], 2);  // two band-aids on one wound
    EXPECT_EQ(room->Wound_Counter[1], 2);  // and each covers both wounds
    // Two steps happen within one tick: 175 - 2 x 25 = 125.
    EXPECT_EQ(room->wounds[0]->getOpacity(), 125);
    EXPECT_FALSE(ticked(kNoteHealedWounds));
    // The band-aids are parked before the wounds are set to 0. Left in place, they would keep the
    // fading going at counters 3 and 4, where the opacity is still above 0, and could undo the
    // values set here.
    for (int tag : {Play_Area::kBandaidFirstTag, Play_Area::kBandaidFirstTag + 1})
        room->getChildByTag(tag)->setPosition(kOffScreen);
    for (Sprite* w : room->wounds) w->setOpacity(0);
    room->Injury_Remover_Counter();
    EXPECT_TRUE(ticked(kNoteHealedWounds));
}

TEST_F(ExamRoomTest, CastsFadeFracturesOverTenTicks) {
    open(2);
    room->armCast->setPosition(room->fractures[0]->getPosition());
    // A fracture loses 25 for each tick under its cast, following 250 - 25 x tick, so tick 1 gives
    // 225 and tick 10 gives 0. This is three ticks longer than a wound under one band-aid.
    const std::vector<int> expected = {225, 200, 175, 150, 125, 100, 75, 50, 25, 0};
    for (int tick = 0; tick < 10; ++tick) {
        room->Injury_Remover_Counter();
        EXPECT_EQ(room->fractures[0]->getOpacity(), expected[tick]) << "tick " << tick + 1;
    }
    EXPECT_EQ(room->armCast->numberOfRunningActions(), 1u);
    EXPECT_EQ(room->armCastSticker->numberOfRunningActions(), 1u);
    EXPECT_EQ(room->fractures[1]->getOpacity(), 255);  // the leg cast is still parked
    EXPECT_FALSE(ticked(kNoteFractures));
    // 7 is not a value the fading can produce, so finding it again shows that the opacity was not
    // written, although the counter still moved on to 11.
    room->fractures[0]->setOpacity(7);
    room->Injury_Remover_Counter();  // tick 11 and after change nothing
    EXPECT_EQ(room->fractures[0]->getOpacity(), 7);
    EXPECT_EQ(room->Cast_Counter[0], 11);

    // The note mark needs both fractures at 0, so the planted 7 is removed first. With the leg
    // counter preset to 9, one call is the tenth tick: it fades the second fracture out and sets
    // the mark in that same call.
    room->fractures[0]->setOpacity(0);
    room->legCast->setPosition(room->fractures[1]->getPosition());
    room->Cast_Counter[1] = 9;
    room->Injury_Remover_Counter();
    EXPECT_EQ(room->fractures[1]->getOpacity(), 0);
    EXPECT_TRUE(ticked(kNoteFractures));
}

TEST_F(ExamRoomTest, EyeSpotsAndSplintersTickTheirMarks) {
    open(3);
    // The eye mark needs all eight spots at 50 or below. One spot at 51 holds it back and leaves
    // the others at 50; once that spot drops to 20, the tick sets the mark and clears every spot
    // to 0.
    for (Sprite* s : room->eyeSpots) s->setOpacity(50);
    room->eyeSpots[5]->setOpacity(51);
    room->Injury_Remover_Counter();
    EXPECT_FALSE(ticked(kNoteEyes));
    EXPECT_EQ(room->eyeSpots[0]->getOpacity(), 50);
    room->eyeSpots[5]->setOpacity(20);
    room->Injury_Remover_Counter();
    EXPECT_TRUE(ticked(kNoteEyes));
    for (Sprite* s : room->eyeSpots) EXPECT_EQ(s->getOpacity(), 0);

    // Splinters are judged by their removed flags and not by opacity, and a single false entry
    // holds the mark back.
    room->Splinter_Removed.fill(true);
    room->Splinter_Removed[7] = false;
    room->Injury_Remover_Counter();
    EXPECT_FALSE(ticked(kNoteSplinters));
    room->Splinter_Removed[7] = true;
    room->Injury_Remover_Counter();
    EXPECT_TRUE(ticked(kNoteSplinters));
    room->Injury_Remover_Counter();  // a second tick leaves it ticked
    EXPECT_TRUE(ticked(kNoteSplinters));
    // Finishing the eyes and splinters must leave these four marks alone, as each ailment has its
    // own condition.
    for (int m : {kNoteHeartbeat, kNoteFractures, kNoteHealedWounds, kNoteMedicine}) EXPECT_FALSE(ticked(m));
}

TEST_F(ExamRoomTest, ExpressionsShowTheirImageAndReturnToNormal) {
    open(2);
    // The moods run one after another in the same room, so each has to replace the face left by
    // the previous one. Sad comes last, which leaves a face that is not normal for the step after
    // the loop.
    const std::vector<std::pair<std::function<void(Play_Area&)>, std::string>> moods = {
        {[](Play_Area& r) { r.Happy_Expression(); }, "Monster2_Happy.png"},
        {[](Play_Area& r) { r.DropMedicine_Expression(); }, "Monster2_Drop_Medicine.png"},
        {[](Play_Area& r) { r.Injection_Expression(); }, "Monster2_Injection.png"},
        {[](Play_Area& r) { r.RemoveSplinters_Expression(); }, "Monster2_Remove_Splinters.png"},
        {[](Play_Area& r) { r.Sad_Expression(); }, "Monster2_Sad.png"},
    };
    EXPECT_FALSE(room->Face_Is_Normal);
    for (const auto& [fn, image] : moods) {
        fn(*room);
        // The picture is changed by an action on the face, so frames have to pass before the
        // texture is read.
        frames(2);
        EXPECT_EQ(faceImage(), image);
        EXPECT_FALSE(room->Face_Is_Normal);
        // A count of one means the previous expression was stopped; two at once would compete for
        // the same texture.
        EXPECT_EQ(room->face->numberOfRunningActions(), 1u);
    }
    room->Animation_Control();
    frames(2);
    EXPECT_EQ(faceImage(), "Monster2_Normal.png");
    EXPECT_TRUE(room->Face_Is_Normal);
    // The pointer is kept purely for comparison. Finding it unchanged shows that Animation_Control
    // leaves the running action in place while Face_Is_Normal is true.
    Action* kept = room->expressionForever.get();
    room->Animation_Control();  // already normal: left alone
    EXPECT_EQ(room->expressionForever.get(), kept);
    seconds(3);
    EXPECT_EQ(faceImage(), "Monster2_Normal.png");
}

TEST_F(ExamRoomTest, OpeningTheNoteRemovesTheHintArrowForGood) {
    open(1);
    // The arrow is already bobbing, so its position is compared loosely; one second later it is 10
    // points higher.
    EXPECT_TRUE(near(room->hintArrow->getPosition(), {700, 500}, 0.5f));
    seconds(1);
    EXPECT_TRUE(near(room->hintArrow->getPosition(), {700, 510}, 0.5f));
    EXPECT_EQ(room->noteSheet->getScaleX(), 0.f);
    EXPECT_EQ(room->noteSheet->getTextureFile(), "Patient_Desies_Note.png");
    // Ticked while the note is still closed, to show further down that opening the note does not
    // lose the mark.
    room->tickMark(kNoteDrip);

    tap({685, 685});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"BtnpressSound.mp3"});
    seconds(0.6);
    EXPECT_FALSE(room->hintArrow->isVisible());
    EXPECT_EQ(room->hintArrow->getPosition(), kOffScreen);
    EXPECT_FLOAT_EQ(room->noteSheet->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(room->noteCloseItem->getScaleX(), 1.f);
    // The marks are children of the room and not of the sheet, so they do not inherit its scale.
    // Opening and closing must scale each of them along with the sheet and the close button.
    for (Sprite* m : room->noteMarks) EXPECT_FLOAT_EQ(m->getScaleY(), 1.f);
    EXPECT_TRUE(near(room->noteMarks[kNoteDrip]->getPosition(), {325, 130}));
    EXPECT_TRUE(near(room->noteMarks[kNoteHealedWounds]->getPosition(), {580, 755}));
    EXPECT_TRUE(ticked(kNoteDrip));

    tap({720, 512});
    seconds(0.6);
    EXPECT_EQ(room->noteSheet->getScaleX(), 0.f);
    for (Sprite* m : room->noteMarks) EXPECT_EQ(m->getScaleX(), 0.f);
    // Opens the note a second time and waits longer than one bob, so an arrow that was shown again
    // or still moving would be found away from its parking place.
    room->Patient_Desies_Note_Action();
    seconds(2.5);
    EXPECT_FALSE(room->hintArrow->isVisible());
    EXPECT_EQ(room->hintArrow->getPosition(), kOffScreen);
}

TEST_F(ExamRoomTest, ArmedSoundsPlayInFlagOrder) {
    open(1);
    // Armed in a mixed order on purpose: the playing order must come from the flags' own order and
    // not from when they were set.
    for (int f : {Sound::Plaster, Sound::Splinter_Crack, Sound::Splinter_Ouch, Sound::Heartbeat, Sound::Cleaning}) room->Sound_Flags[f] = true;
    const auto from = director().audio().events().size();
    room->Sound_Effect_Play_Action();
    const auto& ev = director().audio().events();
    std::vector<std::string> played;
    std::vector<bool> loops;
    for (std::size_t i = from; i < ev.size(); ++i) {
        played.push_back(ev[i].file);
        loops.push_back(ev[i].loop);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"HeartBeat.mp3", "Ouch.mp3", "Crack_Plate_Drop.mp3",
                                                "Injury_Remover.mp3", "Plaster.mp3"}));
    // The heartbeat and the cleaning sound, first and fourth in the list, loop; the other three
    // play once.
    EXPECT_EQ(loops, (std::vector<bool>{true, false, false, true, false}));
    // Playing a sound also clears its flag, so a flag stands for one request and must be set again
    // for the next.
    for (bool f : room->Sound_Flags) EXPECT_FALSE(f);
    room->Sound_Effect_Play_Action();
    EXPECT_EQ(director().audio().events().size(), ev.size());
}

TEST_F(ExamRoomTest, HeartRateCountsSixNumbersThenCelebrates) {
    open(1);
    // The direct call gives the first number at once, and the schedule adds one a second. Five
    // seconds later the count is 6; the seventh call shows no new number but sets the note mark
    // and starts the particles.
    room->schedule(&Play_Area::Display_Hearbeat_Count, 1.0f);
    room->Display_Hearbeat_Count();
    for (int i = 0; i < 5; ++i) {
        const int shown = std::stoi(room->heartRateLabel->getString());
        EXPECT_GE(shown, 70);
        EXPECT_LE(shown, 74);
        seconds(1);
    }
    EXPECT_EQ(room->Heartbeat_Count, 6);
    EXPECT_FALSE(ticked(kNoteHeartbeat));
    seconds(1);
    EXPECT_TRUE(ticked(kNoteHeartbeat));
    EXPECT_NE(room->heartRateParticles.get(), nullptr);
    // The count staying at 6 shows that the method took itself off the schedule when it finished.
    seconds(3);  // no more calls
    EXPECT_EQ(room->Heartbeat_Count, 6);
}

TEST_F(ExamRoomTest, BloodPressureCheckComesBackAtTheNextPoll) {
    open(1);
    fw::Scene* roomScene = running();
    // The room is left with a tool in hand and its buttons disabled, so that Blood_Pressure_View
    // has both to put right before the other scene covers it.
    room->Tool_Flags[Tool::Xray_Grabbed] = true;
    room->Enable_Disable_Button(false);
    room->Blood_Pressure_View();
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Blood_Pressure");
    EXPECT_TRUE(ticked(kNoteBloodPressure));
    EXPECT_FALSE(room->Tool_Flags[Tool::Xray_Grabbed]);
    // Enabled and touch-enabled are separate switches: the buttons are enabled again here while
    // their touches stay off until the room is back on top.
    EXPECT_TRUE(room->toolPanels[0]->isEnabled());
    EXPECT_FALSE(room->isTouchEnabled());
    for (MenuPanel* p : room->toolPanels) EXPECT_FALSE(p->isTouchEnabled());
    EXPECT_FALSE(room->noteMenu->isTouchEnabled());
    seconds(2);  // covered: nothing brings the touches back
    EXPECT_FALSE(room->isTouchEnabled());

    // This global tells the room that the covering scene is done. The test pops the scene itself,
    // so it also has to set the value.
    TouchCheck = 1;
    director().popScene();
    frames(1);
    EXPECT_EQ(running(), roomScene);
    EXPECT_FALSE(room->toolPanels[3]->isTouchEnabled());  // not at once
    // The room looks at TouchCheck about once a second, and the extra 0.05 seconds gets past the
    // next look. That poll restores the touches and sets the value back to 0, so it acts once per
    // return.
    seconds(1.05);
    EXPECT_EQ(TouchCheck, 0);
    EXPECT_TRUE(room->isTouchEnabled());
    EXPECT_TRUE(room->noteMenu->isTouchEnabled());
    for (MenuPanel* p : room->toolPanels) EXPECT_TRUE(p->isTouchEnabled());
    const auto before = soundsPlayed().size();
    tap({90, 93});
    EXPECT_EQ(soundsPlayed().size(), before + 1);  // the stethoscope button answers again
}

TEST_F(ExamRoomTest, LevelButtonStopsEffectsBeforeItsSound) {
    open(3);
    EXPECT_EQ(room->levelItem->getTag(), Play_Area::kLevelButtonTag);
    EXPECT_EQ(room->nextRoomItem->getTag(), Play_Area::kNextRoomButtonTag);
    EXPECT_FLOAT_EQ(room->levelItem->getScaleY(), 0.8f);
    const auto from = director().audio().events().size();
    tap({90, 800});
    // The order matters: stopping all effects after the click would cut off the button's own
    // sound.
    EXPECT_EQ(audioSince(from), (std::vector<std::string>{"stop_all_effects:", "play_effect:other button.mp3"}));
    EXPECT_FALSE(room->levelItem->isEnabled());
    settle();
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
}

TEST_F(ExamRoomTest, NextRoomButtonGoesToTheChairWhenItExists) {
    open(1);
    const auto names = SceneRegistry::shared().names();
    // The scene is looked up by name in the registry, and the answer decides which outcome is
    // expected below.
    const bool chair = std::find(names.begin(), names.end(), "Dentist_View") != names.end();
    const auto from = director().audio().events().size();
    tap({90, 700});
    EXPECT_EQ(audioSince(from), (std::vector<std::string>{"stop_all_effects:", "play_effect:other button.mp3"}));
    settle();
    if (chair) {
        EXPECT_EQ(runningLayerClass(), "Dentist_View");
    } else {
        EXPECT_TRUE(logContains("Dentist_View"));
        EXPECT_EQ(runningLayerClass(), "Char1_Play_Area");
        // When the scene cannot be made, the button has to be enabled again, otherwise the player
        // could not press it a second time.
        EXPECT_TRUE(room->nextRoomItem->isEnabled());
    }
}

TEST_F(ExamRoomTest, BackKeyGoesToLevelSelectionSilently) {
    open(4);
    const auto from = director().audio().events().size();
    room->keyBackClicked();
    // Two frames are enough because the back key changes scene without a transition, unlike the
    // buttons, whose tests call settle.
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
    EXPECT_FALSE(director().isInTransition());
    // rfind with position 0 tests for a prefix, giving 0 when the entry begins with "play_effect".
    // Other events, such as stopping effects, are allowed.
    for (const auto& e : audioSince(from)) EXPECT_NE(e.rfind("play_effect", 0), 0u) << e;
}

TEST_F(ExamRoomTest, SwipesChangeNothing) {
    open(1);
    const Vec2 body = room->body->getPosition();
    down({200, 500});
    move({500, 500});
    up({600, 500});
    EXPECT_EQ(room->body->getPosition(), body);
    EXPECT_EQ(room->Tray_Page, 1);
    // The touch is still recorded, ending at the release point, though nothing in the room reacts
    // to it.
    EXPECT_TRUE(near(room->Touch_Point, {600, 500}));
}

TEST_F(ExamRoomTest, BuildsInTheOrderThatDecidesWhatCoversWhat) {
    open(1);
    // Gives a node's place among the room's direct children, or -1 if it is not one of them.
    // Siblings with the same z order are drawn in this order, so a later one covers an earlier
    // one.
    auto index = [&](Node* n) {
        const auto& kids = room->getChildren();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == n) return static_cast<int>(i);
        return -1;
    };
    const std::vector<Node*> order = {
        room->background,    room->body,          room->face,          room->leftEye,
        room->rightEye,      room->blinkOverlay,  room->trayPanel,     room->nextPagePanel,
        room->previousPagePanel, room->bandaidPicker.backgroundPanel, room->leftRotate, room->rightRotate,
        room->injectionPicker.backgroundPanel, room->plasterPicker.backgroundPanel, room->toolPanels[0],
        room->plate,         room->plateDropPoint, room->xrayViewer,   room->markers[0],
        room->cuff,          room->tweezers,      room->wounds[0],     room->feverMask,
        room->noteMenu,      room->noteCloseMenu, room->noteSheet,     room->noteMarks[0],
        room->noteMarks[11], room->helpCard,      room->hintArrow,     room->levelMenu,
        room->nextRoomMenu};
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Checked before the comparison because a missing node's -1 would count as lower than any
        // real index and pass unnoticed.
        ASSERT_GE(index(order[i - 1]), 0) << i - 1;
        EXPECT_LT(index(order[i - 1]), index(order[i])) << "entry " << i;
    }

    // Pickers: parked, shrunk, tagged in creation order from their own counters.
    const std::vector<std::tuple<Play_Area::Picker*, std::size_t, int>> pickers = {
        {&room->bandaidPicker, 20, 1001}, {&room->injectionPicker, 15, 2001}, {&room->plasterPicker, 20, 3001}};
    for (const auto& [picker, count, firstTag] : pickers) {
        ASSERT_EQ(picker->thumbs.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(picker->thumbs[i]->getTag(), firstTag + static_cast<int>(i));
            EXPECT_EQ(picker->thumbs[i]->getScaleX(), 0.f);
            EXPECT_EQ(picker->thumbPanels[i]->getPosition(), kOffScreen);
            EXPECT_EQ(picker->thumbPanels[i]->getZOrder(), 200);
        }
        EXPECT_EQ(picker->close->getScaleX(), 0.f);
    }
    // The counter rests one past the last thumb: 1001 + 20 = 1021.
    EXPECT_EQ(room->Bandaid_Thumb_Tag, 1021);
    EXPECT_EQ(room->Bandaid_Next_Tag, Play_Area::kBandaidFirstTag);
    EXPECT_EQ(room->xrayLens->getBlendFunc(), kBlendInvert);
    EXPECT_TRUE(near(room->xrayViewer->getAnchorPoint(), {0.4f, 0.f}));
    EXPECT_TRUE(room->plate->isFlipX());
    EXPECT_EQ(room->light->getPosition(), kOffScreen);
    EXPECT_TRUE(near(room->stethoscope->getAnchorPoint(), {0.85f, 0.9f}));
    EXPECT_EQ(room->armCast->getTextureFile(), "Monster1_Hand_Plaster.png");
}

TEST_F(ExamRoomTest, MissingPicturesLeaveARoomThatStillWorks) {
    // The search path is changed before the room opens, because the pictures are looked up while
    // it is being built.
    FileUtils::shared().setSearchPaths({"/nonexistent-quibbleton-resources"});
    open(3);
    ASSERT_NE(room, nullptr);
    seconds(6.5);  // blink, bobbing and pulses run over empty pictures
    room->NextAction();
    room->Injury_Remover_Counter();
    room->Happy_Expression();
    room->Patient_Desies_Note_Action();
    frames(2);
    EXPECT_EQ(room->Tray_Page, 2);
    EXPECT_EQ(runningLayerClass(), "Char3_Play_Area");
    EXPECT_TRUE(logContains("image not found: \"Monster3_Sad.png\""));
}

TEST_F(ExamRoomTest, LevelSelectionOpensThePickedPatientsRoom) {
    for (int patient = 1; patient <= 4; ++patient) {
        Patient_Selection_Global = patient;
        show(Level_Selection::scene());
        // The cast gives null if the scene's first child is another layer, and the assertion then
        // stops the test before the pointer is used.
        auto* level = dynamic_cast<Level_Selection*>(running()->getChildren()[0].get());
        ASSERT_NE(level, nullptr);
        // Runs the same action as the level screen's own route into a room, without the fixture's
        // open, so the choice of patient depends on the global set above.
        level->InquiryViewAction();
        settle();
        EXPECT_EQ(runningLayerClass(), "Char" + std::to_string(patient) + "_Play_Area");
    }
}
