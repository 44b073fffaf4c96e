/*
 * Checks when a node's timers fire, how they are replaced, and what pauses or ends them. Each test
 * schedules on a probe placed in the running scene, steps the clock by frames of 1/60 s, and reads
 * the names the probe has logged in calls. Exact frame counts matter, as several checks sit right
 * on the frame where a timer falls due.
 */
#include "fw/action.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
struct Probe : Node {
    // Null until SetUp points it at the fixture's list; each of the callbacks writes through it
    // unchecked.
    std::vector<std::string>* log = nullptr;
    void tick() { log->push_back("tick"); }
    void once() { log->push_back("once"); }
    void frame(float dt) { log->push_back("frame"); }
};
class SchedulerTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Scene* s = Scene::create();
        s->init();
        director().runWithScene(s);
        probe = new Probe();
        probe->autorelease();
        probe->log = &calls;
        running()->addChild(probe);
    }
    Probe* probe = nullptr;
    std::vector<std::string> calls;
};
}  // namespace

TEST_F(SchedulerTest, IntervalOnceAndEveryFrame) {
    probe->schedule(&Probe::tick, 1.0f);
    probe->scheduleOnce(&Probe::once, 0.25f);
    // Fourteen frames make about 0.233 s, just short of the 0.25 s delay. The fifteenth reaches
    // it, and 45 more bring the total to the 1 s interval.
    frames(14);
    EXPECT_TRUE(calls.empty());
    frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"once"});
    frames(45);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "tick"}));
    seconds(9.0);  // exactly one tick per second, no drift over ten seconds
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "tick"), 10);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "once"), 1);

    calls.clear();
    probe->unschedule(&Probe::tick);
    // An interval of zero means once every frame, hence three entries for three frames.
    probe->schedule(&Probe::frame, 0.f);
    frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "frame", "frame"}));
}

TEST_F(SchedulerTest, SchedulingAgainReplacesTheEarlierSchedule) {
    probe->scheduleOnce(&Probe::once, 1.0f);
    seconds(0.5);
    probe->scheduleOnce(&Probe::once, 1.0f);  // restarts the wait
    // This makes 1.25 s since the first call but 0.75 s since the second, so a surviving first
    // timer would have fired. The next 0.25 s completes the new wait.
    seconds(0.75);
    EXPECT_TRUE(calls.empty());
    seconds(0.25);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(probe->numberOfTimers(), 0u);
}

TEST_F(SchedulerTest, TimersRunBeforeActionsInAFrame) {
    probe->setPosition(0, 0);
    probe->runAction(moveTo(1.0f / 60.0f, {1, 0}));
    float seen = -1;
    probe->schedule(TimerKey::named(1), [&](float) { seen = probe->getPositionX(); }, 0.f);
    // The move lasts one frame. The timer still reads 0 and the position is 1 afterwards, so the
    // action was stepped second.
    frames(1);
    EXPECT_EQ(seen, 0.f);
    EXPECT_EQ(probe->getPositionX(), 1.f);
}

TEST_F(SchedulerTest, CoveredSceneIsPausedUntilUncovered) {
    probe->schedule(&Probe::tick, 0.5f);
    int actionsDone = 0;
    probe->runAction(sequence({delayTime(1.0f), callFunc(probe, [&] { ++actionsDone; })}));
    seconds(0.5);
    EXPECT_EQ(calls.size(), 1u);
    Scene* top = Scene::create();
    top->init();
    director().pushScene(top);
    seconds(3.0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(actionsDone, 0);
    director().popScene();
    // The action had used 0.5 s of its 1 s before the push. The covered 3 s do not count, so
    // another 0.5 s finishes it and brings one more tick.
    seconds(0.5);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(actionsDone, 1);
}

TEST_F(SchedulerTest, TimersDieWithTheirNode) {
    int fired = 0;
    probe->schedule(TimerKey::named(2), [&](float) { ++fired; }, 0.1f);
    probe->removeFromParent();
    seconds(1.0);
    EXPECT_EQ(fired, 0);
}
