/*
 * Plays the blood pressure check with simulated touches and stepped frames, then reads the outcome
 * from the view, the audio events, the host calls and the log. A fixture opens the scene and keeps
 * a pointer to its layer, which the tests read after each touch. Time moves in frames of a
 * sixtieth of a second, so a rise, a fall or the end of the check shows once enough frames have
 * run. The cases go from building the scene through pumping, sinking and the timed end to the ways
 * out, some over a second scene that must sleep and wake unchanged.
 */
#include <algorithm>
#include <cmath>

#include "exam/Blood_Pressure.h"
#include "shell/MenuPanel.h"
#include "common/SceneCommon.h"
#include "fw/particle_system.h"
#include "game_fixture.h"

using namespace fw;

// Nested in the class under test, so it can reach the private needle. Tests use it to place the
// needle at angles that presses of fifty degrees would not land on, such as 125 and 126.
struct Blood_Pressure::TestAccess {
    static void setNeedle(Blood_Pressure& b, float degrees) { b.needle_->setRotation(degrees); }
};

namespace {
// Whatever the check is pushed over: a layer with a ticking timer and a child,
// so the test can see that it sleeps while covered and wakes up untouched.
class Underneath : public Layer {
public:
    static Underneath* create() { return createLayer<Underneath>(); }
    bool init() override {
        if (!Layer::init()) return false;
        addChild(Sprite::create("Blood_Pressure_Bg.png"));
        schedule(&Underneath::Tick, 0.1f);
        return true;
    }
    void Tick() { ++ticks; }
    int ticks = 0;
};

class BloodPressureTest : public GameFixture {
protected:
    Blood_Pressure* open() {
        show(Blood_Pressure::scene());
        return layerOf(running());
    }
    // The layer is taken to be the scene's first child, so the scene needs at least one. A first
    // child of another class gives null.
    static Blood_Pressure* layerOf(Scene* s) { return dynamic_cast<Blood_Pressure*>(s->getChildren()[0].get()); }
    // A whole press of the pump: the item fires at touch-down, the layer sees the release.
    void press() { tap(centre(view->pumpItem())); }
    // A press held until the rise is over, so the release cannot cut it short.
    void pressAndHold() {
        const Vec2 pump = centre(view->pumpItem());
        down(pump);
        letTheNeedleArrive();
        up(pump);
    }
    // Fifteen frames are 0.25 s, three more than the twelve that the rise needs.
    void letTheNeedleArrive() { frames(15); }  // a rise takes 0.2 s
    float needle() const { return view->needleSprite()->getRotation(); }
    bool finished() const { return view->finalReadingLabel()->isVisible(); }
    // Runs frames until `done` holds or `limit` seconds pass; the seconds it took.
    double runUntil(const std::function<bool()>& done, double limit) {
        // Reaching the limit is not reported as a failure: with 5.0 the loop gives up after 300
        // frames and returns 5.0. Callers that depend on the event must check it again afterwards.
        // A condition that already holds costs no frame and returns 0.
        int n = 0;
        while (!done() && n < static_cast<int>(limit * 60)) {
            frames(1);
            ++n;
        }
        return n / 60.0;
    }
    // The drop a release will draw, taken from a copy of the seeded source.
    float nextDrop() {
        // Drawing from a copy leaves the director's own source where it was, so the game's next
        // draw gives the same number. Call this directly before the release, because any draw in
        // between would make the forecast stale. A draw ending in 7 gives a drop of 27; the range
        // is 20 to 29.
        Random copy = director().random();
        return static_cast<float>(20 + copy.next() % 10);
    }
    Blood_Pressure* view = nullptr;
};
}  // namespace

TEST_F(BloodPressureTest, BuildsTheCheckAndTellsTheHost) {
    // Set before the scene is opened, since the pictures are chosen while it is built.
    Patient_Selection_Global = 3;
    view = open();
    EXPECT_NE(spriteWithPicture("Blood_Pressure_Char3_Hand.png"), nullptr);
    EXPECT_NE(spriteWithPicture("Good_Job_Char3.png"), nullptr);
    EXPECT_EQ(view->needleSprite()->getAnchorPoint(), Vec2(0.83f, 0.73f));
    EXPECT_NE(dynamic_cast<const MenuPanel*>(view->pumpMenu()), nullptr);
    EXPECT_EQ(view->liveReadingLabel()->getString(), "0");
    EXPECT_FALSE(view->goodJobBackground()->isVisible());
    EXPECT_EQ(hostCalls("mainScreenFalse"), 1);
    ASSERT_EQ(hostCalls("sendScreen"), 1);
    for (const auto& c : hostCallRecord()) {
        if (c.method == "sendScreen") {
            EXPECT_EQ(c.args, std::vector<std::string>{"Quibbleton_Blood_Pressure"});
        }
    }
}

TEST_F(BloodPressureTest, AnUnknownPatientFallsBackToTheFirstWithALogLine) {
    Patient_Selection_Global = 9;
    view = open();
    EXPECT_NE(spriteWithPicture("Blood_Pressure_Char1_Hand.png"), nullptr);
    const auto lines = std::count_if(logRecord().begin(), logRecord().end(),
                                     [](const std::string& l) { return l.find("patient 9") != std::string::npos; });
    EXPECT_EQ(lines, 1);  // one line for the scene, though two pictures depend on it
}

TEST_F(BloodPressureTest, EachPressLiftsTheNeedleFiftyAndWidensTheCuff) {
    view = open();
    const float cuffHeight = view->cuffSprite()->getScaleY();
    EXPECT_TRUE(view->hintArrow()->isVisible());
    press();
    EXPECT_FALSE(view->hintArrow()->isVisible());
    letTheNeedleArrive();
    EXPECT_FLOAT_EQ(needle(), 50.f);
    EXPECT_NEAR(view->cuffSprite()->getScaleX(), 1.02f, 1e-6f);
    press();
    letTheNeedleArrive();
    EXPECT_FLOAT_EQ(needle(), 100.f);
    EXPECT_NEAR(view->cuffSprite()->getScaleX(), 1.04f, 1e-6f);
    // Compared exactly, because a press must leave the height alone and change the width only.
    EXPECT_EQ(view->cuffSprite()->getScaleY(), cuffHeight);
    // The arrow is gone for good: its bob does not carry it back.
    seconds(2.5);
    EXPECT_EQ(view->hintArrow()->getPosition(), Vec2(10000, 10000));
    EXPECT_FALSE(view->hintArrow()->isVisible());
}

TEST_F(BloodPressureTest, QuickPressesAddFiftyToWhereTheNeedleIsMidRise) {
    view = open();
    press();
    frames(6);  // half way up
    const float midRise = needle();
    ASSERT_GT(midRise, 0.f);
    ASSERT_LT(midRise, 50.f);
    press();
    letTheNeedleArrive();
    // The second lift counts from the current angle, not from the first lift's goal. A needle
    // caught at 25 ends at 75, not at 100.
    EXPECT_NEAR(needle(), midRise + 50.f, 1e-3f);
}

TEST_F(BloodPressureTest, HoldingThePumpLiftsOnceOnly) {
    view = open();
    const Vec2 pump = centre(view->pumpItem());
    down(pump);
    // Half a second of small moves, well past the 0.2 s rise, so a lift repeated by holding or
    // moving would show as more than fifty.
    for (int i = 0; i < 30; ++i) {
        move({pump.x + (i % 3), pump.y});
        frames(1);
    }
    EXPECT_FLOAT_EQ(needle(), 50.f);
    up(pump);
}

TEST_F(BloodPressureTest, PressesStopMovingTheNeedleAtTheTop) {
    view = open();
    Blood_Pressure::TestAccess::setNeedle(*view, 359.f);
    // The limit is tested before a lift and does not clip it: 359 is still below 360, so the
    // needle goes to 409, and the next press finds it past the top. The release does not disturb
    // the result, as a needle at 360 or beyond does not sink.
    pressAndHold();  // below the top: one more lift, past it
    EXPECT_NEAR(needle(), 409.f, 1e-3f);
    pressAndHold();
    EXPECT_NEAR(needle(), 409.f, 1e-3f);
}

TEST_F(BloodPressureTest, AReleaseLetsOnlyAHighNeedleSink) {
    struct Case {
        float angle;
        bool sinks;
    };
    // The needle sinks above 125 and below 360, with both ends excluded. The pairs 125 and 126,
    // and 359.5 and 360, stand on either side of each bound.
    for (const Case c : {Case{100.f, false}, Case{125.f, false}, Case{126.f, true}, Case{300.f, true},
                         Case{359.5f, true}, Case{360.f, false}, Case{400.f, false}}) {
        SCOPED_TRACE(c.angle);
        view = open();
        Blood_Pressure::TestAccess::setNeedle(*view, c.angle);
        // Forecast before the tap, because the release itself makes the draw.
        const float drop = nextDrop();
        tap({400, 900});  // a finger lifted anywhere, not on the pump
        seconds(2.1);
        EXPECT_NEAR(needle(), c.sinks ? c.angle - drop : c.angle, 1e-3f);
    }
}

TEST_F(BloodPressureTest, ReleasingThePumpQuicklyCutsTheRiseShortAndSinksFromThere) {
    view = open();
    Blood_Pressure::TestAccess::setNeedle(*view, 150.f);
    const Vec2 pump = centre(view->pumpItem());
    down(pump);
    // Four of the rise's twelve frames, so the release comes while the needle is still climbing.
    // If it was cut at 165 and the draw gives 24, it settles at 141.
    frames(4);
    const float cutAt = needle();
    ASSERT_GT(cutAt, 150.f);
    ASSERT_LT(cutAt, 200.f);
    const float drop = nextDrop();
    up(pump);
    seconds(2.1);
    EXPECT_NEAR(needle(), cutAt - drop, 1e-3f);
    // A press in the middle of a fall stops it and climbs from where it got to.
    pressAndHold();  // its release starts the next fall
    const float top = needle();
    frames(60);
    const float fallen = needle();
    ASSERT_LT(fallen, top - 5.f);
    // No draw exceeds 29, so the needle must still be above the lowest point a fall could reach.
    ASSERT_GT(fallen, top - 29.f);
    pressAndHold();
    EXPECT_NEAR(needle(), fallen + 50.f, 1e-3f);
}

TEST_F(BloodPressureTest, TheCuffStopsWideningAtOneAndAFifthOfItsWidth) {
    for (const Size win : {Size{768, 1024}, Size{1152, 1024}}) {
        SCOPED_TRACE(win.width);
        director().setDesignResolution(win);
        view = open();
        // The limit grows with the window: 1.2 at 768 wide, and 1.8 at 1152, where the factor is
        // 1.5. A press just under the limit still adds its whole step, so the width may end up to
        // 0.02 beyond it; the last term absorbs float rounding.
        const float sx = win.width / 768.f;
        for (int i = 0; i < 40; ++i) press();
        const float widest = view->cuffSprite()->getScaleX();
        EXPECT_GE(widest, 1.2f * sx);
        EXPECT_LT(widest, 1.2f * sx + 0.02f + 1e-4f);
        press();
        EXPECT_EQ(view->cuffSprite()->getScaleX(), widest);
    }
}

TEST_F(BloodPressureTest, WithoutAPressTheCheckNeverEnds) {
    view = open();
    seconds(12);
    EXPECT_FALSE(finished());
    EXPECT_FALSE(view->pumpingStarted());
    // The label starts as "0", so "0.0" shows that the reading is being refreshed even though
    // nobody has pumped.
    EXPECT_EQ(view->liveReadingLabel()->getString(), "0.0");
    EXPECT_EQ(played("BloodPressure.mp3"), 0);
    EXPECT_TRUE(view->hintArrow()->isVisible());
    EXPECT_NEAR(view->hintArrow()->getPositionY(), 550.f, 10.01f);
}

TEST_F(BloodPressureTest, OnePressEndsTheCheckTwoToThreeSecondsLaterOnce) {
    // Wherever the press falls between two one-second ticks.
    for (const double offset : {0.05, 0.5, 0.95}) {
        SCOPED_TRACE(offset);
        view = open();
        // Drops the sounds of opening the scene and of the previous round, so the order and counts
        // below belong to this press.
        director().audio().clearEvents();
        seconds(offset);
        press();
        const double took = runUntil([&] { return finished(); }, 5.0);
        EXPECT_GE(took, 2.0);
        // Three ticks after a press take between two and three seconds, depending on how soon the
        // first one comes. The extra tenth leaves room for whole frames.
        EXPECT_LE(took, 3.1);
        EXPECT_EQ(view->finalReadingLabel()->getString(), "50.0");
        EXPECT_EQ(view->liveReadingLabel()->getString(), "50.0");
        EXPECT_FLOAT_EQ(view->reading(), 50.f);
        // The looping pump sound came with the first tick and stops for the cheer.
        const auto& events = director().audio().events();
        auto pump = std::find_if(events.begin(), events.end(), [](const AudioEvent& e) { return e.file == "BloodPressure.mp3"; });
        ASSERT_NE(pump, events.end());
        EXPECT_TRUE(pump->loop);
        // Guards the index two from the end on the next line.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].what, "stop_all_effects");
        EXPECT_EQ(events.back().file, "GoodJob.mp3");
        EXPECT_EQ(played("BloodPressure.mp3"), 1);

        const ParticleSystem* confetti = view->celebration();
        ASSERT_NE(confetti, nullptr);
        EXPECT_EQ(confetti->sourceFile(), "Stomuch_Level_Complete.plist");
        EXPECT_TRUE(near(confetti->getPosition(), {384, 544}));
        EXPECT_EQ(confetti->getZOrder(), 100);
        EXPECT_FALSE(view->pumpMenu()->isEnabled());
        EXPECT_FALSE(view->isTouchEnabled());

        // Started alone there is nothing to go back to: the check stays, finished, once.
        seconds(4);
        EXPECT_EQ(played("GoodJob.mp3"), 1);
        EXPECT_EQ(view->idleSeconds(), Blood_Pressure::kFinishedIdleSeconds);
        EXPECT_TRUE(logContains("nothing to pop back to"));
        EXPECT_FLOAT_EQ(view->cuffSprite()->getScaleX(), 1.f);
        // Any whole number of turns counts as back at rest, since the needle looks the same at 0
        // and 360.
        EXPECT_NEAR(std::fmod(needle(), 360.f), 0.f, 1e-3f);
    }
}

TEST_F(BloodPressureTest, AfterTheEndThePumpAndTheScreenTakeNoTouches) {
    view = open();
    press();
    runUntil([&] { return finished(); }, 5.0);
    ASSERT_TRUE(finished());
    press();
    tap({400, 600});
    frames(30);
    // A touch that still reached the layer would restart the idle count and play the ending a
    // second time.
    EXPECT_EQ(view->idleSeconds(), Blood_Pressure::kFinishedIdleSeconds);
    EXPECT_EQ(played("GoodJob.mp3"), 1);
}

TEST_F(BloodPressureTest, EveryTouchPutsTheEndOff) {
    view = open();
    press();
    // Four rounds of two seconds last eight in all, while one press alone would end the check
    // within about three. The check survives because each round's touches restart the wait.
    for (int i = 0; i < 4; ++i) {
        seconds(1.5);
        down({300, 800});
        move({310, 800});
        seconds(0.5);
        up({310, 800});
    }
    EXPECT_FALSE(finished());
    EXPECT_LE(runUntil([&] { return finished(); }, 5.0), 3.1);
    EXPECT_TRUE(finished());
}

TEST_F(BloodPressureTest, TheEndPopsBackToAnUntouchedSceneWithTouchCheckSet) {
    Scene* room = Scene::create();
    room->init();
    auto* under = Underneath::create();
    room->addChild(under);
    show(room);
    frames(6);
    director().pushScene(Blood_Pressure::scene());
    frames(1);
    view = layerOf(running());
    ASSERT_NE(view, nullptr);
    // Read after the frame that brings the check in, so ticks from before the cover are not
    // counted against it.
    const int ticksWhenCovered = under->ticks;
    press();
    runUntil([&] { return finished(); }, 5.0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(under->ticks, ticksWhenCovered);  // asleep while covered
    EXPECT_EQ(TouchCheck, 0);
    const double took = runUntil([&] { return running() == room; }, 4.0);
    EXPECT_NEAR(took, 3.0, 0.05);
    EXPECT_EQ(TouchCheck, 1);
    EXPECT_TRUE(takeExamTouchesBackRequest());  // once per request
    EXPECT_FALSE(takeExamTouchesBackRequest());
    EXPECT_EQ(soundsPlayed().back(), "BtnpressSound.mp3");
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_EQ(under->getChildrenCount(), 1u);
    // Twelve frames are 0.2 s, two periods of the layer's 0.1 s timer.
    frames(12);
    EXPECT_GT(under->ticks, ticksWhenCovered);  // and awake again
}

TEST_F(BloodPressureTest, TheBackButtonPopsOnceAtAnyTime) {
    // Two scenes lie under the check, so a second pop would be visible: it would uncover this room
    // instead of leaving the middle scene running.
    Scene* room = Scene::create();
    room->init();
    room->addChild(Underneath::create());
    show(room);
    // Made after the frame above: an unowned scene lives only until the frame ends.
    Scene* middle = Scene::create();
    middle->init();
    middle->addChild(Underneath::create());
    director().pushScene(middle);
    frames(1);
    director().pushScene(Blood_Pressure::scene());
    frames(1);
    view = layerOf(running());
    // It drops in from above the top edge first.
    EXPECT_GT(view->backItem()->getParent()->getPositionY(), 1024.f);
    seconds(1.6);
    EXPECT_TRUE(near(view->backItem()->getParent()->getPosition(), {70, 700}));
    // Pressed during the wait before the automatic return, it leaves once.
    press();
    runUntil([&] { return finished(); }, 5.0);
    ASSERT_TRUE(finished());
    seconds(1);
    const std::size_t heard = soundsPlayed().size();
    tap(centre(view->backItem()));
    EXPECT_EQ(TouchCheck, 1);
    EXPECT_EQ(soundsPlayed().size(), heard + 1);
    frames(1);
    EXPECT_EQ(running(), middle);
    // The automatic return had about two seconds left when the button was pressed. Waiting three
    // shows that it does not pop again.
    seconds(3);
    EXPECT_EQ(running(), middle);
    EXPECT_EQ(director().sceneStackSize(), 2u);
}

TEST_F(BloodPressureTest, TheBackButtonTouchDoesNotReachTheLayer) {
    view = open();
    seconds(1.6);
    press();
    // Long enough for at least one tick and too short for the end. The idle count must be above
    // zero, or a restart caused by the touch could not be told from no change.
    seconds(1.2);
    const int idle = view->idleSeconds();
    ASSERT_GE(idle, 1);
    ASSERT_FALSE(finished());
    down(centre(view->backItem()));
    EXPECT_EQ(view->idleSeconds(), idle);
    up(centre(view->backItem()));
}

TEST_F(BloodPressureTest, TheBackKeyGoesToPatientSelectionAtOnce) {
    Scene* room = Scene::create();
    room->init();
    room->addChild(Underneath::create());
    show(room);
    director().pushScene(Blood_Pressure::scene());
    frames(1);
    director().dispatchBackKey();
    frames(1);
    // One frame is enough and no transition runs. The key leads to patient selection, not to the
    // room underneath, so it works the same with no scene below.
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(runningLayerClass(), "Patient_Selection");

    view = open();  // alone, too
    director().dispatchBackKey();
    frames(1);
    EXPECT_EQ(runningLayerClass(), "Patient_Selection");
}
