// The back key from every scene of the game: where it leads, what the host is
// asked on the way, how many scenes the stack holds afterwards, and that no
// looping sound of the scene left behind plays on.
#include "common/SceneRegistry.h"
#include "exam/Blood_Pressure.h"
#include "game_fixture.h"

using namespace fw;

namespace {
class NavigationTest : public GameFixture {
protected:
    void showByName(const std::string& name) {
        Scene* s = SceneRegistry::shared().make(name);
        ASSERT_NE(s, nullptr) << name;
        show(s);
    }
    // The blood pressure check as the room opens it: pushed over the room.
    void visitBloodPressureFrom(const std::string& room) {
        showByName(room);
        director().pushScene(Blood_Pressure::scene());
        frames(1);
    }
    void backKey() {
        clearHostCallRecord();
        director().dispatchBackKey();
        settle();
    }
};
}  // namespace

TEST_F(NavigationTest, TheBackKeyFromEveryScene) {
    const std::vector<std::string> homeCalls = {"mainScreenTrue", "showMore", "sendScreen"};
    const std::vector<std::string> patientsCalls = {"mainScreenFalse", "showMore", "showInterstitialAd", "sendScreen"};
    const std::vector<std::string> levelsCalls = {"mainScreenFalse", "showMore", "sendScreen"};
    struct Case {
        std::string from;   // a scene name, or "over:ROOM" for the check pushed over ROOM
        std::string to;
        std::vector<std::string> calls;
        std::size_t stack;
    };
    const Case cases[] = {
        {"SplashActivity", "SplashActivity", {"getInstance"}, 1},
        {"HelloWorld", "HelloWorld", {"getInstance"}, 1},
        {"Patient_Selection", "HelloWorld", homeCalls, 1},
        {"Level_Selection", "Patient_Selection", patientsCalls, 1},
        {"Char1_Play_Area", "Level_Selection", levelsCalls, 1},
        {"Stomuch_View", "Level_Selection", levelsCalls, 1},
        {"Design", "Level_Selection", levelsCalls, 1},
        {"Blood_Pressure", "Patient_Selection", patientsCalls, 1},
        // The room beneath the check is left behind for good.
        {"over:Char2_Play_Area", "Patient_Selection", patientsCalls, 1},
    };
    for (const Case& c : cases) {
        if (c.from.rfind("over:", 0) == 0) visitBloodPressureFrom(c.from.substr(5));
        else showByName(c.from);
        seconds(0.2);
        backKey();
        EXPECT_FALSE(director().isInTransition()) << c.from;
        EXPECT_EQ(runningLayerClass(), c.to) << c.from;
        EXPECT_EQ(hostMethods(), c.calls) << c.from;
        EXPECT_EQ(director().sceneStackSize(), c.stack) << c.from;
    }
}

TEST_F(NavigationTest, VisitsToTheCheckDoNotPileScenesUp) {
    for (int visit = 0; visit < 3; ++visit) {
        visitBloodPressureFrom("Char1_Play_Area");
        EXPECT_EQ(director().sceneStackSize(), 2u);
        backKey();
        EXPECT_EQ(director().sceneStackSize(), 1u) << "visit " << visit;
    }
}

TEST_F(NavigationTest, TheBackKeyDuringPumpingLeavesNoPumpSoundBehind) {
    visitBloodPressureFrom("Char1_Play_Area");
    auto* check = dynamic_cast<Blood_Pressure*>(running()->getChildren()[0].get());
    ASSERT_NE(check, nullptr);
    check->Blood_Pressure_PumpAction();
    seconds(1.1);  // the first tick after pumping starts the loop
    ASSERT_EQ(director().audio().playingLoops().size(), 1u);
    backKey();
    EXPECT_EQ(runningLayerClass(), "Patient_Selection");
    EXPECT_TRUE(director().audio().playingLoops().empty());
}
