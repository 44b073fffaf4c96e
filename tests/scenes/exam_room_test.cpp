/*
 * Drives the exam room through the fixture's simulated touches and frame steps, then reads back
 * sprite positions, pictures, opacities, sounds and host calls. Most tests open a patient's room,
 * act on it with press, drag, tap and lift, and let time pass with frames or seconds before
 * checking the result. Time matters because healing, note marks and the return of touches are all
 * worked out by a repeating tick, not at the moment of the touch. Several tests reach inside
 * through Play_Area::TestAccess to set up states that would take long to reach by hand. Expected
 * values are mostly written as literals, so a changed table entry or step size shows up here as a
 * failed number.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "common/Globals.h"
#include "shell/Level_Selection.h"
#include "shell/MenuPanel.h"
#include "fw/particle_system.h"
#include "exam_fixture.h"

using namespace fw;

namespace {
// Adds three helpers to the shared fixture: one to slice the audio log, one to read the current
// face picture, and one to wait for a healing tick without knowing when the tick falls.
class ExamRoomTest : public ExamFixture {
protected:
    // Callers note the size of the event log first and pass it as `from`, so sounds made while the
    // room was being built stay out of the answer. Each event becomes kind, colon, file; an event
    // that names no file ends in the colon, as in "stop_all_effects:".
    std::vector<std::string> audioSince(std::size_t from) {
        std::vector<std::string> out;
        const auto& ev = director().audio().events();
        for (std::size_t i = from; i < ev.size(); ++i) out.push_back(ev[i].what + ":" + ev[i].file);
        return out;
    }
    // The picture is read at the moment of the call. Expressions are run as actions, so callers
    // step a frame or two before asking.
    std::string faceImage() const { return parts.face->getTextureFile(); }
    // Runs frame by frame until the healing tick has changed `s`'s opacity, at most a second and a half.
    void untilOpacityChanges(const Sprite* s) {
        // Stepping stops in the very frame of the change, so a caller sees the result of exactly
        // one tick. If nothing changes, the loop runs out after 90 frames and returns quietly; it
        // is the caller's next expectation that then fails.
        const int before = s->getOpacity();
        for (int f = 0; f < 90 && s->getOpacity() == before; ++f) frames(1);
    }
};

// One row of expected values per patient. `faceAt` serves both the face and the blink overlay,
// which must lie exactly over it, and `anchor` serves both eyes.
struct PatientCase {
    int patient;
    const char* body;
    Vec2 bodyAt, faceAt, leftEye, rightEye, anchor;
    // The pictures in the order they appear, with consecutive repeats collapsed, so it says
    // nothing about how long a frame stays up.
    std::vector<std::string> blink;
    // True for the patients whose room also shows top menus that take no touch.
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
        // The host calls must be cleared before the room opens: the checks below compare the whole
        // record, and would otherwise also find the previous patient's screen name.
        clearHostCallRecord();
        open(c.patient);
        // Everything after this reads through the room's parts, so a room that failed to open has
        // to end the test here.
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->className(), "Char" + std::to_string(c.patient) + "_Play_Area");
        const std::string n = std::to_string(c.patient);
        EXPECT_EQ(parts.body->getTextureFile(), c.body);
        EXPECT_TRUE(near(parts.body->getPosition(), c.bodyAt));
        EXPECT_EQ(faceImage(), "Monster" + n + "_Sad.png");
        EXPECT_TRUE(near(parts.face->getPosition(), c.faceAt));
        EXPECT_TRUE(near(parts.blinkOverlay->getPosition(), c.faceAt));
        EXPECT_EQ(parts.leftEye->getTextureFile(), "Monster" + n + "_Eye_Left.png");
        EXPECT_EQ(parts.rightEye->getTextureFile(), "Monster" + n + "_Eye_Right.png");
        EXPECT_TRUE(near(parts.leftEye->getPosition(), c.leftEye));
        EXPECT_TRUE(near(parts.rightEye->getPosition(), c.rightEye));
        EXPECT_TRUE(near(parts.leftEye->getAnchorPoint(), c.anchor));
        EXPECT_TRUE(near(parts.rightEye->getAnchorPoint(), c.anchor));
        EXPECT_EQ(parts.leftEye->getZOrder(), 2);

        std::vector<std::string> blink;  // as the overlay shows it, one picture after another
        // 48 frames are 0.8 s at 60 frames a second. The window has to hold one complete blink,
        // yet end before a second one shows its next picture, or extra entries would be added to
        // the list.
        for (int f = 0; f < 48; ++f) {
            const std::string shown = parts.blinkOverlay->getTextureFile();
            // Only neighbours are compared, so the way back is kept: 0, 0, 1, 2, 2, 1, 0 is stored
            // as 0, 1, 2, 1, 0.
            if (blink.empty() || blink.back() != shown) blink.push_back(shown);
            frames(1);
        }
        EXPECT_EQ(blink, c.blink);  // every frame file exists, or the animation would have dropped it
        // Exactly one action means the blink is a single repeating one, and that nothing else has
        // been started on the overlay.
        EXPECT_EQ(parts.blinkOverlay->numberOfRunningActions(), 1u);
        EXPECT_EQ(parts.feverMask->getTextureFile(), "Fever_Facemask_Monster" + n + ".png");

        std::vector<std::string> screens;
        for (const auto& call : hostCallRecord())
            if (call.method == "sendScreen") screens.insert(screens.end(), call.args.begin(), call.args.end());
        // Comparing the flattened arguments with a one-element list proves two things at once: the
        // name is right, and it was sent a single time.
        EXPECT_EQ(screens, std::vector<std::string>{"Quibbleton_Char" + n + "_Play_Area"});
        EXPECT_EQ(hostCalls("mainScreenFalse"), 1);

        // Patient 2's viewer hangs 400 points higher than the others'.
        const Vec2 viewer = c.patient == 2 ? Vec2{670, 610} : Vec2{670, 210};
        EXPECT_TRUE(near(parts.xrayViewer->getPosition(), viewer));

        if (c.inert) {
            seconds(0.6);
            ASSERT_NE(parts.inertTopMenus[0], nullptr);
            EXPECT_TRUE(near(parts.inertTopMenus[0]->getPosition(), {100, 850}));
            EXPECT_TRUE(near(parts.inertTopMenus[2]->getPosition(), {100, 845}));
            for (const Menu* m : parts.inertTopMenus) EXPECT_FALSE(m->isTouchEnabled());
            EXPECT_NE(itemWithPicture("Menu_Soundon.png"), nullptr);
            // Counting before the tap lets the check below say that nothing new was played,
            // whatever sounded while the room opened.
            const auto before = soundsPlayed().size();
            // This lands on the first inert menu. Neither a sound nor a change of layer may
            // follow.
            tap({100, 850});
            EXPECT_EQ(soundsPlayed().size(), before);
            EXPECT_EQ(runningLayerClass(), "Char" + n + "_Play_Area");
        } else {
            EXPECT_EQ(parts.inertTopMenus[0], nullptr);
            // For the other patients the top menus must not exist at all, rather than being hidden
            // or disabled.
            EXPECT_EQ(itemWithPicture("Menu_Home.png"), nullptr);
        }
    }
}

TEST_F(ExamRoomTest, PagingDimsTheEndsAndSwapsTheTray) {
    open(1);
    // A tool counts as shown when its panel is anywhere but exactly at kOffScreen. Paging moves
    // panels and does not hide them, so visibility would tell nothing here.
    auto slotsShown = [&] {
        std::vector<int> shown;
        for (int i = 0; i < Play_Area::kToolCount; ++i)
            if (parts.toolPanels[i]->getPosition() != kOffScreen) shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(slotsShown(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(parts.previousPageItem->getOpacity(), 50);
    EXPECT_EQ(parts.nextPageItem->getOpacity(), 255);
    tap({40, 240});  // dimmed: takes no touch
    EXPECT_EQ(room->trayPage(), 1);
    EXPECT_TRUE(near(parts.plate->getPosition(), {1000, 285}));

    // A drip in one hand, the next page with the other: the page change disarms it.
    press(Tool::Drip);
    EXPECT_TRUE(room->isArmed(Tool::Drip));
    EXPECT_TRUE(parts.markers[kMarkDrip]->isVisible());
    // The finger that pressed the drip is still down and is only lifted further on, so this tap
    // has to come from a second finger. It shows that a page change disarms a tool even while it
    // is being held.
    tap({140, 240}, 2);
    EXPECT_EQ(room->trayPage(), 2);
    EXPECT_FALSE(room->isArmed(Tool::Drip));
    EXPECT_FALSE(parts.markers[kMarkDrip]->isVisible());
    EXPECT_EQ(slotsShown(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(near(parts.toolPanels[5]->getPosition(), {285, 90}));
    EXPECT_EQ(parts.plate->getPosition(), kOffScreen);
    // The plate leaves with page 1, and the viewer and its lens take their places for page 2.
    EXPECT_TRUE(near(parts.xrayViewer->getPosition(), {670, 210}));
    EXPECT_TRUE(near(parts.xrayLens->getPosition(), {660, 315}));
    EXPECT_EQ(parts.previousPageItem->getOpacity(), 255);
    EXPECT_EQ(parts.nextPageItem->getOpacity(), 255);
    EXPECT_TRUE(parts.previousPagePanel->isEnabled());
    lift();

    tap({140, 240});
    EXPECT_EQ(room->trayPage(), 3);
    EXPECT_EQ(slotsShown(), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(parts.nextPageItem->getOpacity(), 50);
    EXPECT_FALSE(parts.nextPagePanel->isEnabled());
    // The next button is disabled on the last page, so this tap changes no page and adds no sound
    // to the final count.
    tap({140, 240});
    EXPECT_EQ(room->trayPage(), 3);

    // The button cannot reach this case, so the method is called directly. The page stays at 3,
    // but the press sound is played all the same.
    room->NextAction();  // called past the end, it only clears and sounds
    EXPECT_EQ(room->trayPage(), 3);
    tap({40, 240});
    EXPECT_EQ(room->trayPage(), 2);
    // The two taps on dimmed buttons add nothing, while the direct call past the end does: one for
    // the drip, two forward turns, that call, and one turn back make 5.
    EXPECT_EQ(played("BtnpressSound.mp3"), 5);  // the drip's button, then four page turns
}

TEST_F(ExamRoomTest, DisabledToolButtonsTakeNoTouch) {
    open(1);
    // This first tap proves that the point really hits a working button. Without it, the silence
    // after disabling could just as well come from a tap that misses.
    tap({90, 93});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"BtnpressSound.mp3"});
    room->Enable_Disable_Button(false);
    for (const MenuPanel* p : parts.toolPanels) EXPECT_FALSE(p->isEnabled());
    EXPECT_FALSE(parts.noteMenu->isEnabled());
    tap({90, 93});
    // Still the one sound from the first tap.
    EXPECT_EQ(soundsPlayed().size(), 1u);
    room->Enable_Disable_Button(true);
    for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(parts.noteMenu->isEnabled());
}

TEST_F(ExamRoomTest, LayoutsPlaceAilmentsAtTheTablePoints) {
    for (int patient : {1, 2, 4}) {
        std::set<int> seen;
        // The seed decides which layout the room picks, so seeds are tried until all three have
        // come up. The limit of 39 keeps a layout that never appears from looping forever.
        for (std::uint64_t seed = 1; seed < 40 && seen.size() < 3; ++seed) {
            open(patient, seed);
            // insert reports false for a layout already checked, and the room just opened is then
            // left for the next seed.
            if (!seen.insert(room->layout()).second) continue;
            SCOPED_TRACE(::testing::Message() << "patient " << patient << " layout " << room->layout());
            const InjuryLayout& l = patientData(patient).layouts[room->layout()];
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(near(parts.fractures[i]->getPosition(), l.fractures[i]));
                // Compared exactly, not with near: the plaster marker has to sit on its fracture.
                // Adding `i` relies on the two plaster markers having consecutive indices.
                EXPECT_EQ(parts.markers[kMarkPlaster1 + i]->getPosition(), parts.fractures[i]->getPosition());
            }
            for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(parts.wounds[i]->getPosition(), l.wounds[i]));
            for (int i = 0; i < 8; ++i) EXPECT_TRUE(near(parts.splinters[i]->getPosition(), l.splinters[i]));
            // Eye spots belong to the patient and not to the layout, so they are the same in all
            // three.
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(near(parts.eyeSpots[i]->getPosition(), patientData(patient).eyeSpots[i]));
            EXPECT_EQ(parts.fractures[1]->getRotation(), 60.f);
            seconds(2);  // placed once: nothing moves them later
            EXPECT_TRUE(near(parts.wounds[0]->getPosition(), l.wounds[0]));
        }
        // Without this count, a layout that no seed reached would go unchecked and the test would
        // still pass.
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
        EXPECT_FALSE(parts.markers[i]->isVisible());
        // The pulse runs while the marker is hidden, so showing one only has to change its
        // visibility.
        EXPECT_EQ(parts.markers[i]->numberOfRunningActions(), 1u);
    }
    EXPECT_TRUE(near(parts.markers[kMarkMedicine]->getPosition(), {384, 655}));
    EXPECT_TRUE(near(parts.markers[kMarkHeartbeat]->getPosition(), {438, 519}));
    // Both start outside the possible range, so the first frame replaces them. Sampling for 30
    // frames finds the two ends of the pulse, 0.7 and 1.0, without depending on where in its cycle
    // it starts.
    float smallest = 10, largest = 0;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        smallest = std::min(smallest, parts.markers[0]->getScaleX());
        largest = std::max(largest, parts.markers[0]->getScaleX());
    }
    EXPECT_NEAR(smallest, 0.7f, 0.01f);
    EXPECT_NEAR(largest, 1.f, 0.01f);
    // Every tool is armed first so that Reset_Flag has to clear all of them and hide every marker.
    // Arming just one would not show a flag it forgets.
    Play_Area::TestAccess::armEverything(*room);
    room->Reset_Flag();
    for (const Sprite* m : parts.markers) EXPECT_FALSE(m->isVisible());
    EXPECT_FALSE(anyToolArmed());
}

TEST_F(ExamRoomTest, OneBandaidFadesItsWoundAndPulsesOnTheEighthTick) {
    open(1);
    const Vec2 wound = parts.wounds[0]->getPosition();
    use(Tool::Bandaid, wound);
    seconds(3);  // the picker is open: the tick does not run until it closes
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 255);
    EXPECT_FALSE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    tap(kPickerClose);
    // The first tick takes a fresh wound from 255 straight to 150, and each later one takes 25
    // more. That makes 1 + 150 / 25 = 7 ticks to reach 0.
    const std::vector<int> expected = {150, 125, 100, 75, 50, 25, 0};
    for (int tick = 0; tick < 7; ++tick) {
        untilOpacityChanges(parts.wounds[0]);
        EXPECT_EQ(parts.wounds[0]->getOpacity(), expected[tick]) << "tick " << tick + 1;
    }
    // Reaching 0 does not start the pulse by itself; the next tick, finding the wound already at
    // 0, does.
    EXPECT_EQ(bandaid()->numberOfRunningActions(), 0u);
    for (int f = 0; f < 90 && bandaid()->numberOfRunningActions() == 0; ++f) frames(1);  // tick 8
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 0);
    EXPECT_EQ(bandaid()->numberOfRunningActions(), 1u);
    // The pulse is read at its two ends: about 1.0 after 0.3 s and about 1.3 after 0.6 s.
    seconds(0.3);
    EXPECT_NEAR(bandaid()->getScaleX(), 1.f, 0.02f);
    seconds(0.3);
    EXPECT_NEAR(bandaid()->getScaleX(), 1.3f, 0.02f);

    // Taken off its healed wound, it is no longer counted: nothing starts its pulse again.
    tap(wound);
    seconds(1.1);
    EXPECT_TRUE(parked(bandaid()));
    // The tick goes on running, so the stillness checked next comes from the band-aid no longer
    // being counted and not from a stopped timer.
    EXPECT_TRUE(room->isScheduled(&Play_Area::Injury_Remover_Counter));
    seconds(2);
    EXPECT_EQ(bandaid()->numberOfRunningActions(), 0u);
}

TEST_F(ExamRoomTest, BandaidsCountOncePerWoundTheyCover) {
    // Patient 1's layout 0 puts wounds 2 and 4 side by side: one band-aid covers both.
    openWithLayout(1, 0);
    // The midpoint between the two neighbouring wounds, indices 1 and 3, is near enough to both
    // for one band-aid to cover them.
    const Vec2 pair = {(parts.wounds[1]->getPositionX() + parts.wounds[3]->getPositionX()) / 2,
                       (parts.wounds[1]->getPositionY() + parts.wounds[3]->getPositionY()) / 2};
    layBandaid(pair);
    layBandaid(pair);
    // The wait ends in the frame of the first tick, in which both band-aids act on the same wound:
    // 255 to 150, then 150 to 125.
    untilOpacityChanges(parts.wounds[1]);
    EXPECT_EQ(parts.wounds[1]->getOpacity(), 125);  // two band-aids on one wound: two ticks' worth
    EXPECT_EQ(parts.wounds[3]->getOpacity(), 125);  // and each covers both wounds
    EXPECT_EQ(parts.wounds[0]->getOpacity(), 255);
    EXPECT_FALSE(ticked(kNoteHealedWounds));
    // The four wounds not yet covered get one band-aid each. Seven ticks are needed from the last
    // one laid, and nine seconds leave room for them.
    for (int w : {0, 2, 4, 5}) layBandaid(parts.wounds[w]->getPosition());
    seconds(9);
    for (const Sprite* w : parts.wounds) EXPECT_EQ(w->getOpacity(), 0);
    EXPECT_TRUE(ticked(kNoteHealedWounds));
}

TEST_F(ExamRoomTest, CastsFadeFracturesOverTenTicks) {
    open(2, 2);
    // Goes through the whole plaster path: drop it on the fracture, give the picker's thumbnails
    // time to arrive, take the first one, then step a frame so the room listens to touches again.
    auto castOn = [&](int fracture) {
        use(Tool::Plaster, parts.fractures[fracture]->getPosition());
        seconds(0.25);
        tap(parts.plasterPicker.thumbPanels[0]->getPosition());
        frames(1);
    };
    castOn(0);
    // The first tick brings a fracture from 255 to 225 and the following ones take 25 each, so 1 +
    // 225 / 25 = 10 ticks reach 0.
    const std::vector<int> expected = {225, 200, 175, 150, 125, 100, 75, 50, 25, 0};
    for (int tick = 0; tick < 10; ++tick) {
        untilOpacityChanges(parts.fractures[0]);
        EXPECT_EQ(parts.fractures[0]->getOpacity(), expected[tick]) << "tick " << tick + 1;
    }
    EXPECT_EQ(parts.armCast->numberOfRunningActions(), 1u);
    EXPECT_EQ(parts.armCastSticker->numberOfRunningActions(), 1u);
    EXPECT_EQ(parts.fractures[1]->getOpacity(), 255);  // the leg cast is still parked
    // One healed fracture is not enough; the mark needs both.
    EXPECT_FALSE(ticked(kNoteFractures));
    // The largest scale over 2.5 s is collected because the pulse's phase is not known at this
    // point. It also covers two more ticks, which must leave the opacity at 0 and not take it
    // below.
    float widest = 0;  // the healed cast's pulse
    for (int f = 0; f < 150; ++f) {  // ticks 11 and 12 change nothing
        frames(1);
        widest = std::max(widest, parts.armCast->getScaleX());
    }
    EXPECT_NEAR(widest, 1.1f, 0.01f);
    EXPECT_EQ(parts.fractures[0]->getOpacity(), 0);

    castOn(1);
    // Ten ticks about a second apart, with 0.6 s to spare because the cast may go on between two
    // of them.
    seconds(10.6);
    EXPECT_EQ(parts.fractures[1]->getOpacity(), 0);
    EXPECT_TRUE(ticked(kNoteFractures));
}

TEST_F(ExamRoomTest, EyeSpotsAndSplintersTickTheirMarks) {
    open(3);
    use(Tool::Tweezers, {700, 950});  // its button starts the healing tick
    // Seven spots sit exactly on the limit and one is a single step above it. At 50 a spot counts
    // as treated, at 51 it does not, and that one spot holds back the whole mark.
    for (int i = 0; i < 8; ++i) Play_Area::TestAccess::setEyeSpotOpacity(*room, i, i == 5 ? 51 : 50);
    seconds(1.1);
    EXPECT_FALSE(ticked(kNoteEyes));
    // While one spot is still too strong, the tick leaves the others as they are. They are cleared
    // together once all have passed.
    EXPECT_EQ(parts.eyeSpots[0]->getOpacity(), 50);
    Play_Area::TestAccess::setEyeSpotOpacity(*room, 5, 20);
    seconds(1);
    EXPECT_TRUE(ticked(kNoteEyes));
    for (const Sprite* s : parts.eyeSpots) EXPECT_EQ(s->getOpacity(), 0);

    // The tweezers grab 200 points below the position they are drawn at, so dragging to 200 above
    // a splinter puts the grab point on it. Lifting while it is held counts as taking it out.
    auto pull = [&](int i) {
        const Vec2 s = parts.splinters[i]->getPosition();
        press(Tool::Tweezers);
        dragTo({s.x, s.y + 200}, 1);
        lift();
    };
    // Seven of the eight splinters: a full tick passes and the mark must still be open.
    for (int i = 0; i < 7; ++i) pull(i);
    seconds(1.1);
    EXPECT_FALSE(ticked(kNoteSplinters));
    pull(7);
    seconds(1.1);
    EXPECT_TRUE(ticked(kNoteSplinters));
    seconds(1);  // a second tick leaves it ticked
    EXPECT_TRUE(ticked(kNoteSplinters));
    // Ticks that complete the eyes and the splinters must not complete marks whose work was never
    // done.
    for (int m : {kNoteHeartbeat, kNoteFractures, kNoteHealedWounds, kNoteMedicine}) EXPECT_FALSE(ticked(m));
}

TEST_F(ExamRoomTest, ExpressionsShowTheirImageAndReturnToNormal) {
    open(2);
    // Each expression method is paired with the picture it must show. The room is passed in as an
    // argument, so the entries hold no pointer of their own.
    const std::vector<std::pair<std::function<void(Play_Area&)>, std::string>> moods = {
        {[](Play_Area& r) { r.Happy_Expression(); }, "Monster2_Happy.png"},
        {[](Play_Area& r) { r.DropMedicine_Expression(); }, "Monster2_Drop_Medicine.png"},
        {[](Play_Area& r) { r.Injection_Expression(); }, "Monster2_Injection.png"},
        {[](Play_Area& r) { r.RemoveSplinters_Expression(); }, "Monster2_Remove_Splinters.png"},
        {[](Play_Area& r) { r.Sad_Expression(); }, "Monster2_Sad.png"},
    };
    for (const auto& [fn, image] : moods) {
        fn(*room);
        frames(2);
        EXPECT_EQ(faceImage(), image);
        // Still one action after several expressions in a row, so a new expression takes the place
        // of the running one and does not pile up on it.
        EXPECT_EQ(parts.face->numberOfRunningActions(), 1u);
        room->Animation_Control();  // not the normal face: back to it
        frames(2);
        EXPECT_EQ(faceImage(), "Monster2_Normal.png");
    }
    // The running action is remembered by its pointer. The picture would look the same if the
    // normal face were started afresh, so comparing the action is what shows that it was left
    // alone.
    Action* kept = parts.face->getActionByTag(-1);
    room->Animation_Control();  // already normal: left alone
    EXPECT_EQ(parts.face->getActionByTag(-1), kept);
    seconds(3);
    EXPECT_EQ(faceImage(), "Monster2_Normal.png");
}

TEST_F(ExamRoomTest, OpeningTheNoteRemovesTheHintArrowForGood) {
    open(1);
    // The arrow bobs, so its place is checked with a tolerance of half a point: 500 at the start,
    // 510 one second later.
    EXPECT_TRUE(near(parts.hintArrow->getPosition(), {700, 500}, 0.5f));
    seconds(1);
    EXPECT_TRUE(near(parts.hintArrow->getPosition(), {700, 510}, 0.5f));
    // The closed note is shrunk to scale 0 and not made invisible, which is why opening and
    // closing are checked by scale throughout.
    EXPECT_EQ(parts.noteSheet->getScaleX(), 0.f);
    EXPECT_EQ(parts.noteSheet->getTextureFile(), "Patient_Desies_Note.png");
    // The drip is given while the note is closed. Its mark must be there once the note opens,
    // which is checked below.
    use(Tool::Drip, parts.markers[kMarkDrip]->getPosition());
    // Emptied so that the next comparison sees only the sound of the note button and none from the
    // drip.
    director().audio().clearEvents();

    tap({685, 685});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"BtnpressSound.mp3"});
    seconds(0.6);
    EXPECT_FALSE(parts.hintArrow->isVisible());
    EXPECT_EQ(parts.hintArrow->getPosition(), kOffScreen);
    EXPECT_FLOAT_EQ(parts.noteSheet->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(parts.noteCloseItem->getScaleX(), 1.f);
    for (const Sprite* m : parts.noteMarks) EXPECT_FLOAT_EQ(m->getScaleY(), 1.f);
    EXPECT_TRUE(near(parts.noteMarks[kNoteDrip]->getPosition(), {325, 130}));
    EXPECT_TRUE(near(parts.noteMarks[kNoteHealedWounds]->getPosition(), {580, 755}));
    EXPECT_TRUE(ticked(kNoteDrip));

    tap({720, 512});
    seconds(0.6);
    EXPECT_EQ(parts.noteSheet->getScaleX(), 0.f);
    for (const Sprite* m : parts.noteMarks) EXPECT_EQ(m->getScaleX(), 0.f);
    // Opened a second time by a direct call. The bob moved the arrow within a second earlier on,
    // so after 2.5 s an arrow still bobbing would have left its parking place.
    room->Patient_Desies_Note_Action();
    seconds(2.5);
    EXPECT_FALSE(parts.hintArrow->isVisible());
    EXPECT_EQ(parts.hintArrow->getPosition(), kOffScreen);
}

TEST_F(ExamRoomTest, ArmedSoundsPlayInFlagOrder) {
    open(1);
    // Armed deliberately out of order. The heartbeat is armed fourth and must still be played
    // first, so the order comes from the flags' numbering and not from when they were set.
    for (int f : {Sound::Plaster, Sound::SplinterCrack, Sound::SplinterOuch, Sound::Heartbeat, Sound::Cleaning})
        Play_Area::TestAccess::armSound(*room, f);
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
    // The heartbeat and the cleaning sound loop; the other three are played once.
    EXPECT_EQ(loops, (std::vector<bool>{true, false, false, true, false}));
    // Playing clears every flag, so an armed sound is used up by a single call.
    for (int f = 0; f < Sound::Count; ++f) EXPECT_FALSE(room->isSoundArmed(f));
    room->Sound_Effect_Play_Action();
    EXPECT_EQ(director().audio().events().size(), ev.size());
}

TEST_F(ExamRoomTest, HeartRateCountsSixNumbersThenCelebrates) {
    open(1);
    press(Tool::Stethoscope);
    const Vec2 marker = parts.markers[kMarkHeartbeat]->getPosition();
    dragTo({marker.x + 20, marker.y + 10});  // the first number comes at the contact
    // Number one appears at the contact and another after each second. Five passes read numbers
    // one to five, and the wait at the end of the fifth brings up the sixth.
    for (int i = 0; i < 5; ++i) {
        const int shown = std::stoi(parts.heartRateLabel->getString());
        EXPECT_GE(shown, 70);
        EXPECT_LE(shown, 74);
        seconds(1);
    }
    EXPECT_FALSE(ticked(kNoteHeartbeat));  // six numbers shown
    // The seventh call shows no number. It ticks the mark, starts the particles and ends its own
    // schedule.
    seconds(1);
    EXPECT_TRUE(ticked(kNoteHeartbeat));
    ParticleSystem* cheer = particlesFrom("Heart_Beat_Check_Particals.plist");
    ASSERT_NE(cheer, nullptr);
    EXPECT_TRUE(near(cheer->getPosition(), {610, 310}));
    EXPECT_EQ(cheer->getZOrder(), 100);
    EXPECT_FALSE(room->isScheduled(&Play_Area::Display_Hearbeat_Count));  // no more calls
    const std::string last = parts.heartRateLabel->getString();
    seconds(3);
    EXPECT_EQ(parts.heartRateLabel->getString(), last);
    lift();
}

TEST_F(ExamRoomTest, BloodPressureCheckComesBackAtTheNextPoll) {
    open(1);
    // Kept so that the return can be checked against the same scene object: the check is laid over
    // the room, and the room must not be rebuilt afterwards.
    fw::Scene* roomScene = running();
    press(Tool::BloodPressure);  // its button disables the tray
    dragTo(parts.markers[kMarkBloodPressure]->getPosition());
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Blood_Pressure");
    EXPECT_TRUE(ticked(kNoteBloodPressure));
    EXPECT_FALSE(anyToolArmed());
    // Enabled and touch-enabled are two separate states. The buttons are enabled again as the tool
    // is put down, while touches stay off for as long as the other scene covers the room.
    EXPECT_TRUE(parts.toolPanels[0]->isEnabled());
    EXPECT_FALSE(room->isTouchEnabled());
    for (const MenuPanel* p : parts.toolPanels) EXPECT_FALSE(p->isTouchEnabled());
    EXPECT_FALSE(parts.noteMenu->isTouchEnabled());
    seconds(2);  // covered: nothing brings the touches back
    EXPECT_FALSE(room->isTouchEnabled());

    lift();  // the check above hears it
    // This global is how the room learns that the check is over. The room looks at it about once a
    // second, turns its touches back on, and sets it to 0 so that this happens once per visit.
    TouchCheck = 1;
    director().popScene();
    frames(1);
    EXPECT_EQ(running(), roomScene);
    EXPECT_FALSE(parts.toolPanels[3]->isTouchEnabled());  // not at once
    // One polling interval and a little slack.
    seconds(1.05);
    EXPECT_EQ(TouchCheck, 0);
    EXPECT_TRUE(room->isTouchEnabled());
    EXPECT_TRUE(parts.noteMenu->isTouchEnabled());
    for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isTouchEnabled());
    const auto before = soundsPlayed().size();
    tap({90, 93});
    EXPECT_EQ(soundsPlayed().size(), before + 1);  // the stethoscope button answers again
}

TEST_F(ExamRoomTest, LevelButtonStopsEffectsBeforeItsSound) {
    open(3);
    EXPECT_EQ(parts.levelItem->getTag(), Play_Area::kLevelButtonTag);
    EXPECT_EQ(parts.nextRoomItem->getTag(), Play_Area::kNextRoomButtonTag);
    EXPECT_FLOAT_EQ(parts.levelItem->getScaleY(), 0.8f);
    const auto from = director().audio().events().size();
    tap({90, 800});
    // The order is the point: if the effects were stopped after the button's own sound had
    // started, that sound would be cut off too.
    EXPECT_EQ(audioSince(from), (std::vector<std::string>{"stop_all_effects:", "play_effect:other button.mp3"}));
    // The item is disabled by the tap itself, before the change of scene has finished, so a second
    // tap cannot start another.
    EXPECT_FALSE(parts.levelItem->isEnabled());
    settle();
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
}

TEST_F(ExamRoomTest, NextRoomButtonGoesToTheChair) {
    open(1);
    const auto from = director().audio().events().size();
    tap({90, 700});
    // The same rule as for the level button: first the stop, then the sound.
    EXPECT_EQ(audioSince(from), (std::vector<std::string>{"stop_all_effects:", "play_effect:other button.mp3"}));
    settle();
    EXPECT_EQ(runningLayerClass(), "Dentist_View");
}

TEST_F(ExamRoomTest, BackKeyGoesToLevelSelectionSilently) {
    open(4);
    const auto from = director().audio().events().size();
    room->keyBackClicked();
    frames(2);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
    // The key switches scenes directly, so two frames are enough and no settling is needed.
    EXPECT_FALSE(director().isInTransition());
    // rfind with position 0 is a starts-with test, so a result of 0 would mean a played effect.
    // Other audio events, such as a stop, are allowed.
    for (const auto& e : audioSince(from)) EXPECT_NE(e.rfind("play_effect", 0), 0u) << e;
}

TEST_F(ExamRoomTest, SwipesChangeNothing) {
    open(1);
    const Vec2 body = parts.body->getPosition();
    down({200, 500});
    move({500, 500});
    up({600, 500});
    EXPECT_EQ(parts.body->getPosition(), body);
    EXPECT_EQ(room->trayPage(), 1);
    // The room still records where the finger went; it just does nothing with a swipe.
    EXPECT_TRUE(near(room->touchPoint(), {600, 500}));
}

TEST_F(ExamRoomTest, BuildsInTheOrderThatDecidesWhatCoversWhat) {
    open(1);
    // Gives the node's place among the room's children, or -1 if it is not a direct child. Between
    // children of equal z-order, the later one is drawn on top.
    auto index = [&](const Node* n) {
        const auto& kids = room->getChildren();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == n) return static_cast<int>(i);
        return -1;
    };
    const std::vector<const Node*> order = {
        parts.background,    parts.body,          parts.face,          parts.leftEye,
        parts.rightEye,      parts.blinkOverlay,  parts.trayPanel,     parts.nextPagePanel,
        parts.previousPagePanel, parts.bandaidPicker.backgroundPanel, parts.leftRotate, parts.rightRotate,
        parts.injectionPicker.backgroundPanel, parts.plasterPicker.backgroundPanel, parts.toolPanels[0],
        parts.plate,         parts.plateDropPoint, parts.xrayViewer,   parts.markers[0],
        parts.cuff,          parts.tweezers,      parts.wounds[0],     parts.feverMask,
        parts.noteMenu,      parts.noteCloseMenu, parts.noteSheet,     parts.noteMarks[0],
        parts.noteMarks[11], parts.helpCard,      parts.hintArrow,     parts.levelMenu,
        parts.nextRoomMenu};
    // Comparing neighbours is enough, since the comparisons chain into one order over the whole
    // list. The first check catches a node that is not a child, whose -1 would otherwise pass as
    // being before everything.
    for (std::size_t i = 1; i < order.size(); ++i) {
        ASSERT_GE(index(order[i - 1]), 0) << i - 1;
        EXPECT_LT(index(order[i - 1]), index(order[i])) << "entry " << i;
    }

    // Pickers: parked, shrunk, tagged in creation order from their own counters.
    const std::vector<std::tuple<RoomParts::Picker*, std::size_t, int>> pickers = {
        {&parts.bandaidPicker, 20, 1001}, {&parts.injectionPicker, 15, 2001}, {&parts.plasterPicker, 20, 3001}};
    for (const auto& [picker, count, firstTag] : pickers) {
        ASSERT_EQ(picker->thumbs.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            // Each picker counts from its own thousand, so the ranges cannot meet: 1001 to 1020,
            // 2001 to 2015 and 3001 to 3020.
            EXPECT_EQ(picker->thumbs[i]->getTag(), firstTag + static_cast<int>(i));
            EXPECT_EQ(picker->thumbs[i]->getScaleX(), 0.f);
            EXPECT_EQ(picker->thumbPanels[i]->getPosition(), kOffScreen);
            EXPECT_EQ(picker->thumbPanels[i]->getZOrder(), 200);
        }
        EXPECT_EQ(picker->close->getScaleX(), 0.f);
    }
    EXPECT_EQ(room->getChildByTag(Play_Area::kBandaidFirstTag), nullptr);  // no band-aid yet
    EXPECT_EQ(parts.xrayLens->getBlendFunc(), kBlendInvert);
    EXPECT_TRUE(near(parts.xrayViewer->getAnchorPoint(), {0.4f, 0.f}));
    EXPECT_TRUE(parts.plate->isFlipX());
    EXPECT_EQ(parts.light->getPosition(), kOffScreen);
    EXPECT_TRUE(near(parts.stethoscope->getAnchorPoint(), {0.85f, 0.9f}));
    EXPECT_EQ(parts.armCast->getTextureFile(), "Monster1_Hand_Plaster.png");
}

TEST_F(ExamRoomTest, MissingPicturesLeaveARoomThatStillWorks) {
    // Has to be set before the room opens, as the pictures are looked up while it is being built.
    FileUtils::shared().setSearchPaths({"/nonexistent-quibbleton-resources"});
    open(3);
    ASSERT_NE(room, nullptr);
    seconds(6.5);  // blink, bobbing and pulses run over empty pictures
    // The methods are called directly, so each one works on sprites without pictures regardless of
    // what can be touched.
    room->NextAction();
    room->Injury_Remover_Counter();
    room->Happy_Expression();
    room->Patient_Desies_Note_Action();
    frames(2);
    EXPECT_EQ(room->trayPage(), 2);
    EXPECT_EQ(runningLayerClass(), "Char3_Play_Area");
    EXPECT_TRUE(logContains("image not found: \"Monster3_Sad.png\""));
}

TEST_F(ExamRoomTest, LevelSelectionOpensThePickedPatientsRoom) {
    for (int patient = 1; patient <= 4; ++patient) {
        // The choice is handed over in this global, so it is set before the selection scene is
        // built.
        Patient_Selection_Global = patient;
        show(Level_Selection::scene());
        // The layer is the scene's first child. The cast gives null for any other class, which the
        // next check turns into a clean failure.
        auto* level = dynamic_cast<Level_Selection*>(running()->getChildren()[0].get());
        ASSERT_NE(level, nullptr);
        level->InquiryViewAction();
        settle();
        EXPECT_EQ(runningLayerClass(), "Char" + std::to_string(patient) + "_Play_Area");
    }
}

TEST_F(ExamRoomTest, AFullNoteCelebratesOncePerVisitAndEveryToolGoesOnWorking) {
    open(1);
    const Vec2 over = {384, (760 + 375) / 2.f};  // between the face and the body's middle
    // Looked up anew at each use, because the particle system is gone once its burst has ended and
    // a stored pointer would dangle.
    auto stars = [&] { return particlesFrom("Patient_Well_Stars.plist"); };
    auto pull = [&](int i) {
        const Vec2 s = parts.splinters[i]->getPosition();
        press(Tool::Tweezers);
        dragTo({s.x, s.y + 200}, 1);
        lift();
    };
    // All marks but the splinters' are set directly. The last one has to come from real play,
    // because the test is about what the healing tick does when it completes the note.
    for (int m = 0; m < kNoteMarkCount; ++m)
        if (m != kNoteSplinters) Play_Area::TestAccess::tick(*room, m);
    for (int i = 0; i < 7; ++i) pull(i);
    seconds(2);  // eleven marks: not yet
    EXPECT_EQ(stars(), nullptr);
    EXPECT_EQ(played("GoodJob.mp3"), 0);

    // The healing tick that finds the last splinter out ticks the last mark;
    // the reward waits for the finger on the screen to lift.
    pull(7);
    // This finger stays down through the tick that ticks the last mark, which keeps the reward
    // waiting until the lift below.
    touchAt({700, 950});
    seconds(1.5);
    EXPECT_TRUE(ticked(kNoteSplinters));
    EXPECT_EQ(played("GoodJob.mp3"), 0);
    lift();
    seconds(0.15);
    ASSERT_NE(stars(), nullptr);
    EXPECT_TRUE(near(stars()->getPosition(), over));
    EXPECT_EQ(stars()->getZOrder(), 100);
    frames(6);
    EXPECT_GT(stars()->particleCount(), 10u);
    EXPECT_EQ(faceImage(), "Monster1_Happy.png");
    EXPECT_EQ(played("GoodJob.mp3"), 1);

    seconds(3.5);  // the burst is over and the face goes back to normal, as in any reaction
    EXPECT_EQ(stars(), nullptr);
    seconds(2);
    EXPECT_EQ(faceImage(), "Monster1_Normal.png");

    // Once a visit, and every tool still works.
    use(Tool::Thermometer, parts.markers[kMarkFever]->getPosition());
    EXPECT_NE(parts.temperatureLabel->getString(), "00");
    EXPECT_EQ(played("Fever.mp3"), 1);
    use(Tool::Bandaid, {700, 950});
    EXPECT_TRUE(pickerOpen(parts.bandaidPicker));
    seconds(0.25);
    tap(parts.bandaidPicker.thumbPanels[1]->getPosition());
    EXPECT_EQ(bandaid()->getTextureFile(), "Bandaid_Color2.png");
    seconds(3);
    // The count is still 1 after more tool use and several more ticks with the note full.
    EXPECT_EQ(played("GoodJob.mp3"), 1);
    EXPECT_EQ(stars(), nullptr);
}
