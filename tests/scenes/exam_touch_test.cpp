/*
 * Checks the rules that hold for a touch whatever tool it carries: one finger drives the room, and
 * a lift or a cancel puts things back. The tests press, drag and lift through the fixture, and
 * expectRoomAtRest then looks for anything left armed, shown or out of place. The rest cover what
 * accompanies a touch, such as the eyes that follow it, the X-ray viewer, the plate that waits,
 * and leaving by the back key while a finger is still down.
 */
#include <cmath>

#include "exam_fixture.h"
#include "fw/log.h"
#include "shell/MenuPanel.h"

using namespace fw;

namespace {
class ExamTouchTest : public ExamFixture {
protected:
    // Everything a touch must leave behind, whatever it did.
    void expectRoomAtRest() {
        // The plate, the laser and the rotate buttons are left out, because some touches rightly
        // leave them in view.
        for (bool f : room->Tool_Flags) EXPECT_FALSE(f);
        for (Sprite* m : room->markers) EXPECT_FALSE(m->isVisible());
        EXPECT_TRUE(near(room->levelMenu->getPosition(), {90, 800}));
        EXPECT_TRUE(near(room->nextRoomMenu->getPosition(), {90, 700}));
        for (MenuPanel* p : room->toolPanels) EXPECT_TRUE(p->isEnabled());
        // The sprites are cast to Node* so that the list has one element type.
        for (Node* n : {static_cast<Node*>(room->cleanCotton), static_cast<Node*>(room->tweezers),
                        static_cast<Node*>(room->movingCast), static_cast<Node*>(room->eyeDropper)})
            EXPECT_TRUE(parked(n));
    }
};
}  // namespace

TEST_F(ExamTouchTest, ATapOnAToolButtonArmsAndDisarmsInOneTouch) {
    struct Case {
        int slot;
        const char* help;
        bool plateStays;
    };
    const std::vector<Case> cases = {
        {Tray::Tweezers, "Crack_Help.png", false},  {Tray::Cotton, "Injury_Help.png", false},
        {Tray::Bandaid, "BandAid_Help.png", false}, {Tray::Eye_Operation, "Eyedrop_Help.png", true},
        {Tray::Plaster, "Blank_Help.png", false},
    };
    // The room is opened afresh for each tool, so a help card or plate from the case before cannot
    // pass for this one's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        open(1);
        press(c.slot);
        const auto sounds = soundsPlayed();
        EXPECT_EQ(sounds.back(), "BtnpressSound.mp3");
        lift();
        seconds(0.6);
        expectRoomAtRest();
        EXPECT_EQ(room->helpCard->getTextureFile(), c.help);
        // Comparing with a std::string compares the text, not the pointers. The plaster's blank
        // card is not expected to slide in, so its position is left unchecked.
        if (c.help != std::string("Blank_Help.png")) {
            EXPECT_TRUE(near(room->helpCard->getPosition(), {83, 355}));
        }
        EXPECT_EQ(room->Bandaid_Next_Tag, Play_Area::kBandaidFirstTag);  // a band-aid never dropped is gone
        EXPECT_EQ(room->getChildByTag(Play_Area::kBandaidFirstTag), nullptr);
        const Vec2 plate = room->plate->getPosition();
        // The eye tool alone leaves the plate in view after a plain tap, with the laser on it.
        EXPECT_TRUE(c.plateStays ? near(plate, {675, 285}) : near(plate, {1000, 285})) << plate.x;
        if (c.plateStays) {
            EXPECT_TRUE(near(room->laser->getPosition(), {675, 285}));
        }
        seconds(5.5);  // the help card slides out again
        if (c.help != std::string("Blank_Help.png")) {
            EXPECT_TRUE(near(room->helpCard->getPosition(), {-150, 355}));
        }
    }
}

TEST_F(ExamTouchTest, EyesFollowTheFingerFromEachPatientsPoints) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        open(patient);
        const PatientData& d = patientData(patient);
        touchAt({600, 500});
        dragTo({100, 900}, 2);
        // While a finger is down the eyes sit on their own follow points, and the lift returns
        // them to the resting ones.
        const std::array<Sprite*, 2> eyes = {room->leftEye, room->rightEye};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(near(eyes[i]->getPosition(), d.eyeFollow[i]));
            // The angle from eye to finger in degrees, brought into 0 to 360. A finger up and to
            // the left at 135 degrees gives a rotation of 70 - 135 = -65.
            float a = std::atan2(900 - d.eyeFollow[i].y, 100 - d.eyeFollow[i].x) * 57.29578f;
            if (a < 0) a += 360;
            EXPECT_NEAR(eyes[i]->getRotation(), 70 - a, 0.01f);
        }
        dragTo({500, 100}, 1);  // below the eyes: the angle wraps to 0..360
        // Below the eyes the angle is over 180, so the rotation is under 70 - 180 = -110. Without
        // the wrap it would come out positive.
        EXPECT_LT(room->leftEye->getRotation(), -110.f);
        lift();
        EXPECT_TRUE(near(room->leftEye->getPosition(), d.leftEye));
        EXPECT_TRUE(near(room->rightEye->getPosition(), d.rightEye));
        EXPECT_EQ(room->leftEye->getRotation(), 0.f);
    }
}

TEST_F(ExamTouchTest, TheXrayViewerFollowsAboveTheTrayAndGoesHome) {
    open(1);
    touchAt({670, 260});
    EXPECT_TRUE(room->Tool_Flags[Tool::Xray_Grabbed]);
    dragTo({400, 600}, 3);
    EXPECT_TRUE(near(room->xrayViewer->getPosition(), {400, 600}));
    // The lens keeps its place 10 points left of the viewer and 105 above it, at home as well as
    // in the hand.
    EXPECT_TRUE(near(room->xrayLens->getPosition(), {390, 705}));
    EXPECT_FALSE(near(room->levelMenu->getPosition(), {90, 800}));
    dragTo({400, 150}, 1);  // not below y 150: it stays where it was
    EXPECT_TRUE(near(room->xrayViewer->getPosition(), {400, 600}));
    lift();
    seconds(0.6);
    EXPECT_TRUE(near(room->xrayViewer->getPosition(), {670, 210}));
    EXPECT_TRUE(near(room->xrayLens->getPosition(), {660, 315}));
}

TEST_F(ExamTouchTest, APlateTouchKeepsThePlateUntilATouchElsewhere) {
    open(1);
    use(Tray::Eye_Operation, {400, 600});
    seconds(0.2);
    EXPECT_TRUE(near(room->plate->getPosition(), {675, 285}));
    tap({592, 290});  // on the plate, clear of the X-ray viewer
    seconds(0.2);
    EXPECT_TRUE(near(room->plate->getPosition(), {675, 285}));
    tap({400, 600});
    seconds(0.2);
    EXPECT_TRUE(near(room->plate->getPosition(), {1000, 285}));
    EXPECT_TRUE(near(room->laser->getPosition(), {1000, 285}));
}

TEST_F(ExamTouchTest, ExtraFingersAndStrayLiftsChangeNothing) {
    open(1);
    press(Tray::Cotton);
    dragTo({400, 500});
    down({600, 600}, 2);  // a second finger while the cotton is out
    EXPECT_TRUE(logContains("finger 2 ignored while finger 1 is in use"));
    move({650, 650}, 2);
    up({650, 650}, 2);
    // The second finger's lift must not end the first one's drag: the cotton stays armed and where
    // it was.
    EXPECT_TRUE(room->Tool_Flags[Tool::Cotton]);
    EXPECT_TRUE(near(room->cleanCotton->getPosition(), {400, 500}));
    dragTo({420, 520}, 1);
    EXPECT_TRUE(near(room->cleanCotton->getPosition(), {420, 520}));
    lift();
    expectRoomAtRest();

    // Two fingers landing together: the first one drives.
    director().dispatchTouches(TouchPhase::Began, {RawTouch{3, 300, 400}, RawTouch{4, 500, 400}});
    EXPECT_TRUE(logContains("2 fingers at once"));
    // Both fingers leave in one event, and the room must still come to rest.
    director().dispatchTouches(TouchPhase::Ended, {RawTouch{3, 300, 400}, RawTouch{4, 500, 400}});
    expectRoomAtRest();

    // A lift the room never saw begin: the room's touches were off when it went down.
    room->setTouchEnabled(false);
    down({300, 300}, 5);
    room->setTouchEnabled(true);
    up({300, 300}, 5);
    EXPECT_TRUE(logContains("finger 5 lifted without a touch the room saw begin"));
    expectRoomAtRest();
}

TEST_F(ExamTouchTest, ACancelledTouchPutsTheToolDown) {
    open(1);
    press(Tray::Tweezers);
    dragTo({400, 500});
    EXPECT_FALSE(parked(room->tweezers));
    // Cancels the finger that holds the tweezers, which must clean up as fully as a lift does, and
    // without any waiting.
    touch(TouchPhase::Cancelled, finger);
    expectRoomAtRest();
    touchAt({400, 500});  // the next touch finds nothing armed
    dragTo({420, 520}, 2);
    EXPECT_TRUE(parked(room->tweezers));
    lift();
}

TEST_F(ExamTouchTest, TheBackKeyMidDragOrWithAPickerOpenLeavesCleanly) {
    for (bool picker : {false, true}) {
        SCOPED_TRACE(picker);
        open(2);
        press(Tray::Bandaid);
        dragTo({400, 500});
        if (picker) lift();
        // The picker must be open exactly in the round that lifted the finger; in the other the
        // band-aid is still in hand.
        EXPECT_EQ(room->bandaidPicker.thumbPanels[0]->getPosition() != kOffScreen, picker);
        room->keyBackClicked();
        frames(2);
        EXPECT_EQ(runningLayerClass(), "Level_Selection");
        seconds(2);  // no timer of the room runs on
        // The lift arrives after the room has gone. In the first round it ends the very touch that
        // began there, so it must not reach back into the old room.
        up({400, 500});
    }
}
