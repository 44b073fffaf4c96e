/*
 * Drives the menu scenes through a simulated game and checks which layer ends up running, which
 * sounds played and which calls reached the host. A test opens a scene, sends touches, key presses
 * or menu activations, lets simulated time pass, and then reads the results. Time has to be
 * advanced before the running layer is read, since scene changes and delayed actions finish on
 * later frames. The globals sound_On_Off and Patient_Selection_Global carry choices between
 * scenes, and several tests set or read them directly.
 */
#include <filesystem>

#include "common/SceneRegistry.h"
#include "shell/HelloWorld.h"
#include "shell/Level_Selection.h"
#include "shell/Patient_Selection.h"
#include "shell/SplashActivity.h"
#include "fw/file_io.h"
#include "fw/particle_system.h"
#include "game_fixture.h"

using namespace fw;

// Being a nested class of HelloWorld, this may touch dust_ whatever its access level, so a test
// can arrange pieces in ways that dragging alone would make awkward. The index counts from zero,
// as in dust(int).
struct HelloWorld::TestAccess {
    static void placeDust(HelloWorld* h, int i, Vec2 at) { h->dust_[static_cast<std::size_t>(i)]->setPosition(at); }
};

namespace {
class ShellTest : public GameFixture {
protected:
    // Shows the scene built by L::scene() and returns its first child as an L. The cast is
    // unchecked, so L's layer must be the scene's first child. The pointer does not keep the layer
    // alive; tests that move on to another scene open again and take a new one.
    template <class L>
    L* open() {
        show(L::scene());
        return static_cast<L*>(running()->getChildren()[0].get());
    }
    // Compares just the newest sound, so earlier ones do not matter. With nothing played yet the
    // answer is false, and the empty check has to come first because back() needs an element.
    bool playedLast(const std::string& file) {
        auto s = soundsPlayed();
        return !s.empty() && s.back() == file;
    }
};
}  // namespace

TEST_F(ShellTest, SplashStartsTheGameOnlyWhenATouchEndsOnPlay) {
    auto* splash = open<SplashActivity>();
    const Vec2 play = centre(splash->playSprite());
    tap({700, 900});
    frames(1);
    EXPECT_EQ(runningLayerClass(), "SplashActivity");
    EXPECT_TRUE(logContains("ccp(POSX*"));
    sound_On_Off = 0;  // the music starts at full volume whatever the switch says
    // The touch starts away from Play and ends on it, which shows that the end position alone
    // decides.
    down({700, 900});
    up(play);
    frames(1);
    EXPECT_EQ(runningLayerClass(), "HelloWorld");
    // The whole list is compared, so the earlier tap beside Play must not have made a sound
    // either.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"MainScreen.mp3"});
    EXPECT_EQ(director().audio().getBackgroundMusicVolume(), 10.f);
}

TEST_F(ShellTest, ASquareWindowStillShowsPlayAndStarts) {
    // Equal sides are the boundary between the wide and the tall layout. The size is set before
    // opening so that the splash is built for it; the portrait picture is the one expected.
    director().setDesignResolution({800, 800});
    auto* splash = open<SplashActivity>();
    ASSERT_NE(splash->playSprite(), nullptr);
    EXPECT_EQ(splash->splashSprite()->getTextureFile(), "splash_trevolo_portarit.png");
    tap(centre(splash->playSprite()));
    frames(1);
    EXPECT_EQ(runningLayerClass(), "HelloWorld");
}

TEST_F(ShellTest, SplashBackKeyAsksTheHostAndStays) {
    open<SplashActivity>();
    director().dispatchBackKey();
    frames(1);
    EXPECT_EQ(hostCalls("getInstance"), 1);
    EXPECT_EQ(runningLayerClass(), "SplashActivity");
}

TEST_F(ShellTest, DustGoesHomeOrIntoTheBin) {
    auto* home = open<HelloWorld>();
    seconds(1.0);  // dust grown, dustbin in place
    const Sprite* dust1 = home->dust(0);
    const Vec2 start = centre(dust1);
    // Dropped anywhere else: back home at once.
    down(start);
    move({500, 500});
    // While dragged, the piece is compared with a tolerance; after the release it must sit on its
    // home position exactly.
    EXPECT_TRUE(near(dust1->getPosition(), {500, 500}));
    up({500, 500});
    EXPECT_EQ(dust1->getPosition(), Vec2(281, 62));
    // Dropped on the dustbin target: shrinks with a sparkle and the sound.
    down(start);
    move({100, 200});
    // The sparkle belongs at (105, 225), not at the drop point (100, 200).
    up({100, 200});
    EXPECT_TRUE(playedLast("Patient_Selection.mp3"));
    auto* sparkle = nodeOfClass<ParticleSystem>();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getPosition(), Vec2(105, 225));
    EXPECT_EQ(sparkle->getZOrder(), 100);
    seconds(0.5);
    EXPECT_EQ(dust1->getScaleX(), 0.f);
    // A cleaned piece stays in the bin: any later touch end sparkles again.
    const std::size_t played = soundsPlayed().size();
    tap({600, 700});
    EXPECT_EQ(soundsPlayed().size(), played + 1);
}

TEST_F(ShellTest, OverlappingDustDragsTheLowerNumberedPiece) {
    auto* home = open<HelloWorld>();
    seconds(1.0);
    // Both pieces now lie under the same point, so the touch could take either; piece 0 has to win
    // and piece 1 must stay behind.
    HelloWorld::TestAccess::placeDust(home, 1, home->dust(0)->getPosition());
    down(home->dust(0)->getPosition());
    move({400, 600});
    EXPECT_TRUE(near(home->dust(0)->getPosition(), {400, 600}));
    EXPECT_FALSE(near(home->dust(1)->getPosition(), {400, 600}));
    up({400, 600});
}

TEST_F(ShellTest, PlayOpensTheDoorsAndTheDoorwayLeadsOn) {
    auto* home = open<HelloWorld>();
    EXPECT_FALSE(home->character()->isVisible());
    // Before Play, the doorway itself (outside the Play sign) already leads to patient selection.
    auto* playItem = static_cast<Node*>(home->playMenu()->getChildren()[0].get());
    const Rect door = home->character()->boundingBox();
    // boundingBox() is in the parent's coordinates, and the menu has a position of its own. The
    // parent's transform brings the sign into world space, where touches are compared.
    const Rect sign = playItem->getParent()->nodeToWorldTransform().applyToRect(playItem->boundingBox());
    Vec2 doorway{door.midX(), door.minY() + 5};
    // Climbs the door's middle line in steps of 10 until a point lies outside the sign. For a door
    // from y 100 to 140 it would try 105, 115, 125 and 135. If none qualifies, doorway keeps its
    // starting value and the assertion below stops the test.
    for (float y = door.minY() + 5; y < door.maxY(); y += 10)
        if (!sign.containsPoint({door.midX(), y})) { doorway = {door.midX(), y}; break; }
    ASSERT_FALSE(sign.containsPoint(doorway));
    // No release follows: the start of the touch is enough to begin the transition.
    down(doorway);
    frames(1);
    EXPECT_TRUE(director().isInTransition());
    settle();
    EXPECT_EQ(runningLayerClass(), "Patient_Selection");

    home = open<HelloWorld>();
    // Building the scene makes host calls of its own. They are dropped here so that the exact list
    // below holds just what Play causes.
    clearHostCallRecord();
    auto* play = static_cast<MenuItem*>(home->playMenu()->getChildren()[0].get());
    play->activate();
    EXPECT_TRUE(home->character()->isVisible());
    // The menu is moved far off the screen instead of being hidden, so its position tells whether
    // Play is on offer.
    EXPECT_EQ(home->playMenu()->getPosition(), Vec2(10000, 10000));
    EXPECT_TRUE(playedLast("Ambulance.mp3"));
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"hideMore"});
    seconds(1.0);
    EXPECT_EQ(home->character()->getOpacity(), 255);
}

TEST_F(ShellTest, SettingsTwiceQuicklyKeepsSoundAndShareDisabled) {
    auto* home = open<HelloWorld>();
    auto* setting = static_cast<MenuItem*>(home->settingsMenu()->getChildByTag(HelloWorld::kSettingTag));
    auto* sound = static_cast<MenuItem*>(home->settingsMenu()->getChildByTag(HelloWorld::kSoundTag));
    setting->activate();
    EXPECT_EQ(home->panelOpen(), 1);
    // The items become enabled one second after the panel opens, hence a wait slightly longer than
    // that.
    seconds(1.1);
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_GT(sound->getPositionX(), 90.f);

    setting->activate();  // close
    setting->activate();  // open again
    seconds(0.5);
    // The panel closes 0.5 s after it was reopened, and the check comes 1.0 s later. An enabling
    // left pending would have fired at 1.0 s, well before the check at 1.5 s, and turned the items
    // on in a closed panel.
    setting->activate();  // and close before the enabling
    seconds(1.0);
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_EQ(home->panelOpen(), 0);
}

TEST_F(ShellTest, SoundOffStaysOffThroughBackgroundAndForeground) {
    auto* home = open<HelloWorld>();
    auto* sound = static_cast<MenuItemImage*>(home->settingsMenu()->getChildByTag(HelloWorld::kSoundTag));
    sound->activate();  // disabled items do nothing
    EXPECT_EQ(sound_On_Off, 1);
    // The open panel enables its items after a second.
    static_cast<MenuItem*>(home->settingsMenu()->getChildByTag(HelloWorld::kSettingTag))->activate();
    seconds(1.1);
    ASSERT_TRUE(sound->isEnabled());
    sound->activate();
    EXPECT_EQ(sound_On_Off, 0);
    EXPECT_EQ(director().audio().getEffectsVolume(), 0.f);
    EXPECT_EQ(director().audio().getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(sound->getNormalImage()->getTextureFile(), "soundoff.png");
    // With the switch at 1, returning to the foreground raises the volumes to 10. With the switch
    // at 0 the round trip must leave them at zero.
    app_.applicationDidEnterBackground();
    app_.applicationWillEnterForeground();
    EXPECT_EQ(director().audio().getEffectsVolume(), 0.f);
}

TEST_F(ShellTest, ShareSavesThePictureAndBringsPlayBack) {
    auto* home = open<HelloWorld>();
    // Play is pressed first because it sends its menu away; otherwise the menu's return after
    // sharing could not be seen.
    static_cast<MenuItem*>(home->playMenu()->getChildren()[0].get())->activate();
    seconds(1.0);
    auto* share = static_cast<MenuItem*>(home->settingsMenu()->getChildByTag(HelloWorld::kShareTag));
    static_cast<MenuItem*>(home->settingsMenu()->getChildByTag(HelloWorld::kSettingTag))->activate();
    seconds(1.1);
    ASSERT_TRUE(share->isEnabled());
    share->activate();
    EXPECT_TRUE(std::filesystem::exists(dataDir_ / "Image_Save.png"));
    EXPECT_TRUE(logContains("Image Captured Successfully"));
    EXPECT_EQ(home->playMenu()->getPosition(), Vec2(380, 390));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    // Touches are off right after the share and must be back on within the next two seconds.
    EXPECT_FALSE(home->isTouchEnabled());
    seconds(2.0);
    EXPECT_TRUE(home->isTouchEnabled());
    EXPECT_EQ(hostCalls("showMore"), 2);  // on creation and 0.5 s after the share
}

TEST_F(ShellTest, HomeBackKeyCallsTheHostOnce) {
    open<HelloWorld>();
    clearHostCallRecord();
    director().dispatchBackKey();
    frames(1);
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"getInstance"});
    EXPECT_EQ(runningLayerClass(), "HelloWorld");
}

TEST_F(ShellTest, PickingPatientsAndRooms) {
    auto* patients = open<Patient_Selection>();
    EXPECT_EQ(hostCalls("showInterstitialAd"), 1);
    patients->Patient_3Action();
    EXPECT_EQ(Patient_Selection_Global, 3);
    seconds(0.5);
    // Patient 3 is picked at 0 s and patient 2 at 0.5 s. After the next wait the clock stands at
    // 1.35 s, more than 0.8 s past both picks, and the later choice must have survived.
    patients->Patient_2Action();  // a second pick within the 0.8 s
    seconds(0.85);
    EXPECT_EQ(Patient_Selection_Global, 2);
    settle();
    EXPECT_EQ(runningLayerClass(), "Level_Selection");

    // This layer was reached by picking a patient, not through open(), so it is fetched from the
    // running scene in the same way.
    auto* levels = static_cast<Level_Selection*>(running()->getChildren()[0].get());
    // A number that is no patient names no room of its own: it is patient 1's.
    Patient_Selection_Global = 7;
    levels->InquiryViewAction();
    EXPECT_TRUE(logContains("patient 7 is not one of the"));
    EXPECT_TRUE(playedLast("Patient_Selection.mp3"));
    settle();
    EXPECT_EQ(runningLayerClass(), "Char1_Play_Area");
}

TEST_F(ShellTest, BackKeysGoBackAtOnce) {
    // Holds the scene's factory, not a finished scene, so each scene is built when its turn in the
    // loop comes.
    struct Case { std::function<Scene*()> from; const char* to; };
    const Case cases[] = {
        {&Patient_Selection::scene, "HelloWorld"},
        {&Level_Selection::scene, "Patient_Selection"},
    };
    for (const auto& c : cases) {
        show(c.from());
        seconds(0.2);  // the back button is still dropping in
        director().dispatchBackKey();
        frames(1);
        // The back key swaps scenes without a page turn, unlike the back button on the screen.
        EXPECT_FALSE(director().isInTransition()) << c.to;
        EXPECT_EQ(runningLayerClass(), c.to);
    }
}

TEST_F(ShellTest, BackButtonsTurnThePageBackwards) {
    struct Case { std::function<Scene*()> from; const char* to; };
    const Case cases[] = {
        {&Patient_Selection::scene, "HelloWorld"},
        {&Level_Selection::scene, "Patient_Selection"},
    };
    for (const auto& c : cases) {
        show(c.from());
        // Long enough for the button to finish dropping in. A tap aimed earlier would depend on
        // where it was at that moment.
        seconds(1.6);
        auto* back = itemWithPicture("Back_To_PlayArea.png");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getParent()->getPosition(), Vec2(70, 850));
        tap(worldPosition(back));
        frames(1);
        // One frame after the tap the transition itself is the running scene. Its direction has to
        // be read now, since settle() runs it to its end and leaves the target in its place.
        auto* t = dynamic_cast<TransitionScene*>(running());
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isBackwards());
        EXPECT_TRUE(playedLast("BtnpressSound.mp3"));
        settle();
        EXPECT_EQ(runningLayerClass(), c.to);
    }
}

// What each scene asks of the host while it is built, with the analytics name it sends.
TEST_F(ShellTest, EachSceneTellsTheHostWhatItShowsAndNamesItselfOnce) {
    // Flattens the record to text: a call without arguments becomes its method name, and others
    // gain a colon and their first argument. So sendScreen with "Quibbleton_Design" reads
    // "sendScreen:Quibbleton_Design", and one list comparison covers names, arguments and order.
    auto calls = [] {
        std::vector<std::string> out;
        for (const auto& c : hostCallRecord())
            out.push_back(c.args.empty() ? c.method : c.method + ":" + c.args[0]);
        return out;
    };
    const std::string send = "sendScreen:Quibbleton_";
    struct Case {
        const char* scene;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"SplashActivity", {"hideMore"}},
        {"HelloWorld", {"mainScreenTrue", "showMore", send + "HelloWorld"}},
        {"Patient_Selection", {"mainScreenFalse", "showMore", "showInterstitialAd", send + "Patient_Selection"}},
        {"Level_Selection", {"mainScreenFalse", "showMore", send + "Level_Selection"}},
        {"Stomuch_View", {"mainScreenFalse", send + "Stomuch_View"}},
        {"Char1_Play_Area", {"mainScreenFalse", send + "Char1_Play_Area"}},
        {"Char4_Play_Area", {"mainScreenFalse", send + "Char4_Play_Area"}},
        {"Blood_Pressure", {"mainScreenFalse", send + "Blood_Pressure"}},
        {"Dentist_View", {"mainScreenFalse", send + "Dentist_View"}},
        {"Design", {"mainScreenFalse", "showInterstitialAd", send + "Design"}},
    };
    for (const Case& c : cases) {
        // Calls left over from showing the previous scene must not count for this one. The
        // comparison is also made before show(), so it covers the building alone.
        clearHostCallRecord();
        fw::Scene* s = SceneRegistry::shared().make(c.scene);
        ASSERT_NE(s, nullptr) << c.scene;
        EXPECT_EQ(calls(), c.calls) << c.scene;
        show(s);
    }
}

TEST_F(ShellTest, EveryPatientsRoomsOpenFromLevelSelection) {
    struct Room {
        // A pointer to member lets one loop press three different buttons; it is called on the
        // freshly opened layer.
        void (Level_Selection::*button)();
        std::string scene;  // empty: the patient's own examination room
    };
    const Room rooms[] = {
        {&Level_Selection::InquiryViewAction, ""},
        {&Level_Selection::DentistViewAction, "Dentist_View"},
        {&Level_Selection::StoumuchViewAction, "Stomuch_View"},
    };
    for (int patient = 1; patient <= 4; ++patient) {
        for (const Room& room : rooms) {
            // Inquiry leads to a room per patient, so patient 3 gives "Char3_Play_Area". The
            // dentist and stomach buttons lead to the same scene for all four patients.
            const std::string to =
                room.scene.empty() ? "Char" + std::to_string(patient) + "_Play_Area" : room.scene;
            // Set before the button is pressed, because the choice of examination room depends on
            // it.
            Patient_Selection_Global = patient;
            auto* levels = open<Level_Selection>();
            clearHostCallRecord();
            (levels->*room.button)();
            ASSERT_FALSE(hostMethods().empty());
            // The button's own call comes first; calls made while the next scene is built may
            // follow it.
            EXPECT_EQ(hostMethods()[0], "hideMore") << to;
            EXPECT_TRUE(playedLast("Patient_Selection.mp3")) << to;
            frames(1);
            auto* turn = dynamic_cast<TransitionScene*>(running());
            ASSERT_NE(turn, nullptr) << to;
            EXPECT_EQ(turn->getKind(), TransitionScene::Kind::PageTurn);
            EXPECT_FALSE(turn->isBackwards());
            settle();
            EXPECT_EQ(runningLayerClass(), to) << "patient " << patient;
        }
    }
}

// A host still bringing the rooms' files in (the web page) holds the room
// back, however long and however often it is asked for, and opens the last
// one asked for once they are there; the back key leaves the wait behind.
TEST_F(ShellTest, ARoomWaitsForItsFilesToArrive) {
    bool arriving = true;
    // The check captures a local variable by reference while FileUtils is shared and outlives the
    // test. It must be removed before this function returns, as the last line does.
    fw::FileUtils::shared().setArrivalCheck([&] { return arriving; });
    Patient_Selection_Global = 2;
    auto* levels = open<Level_Selection>();
    levels->StoumuchViewAction();
    seconds(1);
    levels->DentistViewAction();
    seconds(1);
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
    // The sound belongs to the opening of the room, not to the press, so it stays silent during
    // the wait.
    EXPECT_FALSE(playedLast("Patient_Selection.mp3"));
    arriving = false;
    frames(1);
    EXPECT_TRUE(playedLast("Patient_Selection.mp3"));
    settle();
    EXPECT_EQ(runningLayerClass(), "Dentist_View");

    arriving = true;
    levels = open<Level_Selection>();
    levels->InquiryViewAction();
    // The wait is abandoned here. When the files arrive later, the room asked for must not open
    // over the patient selection.
    director().dispatchBackKey();
    settle();
    arriving = false;
    seconds(1);
    EXPECT_EQ(runningLayerClass(), "Patient_Selection");
    fw::FileUtils::shared().setArrivalCheck(nullptr);
}
