/*
 * Sends simulated touches to the exam room and checks both what they change on the way and what
 * they leave behind. A typical test calls open() for a patient, presses a tool button, drags,
 * lifts, and then lets time run so that cards and plates can finish sliding before their positions
 * are compared. expectRoomAtRest is the shared definition of a finished touch, used after plain
 * lifts, cancelled touches and stray fingers alike. Log lines and the list of played sounds show
 * what positions alone cannot.
 */
#include <cmath>
#include <functional>

#include "exam_fixture.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

using namespace fw;

namespace {
class ExamTouchTest : public ExamFixture {
protected:
    // Everything a touch must leave behind, whatever it did.
    void expectRoomAtRest() {
        EXPECT_FALSE(anyToolArmed());
        for (const Sprite* m : parts.markers) EXPECT_FALSE(m->isVisible());
        EXPECT_TRUE(near(parts.levelMenu->getPosition(), {90, 800}));
        EXPECT_TRUE(near(parts.nextRoomMenu->getPosition(), {90, 700}));
        for (const MenuPanel* p : parts.toolPanels) EXPECT_TRUE(p->isEnabled());
        // The casts give the braced list a single element type, which a range-for over it needs.
        for (const Node* n : {static_cast<const Node*>(parts.cleanCotton), static_cast<const Node*>(parts.tweezers),
                        static_cast<const Node*>(parts.movingCast), static_cast<const Node*>(parts.eyeDropper)})
            EXPECT_TRUE(parked(n));
    }
};
}  // namespace

TEST_F(ExamTouchTest, ATapOnAToolButtonArmsAndDisarmsInOneTouch) {
    struct Case {
        int slot;
        const char* help;
        // True when the plate must still be in view at x 675 after the lift; otherwise it has to
        // be back out at x 1000.
        bool plateStays;
    };
    const std::vector<Case> cases = {
        {Tool::Tweezers, "Crack_Help.png", false},  {Tool::Cotton, "Injury_Help.png", false},
        {Tool::Bandaid, "BandAid_Help.png", false}, {Tool::EyeOperation, "Eyedrop_Help.png", true},
        {Tool::Plaster, "Blank_Help.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        open(1);
        press(c.slot);
        // Taken before the lift, so the last entry has to be the sound of the press itself.
        const auto sounds = soundsPlayed();
        EXPECT_EQ(sounds.back(), "BtnpressSound.mp3");
        lift();
        seconds(0.6);
        expectRoomAtRest();
        EXPECT_EQ(parts.helpCard->getTextureFile(), c.help);
        // The comparison goes through std::string because c.help is a plain char pointer, and ==
        // on two pointers would compare addresses. The blank card's position is left unchecked.
        if (c.help != std::string("Blank_Help.png")) {
            EXPECT_TRUE(near(parts.helpCard->getPosition(), {83, 355}));
        }
        EXPECT_EQ(room->getChildByTag(Play_Area::kBandaidFirstTag), nullptr);  // a band-aid never dropped is gone
        const Vec2 plate = parts.plate->getPosition();
        EXPECT_TRUE(c.plateStays ? near(plate, {675, 285}) : near(plate, {1000, 285})) << plate.x;
        if (c.plateStays) {
            EXPECT_TRUE(near(parts.laser->getPosition(), {675, 285}));
        }
        // This check falls 0.6 + 4.8 = 5.4 s after the lift and the next one at 6.1 s, so the
        // card's whole way out has to fit between the two. Changing one wait shifts the later
        // check too.
        seconds(4.8);  // five seconds on show
        if (c.help != std::string("Blank_Help.png")) {
            EXPECT_TRUE(near(parts.helpCard->getPosition(), {83, 355}));
        }
        seconds(0.7);  // then it slides out again
        if (c.help != std::string("Blank_Help.png")) {
            EXPECT_TRUE(near(parts.helpCard->getPosition(), {-150, 355}));
        }
    }
}

// While a finger is down the eyes sit at the patient's eyeFollow points and turn towards it; the
// lift must restore both their resting places and a rotation of 0.
TEST_F(ExamTouchTest, EyesFollowTheFingerFromEachPatientsPoints) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient);
        const PatientData& d = patientData(patient);
        touchAt({600, 500});
        dragTo({100, 900}, 2);
        const std::array<const Sprite*, 2> eyes = {parts.leftEye, parts.rightEye};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(near(eyes[i]->getPosition(), d.eyeFollow[i]));
            // The angle from the eye to the finger, in degrees. For an eye at (300, 600) and the
            // finger at (100, 900), atan2(300, -200) gives about 123.7, so the expected rotation
            // is 70 - 123.7 = -53.7.
            float a = std::atan2(900 - d.eyeFollow[i].y, 100 - d.eyeFollow[i].x) * 57.29578f;
            if (a < 0) a += 360;
            EXPECT_NEAR(eyes[i]->getRotation(), 70 - a, 0.01f);
        }
        dragTo({500, 100}, 1);  // below the eyes: the angle wraps to 0..360
        // A finger straight below gives -90 degrees, wrapped to 270, and a rotation of 70 - 270 =
        // -200. Without the wrap it would be 160. Angles below the eye lie between 180 and 360,
        // hence the limit of 70 - 180 = -110.
        EXPECT_LT(parts.leftEye->getRotation(), -110.f);
        lift();
        EXPECT_TRUE(near(parts.leftEye->getPosition(), d.leftEye));
        EXPECT_TRUE(near(parts.rightEye->getPosition(), d.rightEye));
        EXPECT_EQ(parts.leftEye->getRotation(), 0.f);
    }
}

TEST_F(ExamTouchTest, TheXrayViewerFollowsAboveTheTrayAndGoesHome) {
    open(1);
    touchAt({670, 260});
    EXPECT_TRUE(room->isArmed(Grab::XrayViewer));
    dragTo({400, 600}, 3);
    EXPECT_TRUE(near(parts.xrayViewer->getPosition(), {400, 600}));
    // The lens keeps a fixed offset of (-10, +105) from the viewer, here and again at home: (660,
    // 315) against (670, 210).
    EXPECT_TRUE(near(parts.xrayLens->getPosition(), {390, 705}));
    EXPECT_FALSE(near(parts.levelMenu->getPosition(), {90, 800}));
    dragTo({400, 150}, 1);  // not below y 150: it stays where it was
    EXPECT_TRUE(near(parts.xrayViewer->getPosition(), {400, 600}));
    // One point higher is accepted, which pins the limit as strict: y 150 is refused and y 151
    // moves the viewer.
    dragTo({400, 151}, 1);
    EXPECT_TRUE(near(parts.xrayViewer->getPosition(), {400, 151}));
    lift();
    seconds(0.6);
    EXPECT_TRUE(near(parts.xrayViewer->getPosition(), {670, 210}));
    EXPECT_TRUE(near(parts.xrayLens->getPosition(), {660, 315}));
}

TEST_F(ExamTouchTest, APlateTouchKeepsThePlateUntilATouchElsewhere) {
    open(1);
    use(Tool::EyeOperation, {400, 600});
    seconds(0.2);
    EXPECT_TRUE(near(parts.plate->getPosition(), {675, 285}));
    tap({592, 290});  // on the plate, clear of the X-ray viewer
    // The same 0.2 s is enough for the plate to leave at the end of this test, so finding it still
    // at 675 shows that it was kept, not that it was slow.
    seconds(0.2);
    EXPECT_TRUE(near(parts.plate->getPosition(), {675, 285}));
    tap({400, 600});
    seconds(0.2);
    EXPECT_TRUE(near(parts.plate->getPosition(), {1000, 285}));
    EXPECT_TRUE(near(parts.laser->getPosition(), {1000, 285}));
}

TEST_F(ExamTouchTest, ExtraFingersAndStrayLiftsChangeNothing) {
    open(1);
    press(Tool::Cotton);
    dragTo({400, 500});
    down({600, 600}, 2);  // a second finger while the cotton is out
    EXPECT_TRUE(logContains("finger 2 ignored while finger 1 is in use"));
    move({650, 650}, 2);
    up({650, 650}, 2);
    EXPECT_TRUE(room->isArmed(Tool::Cotton));
    EXPECT_TRUE(near(parts.cleanCotton->getPosition(), {400, 500}));
    // The first finger must still be driving after the second has come and gone, so the cotton
    // follows it again.
    dragTo({420, 520}, 1);
    EXPECT_TRUE(near(parts.cleanCotton->getPosition(), {420, 520}));
    lift();
    expectRoomAtRest();

    // Two fingers landing together: the first one drives.
    director().dispatchTouches(TouchPhase::Began, {RawTouch{3, 300, 400}, RawTouch{4, 500, 400}});
    EXPECT_TRUE(logContains("2 fingers at once"));
    director().dispatchTouches(TouchPhase::Ended, {RawTouch{3, 300, 400}, RawTouch{4, 500, 400}});
    expectRoomAtRest();

    // Lifts the room never saw begin: the fingers went down while a picker had the touches.
    use(Tool::Bandaid, {400, 500});
    seconds(0.25);
    down({400, 1000}, 5);
    // Two fingers are needed because the first lift after the picker closes is used up as the
    // closing finger's. Only the second one, finger 5, gets as far as the message about an unseen
    // touch.
    down({380, 1000}, 7);
    tap(kPickerClose, 6);
    frames(1);
    up({380, 1000}, 7);  // taken for the closing finger's lift
    up({400, 1000}, 5);
    EXPECT_TRUE(logContains("finger 5 lifted without a touch the room saw begin"));
    expectRoomAtRest();
}

TEST_F(ExamTouchTest, ACancelledTouchPutsTheToolDown) {
    open(1);
    press(Tool::Tweezers);
    dragTo({400, 500});
    // Proves the tweezers were really out, so that finding them parked after the cancel means
    // something.
    EXPECT_FALSE(parked(parts.tweezers));
    // Sent in place of a lift, at the finger's present position. It has to clean up as a lift
    // does, or the tool would stay armed and the next touch would drag it along.
    touch(TouchPhase::Cancelled, finger);
    expectRoomAtRest();
    touchAt({400, 500});  // the next touch finds nothing armed
    dragTo({420, 520}, 2);
    EXPECT_TRUE(parked(parts.tweezers));
    lift();
}

// Runs twice: first with the finger still holding the band-aid, then with the lift that brings up
// the picker.
TEST_F(ExamTouchTest, TheBackKeyMidDragOrWithAPickerOpenLeavesCleanly) {
    for (bool picker : {false, true}) {
        SCOPED_TRACE(picker);
        open(2);
        press(Tool::Bandaid);
        dragTo({400, 500});
        if (picker) lift();
        // The first thumbnail is off screen during the drag and on screen once the picker is open,
        // so one comparison with the flag covers both rounds.
        EXPECT_EQ(parts.bandaidPicker.thumbPanels[0]->getPosition() != kOffScreen, picker);
        room->keyBackClicked();
        frames(2);
        EXPECT_EQ(runningLayerClass(), "Level_Selection");
        seconds(2);  // no timer of the room runs on
        // In the first round this ends a touch that began in the room and now reaches another
        // layer; in the second the finger was already up, so it is a lift without a touch.
        up({400, 500});
    }
}

TEST_F(ExamTouchTest, ASoundItsTouchNeverPlayedDoesNotGoOffWithALaterOne) {
    // The right edge, clear of every wound and target the tools could meet on the way.
    auto useAtTheEdge = [&](int tool) {
        press(tool);
        // Goes sideways at the button's own height first and only then up along x 740.
        dragTo({740, buttonAt(tool).y}, 1);
        dragTo({740, 950}, 2);
        lift();
    };
    struct Case {
        const char* name;
        int armedBy;  // a touch that arms a sound it never plays
        std::function<void()> later;
        std::vector<std::string> heard;
    };
    // The lambdas capture by reference and look up parts when they run, after open(1) has set up
    // the room for that round, so no position is read too early.
    const std::vector<Case> cases = {
        {"a drip whose needle never went in, then a band-aid's colour", Tool::Drip,
         [&] {
             useAtTheEdge(Tool::Bandaid);
             seconds(0.25);
             // Clearing the events here leaves only the colour tap's sounds to compare; a drip
             // sound still armed would show up as an extra entry.
             director().audio().clearEvents();
             tap(parts.bandaidPicker.thumbPanels[0]->getPosition());
         },
         {"Bandaid.mp3"}},
        {"a cotton that touched no wound, then the stethoscope", Tool::Cotton,
         [&] {
             director().audio().clearEvents();
             press(Tool::Stethoscope);
             const Vec2 m = parts.markers[kMarkHeartbeat]->getPosition();
             dragTo({m.x + 20, m.y + 10});
             lift();
         },
         {"BtnpressSound.mp3", "BtnpressSound.mp3", "HeartBeat.mp3"}},  // the page turn, the button, the beat
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(1);
        useAtTheEdge(c.armedBy);
        // Checks each sound flag directly, before the later touch gets a chance to play or reset
        // one.
        for (int f = 0; f < Sound::Count; ++f) EXPECT_FALSE(room->isSoundArmed(f)) << f;
        c.later();
        EXPECT_EQ(soundsPlayed(), c.heard);
    }
}
