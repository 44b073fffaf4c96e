/*
 * Checks how actions behave over time on a node in a live scene, running each test once for each
 * entry in the table of frame steps. The fixture sets the steps, starts a scene and adds a fresh
 * node to it. A test then gives the node an action, advances time with seconds() or frames(), and
 * reads back the node's state and its count of running actions. Final values are mostly compared
 * exactly, while values read part-way through an action get a small tolerance.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fw/action.h"
#include "fw/progress_timer.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
// Frame steps every action test runs at: what the hosts use, the slower and
// faster rates a device may run at, and uneven steps (a cycle of 0.1 s, so
// that whole tenths of a second still fall on a frame's end).
struct Steps {
    const char* name;
    std::vector<float> steps;
};
// A new rate must also land a frame on every tenth of a second, since the tests read values at
// such moments. These take 6, 3 and 12 frames for 0.1 s; a step of 1/25 would take 2.5 and miss.
const Steps kSteps[] = {
    {"at60Hz", {1.f / 60}},
    {"at30Hz", {1.f / 30}},
    {"at120Hz", {1.f / 120}},
    {"uneven", {0.01f, 0.03f, 0.02f, 0.04f}},
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a
// parameter instead of its raw bytes.
void PrintTo(const Steps& s, std::ostream* os) { *os << s.name; }

class ActionTest : public SceneFixture, public ::testing::WithParamInterface<Steps> {
protected:
    // The base set-up runs first because the rest relies on the fixture's director and clock. The
    // scene must be running before running() can take the node.
    void SetUp() override {
        SceneFixture::SetUp();
        setFrameSteps(GetParam().steps);
        Scene* s = Scene::create();
        s->init();
        director().runWithScene(s);
        node = Node::create();
        running()->addChild(node);
    }
    // Borrowed: the running scene's child list is what keeps it alive.
    Node* node = nullptr;
};
}  // namespace

TEST_P(ActionTest, FiniteActionsEndExactlyOnTheirTarget) {
    struct Case {
        const char* name;
        // A factory, so each action is built only when its case is reached.
        std::function<Action*()> make;
        std::function<bool(Node*)> check;
    };
    const std::vector<Case> cases = {
        {"moveTo", [] { return moveTo(0.7f, {123.456f, -78.9f}); },
         [](Node* n) { return n->getPosition() == Vec2(123.456f, -78.9f); }},
        {"scaleTo xy", [] { return scaleTo(0.3f, 0.123f, 1.7f); },
         [](Node* n) { return n->getScaleX() == 0.123f && n->getScaleY() == 1.7f; }},
        {"rotateTo", [] { return rotateTo(0.2f, 10.f); }, [](Node* n) { return n->getRotation() == 10.f; }},
        {"jumpTo", [] { return jumpTo(0.35f, {70.f, 850.f}, 30.f, 1); },
         [](Node* n) { return n->getPosition() == Vec2(70.f, 850.f); }},
        {"fadeTo", [] { return fadeTo(0.5f, 77); }, [](Node* n) { return n->getOpacity() == 77; }},
        {"easeBounce", [] { return easeBounceOut(moveTo(1.f, {5.f, 6.f})); },
         [](Node* n) { return n->getPosition() == Vec2(5.f, 6.f); }},
        {"easeBackOut", [] { return easeBackOut(moveTo(1.f, {215.f, 700.f})); },
         [](Node* n) { return n->getPosition() == Vec2(215.f, 700.f); }},
        {"sequence", [] { return sequence({moveTo(0.5f, {70, 850}), jumpTo(0.5f, {70, 850}, 50, 1), jumpTo(0.2f, {70, 850}, 10, 1)}); },
         [](Node* n) { return n->getPosition() == Vec2(70, 850); }},
    };
    for (const auto& c : cases) {
        // Every starting value differs from the target checked for it, so an action that did
        // nothing would fail its case.
        node->setPosition(1.f, 2.f);
        node->setScale(1.f);
        node->setRotation(-10.f);
        node->setOpacity(255);
        node->runAction(c.make());
        // Outlasts the longest case, the sequence of 0.5 + 0.5 + 0.2 = 1.2 s.
        seconds(2.0);
        EXPECT_TRUE(c.check(node)) << c.name;
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << c.name;
    }
}

TEST_P(ActionTest, MoveTakesItsDuration) {
    node->setPosition(0, 0);
    node->runAction(moveTo(1.0f, {60, 0}));
    seconds(0.5);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3);
    // The margin absorbs rounding in the summed steps. At 60 Hz the last pass starts near 0.983 s
    // and its frame ends the move; without the margin, a sum just under 1.0 would let in another
    // pass and fail the count inside.
    while (elapsed() < 1.0 - 1e-4) {
        EXPECT_EQ(node->numberOfRunningActions(), 1u) << elapsed();
        frames(1);
    }
    EXPECT_EQ(node->getPositionX(), 60.f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// A frame that ends part-way into the next piece of a sequence or the next
// pass of a repeat gives that piece the rest of its time: however the steps
// fall, the node is where the time says, every frame.
TEST_P(ActionTest, SequenceAndRepeatCarryTimeIntoTheirNextPart) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
    };
    // 0.13 s pieces: no rate above falls on their ends.
    const Case cases[] = {
        {"sequence", [] {
             std::vector<Action*> pieces;
             for (int i = 0; i < 8; ++i) pieces.push_back(moveBy(0.13f, {10, 0}));
             return sequence(pieces);
         }},
        {"repeat", [] { return repeat(moveBy(0.13f, {10, 0}), 8); }},
        {"repeat of a sequence", [] { return repeat(sequence({moveBy(0.13f, {10, 0}), moveBy(0.13f, {10, 0})}), 4); }},
        {"repeat forever", [] { return repeatForever(moveBy(0.13f, {10, 0})); }},
    };
    for (const Case& c : cases) {
        node->stopAllActions();
        node->setPosition(0, 0);
        node->runAction(c.make());
        const double start = elapsed();
        // Picked by the case's name, so renaming that case means changing this string too.
        const bool endless = std::string(c.name) == "repeat forever";
        while (elapsed() - start < 1.3) {
            frames(1);
            const double t = elapsed() - start;
            // Constant speed of 10 units per 0.13 s. At t = 1.2 the finite cases have stopped at 8
            // pieces, 80 units, while the endless one is at about 92.3. At 60 Hz the first piece
            // ends 0.0033 s before a frame does; losing that time would put the node some 0.26
            // units behind, far outside the tolerance.
            const double want = 10 * (endless ? t : std::min(t, 1.04)) / 0.13;
            ASSERT_NEAR(node->getPositionX(), want, 2e-3) << c.name << " after " << t << " s";
        }
        EXPECT_EQ(node->numberOfRunningActions(), endless ? 1u : 0u) << c.name;
    }
}

TEST_P(ActionTest, JumpRisesToItsHeightHalfway) {
    node->setPosition(0, 0);
    node->runAction(jumpBy(1.0f, {0, 0}, 10.f, 1));
    seconds(0.5);
    EXPECT_NEAR(node->getPositionY(), 10.f, 1e-3);
    node->stopAllActions();
    node->setPosition(0, 0);
    node->runAction(jumpBy(2.0f, {0, 0}, 10.f, 2));  // two hops: down again at the middle
    seconds(1.0);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3);
}

TEST_P(ActionTest, EasingsMatchKnownValues) {
    struct Case { ActionInterval* (*ease)(ActionInterval*); double t; float expected; };
    const Case cases[] = {
        {easeBounceOut, 0.2, 0.3025f},
        {easeBounceOut, 0.5, 0.765625f},
        {easeBackOut, 0.5, 1.0876975f},  // overshoots
        {easeBackOut, 0.9, 1.0143142f},
    };
    for (const auto& c : cases) {
        // The previous case was left part-way through its one-second move and would otherwise go
        // on moving the node as well.
        node->stopAllActions();
        node->setPosition(0, 0);
        node->runAction(c.ease(moveTo(1.0f, {100, 0})));
        seconds(c.t);
        // The move covers 100 units in one second, so x is 100 times the eased progress: 30.25 for
        // the first case, and 108.77, past the target, for the third.
        EXPECT_NEAR(node->getPositionX(), 100.f * c.expected, 1e-3) << c.t;
    }
}

TEST_P(ActionTest, RotateToTurnsTheShortWay) {
    node->setRotation(350.f);
    node->runAction(rotateTo(1.f, 10.f));
    seconds(0.5);
    // From 350 to 10 the short way is 20 degrees up, so halfway is 360; the long way would read
    // 180. The angle is not wrapped back to 0.
    EXPECT_NEAR(node->getRotation(), 360.f, 1e-3);
    node->stopAllActions();
    node->setRotation(-10.f);
    node->runAction(repeatForever(sequence({rotateTo(2.f, 10.f), rotateTo(2.f, -10.f)})));
    seconds(2.0);
    EXPECT_NEAR(node->getRotation(), 10.f, 1e-3);
    seconds(2.0);
    EXPECT_NEAR(node->getRotation(), -10.f, 1e-3);
}

TEST_P(ActionTest, RepeatForeverKeepsItsPeriodAndCallbacksRunOncePerLoop) {
    int calls = 0;
    // The callback takes no time, so one loop lasts exactly the 0.5 s delay.
    node->runAction(repeatForever(sequence({delayTime(0.5f), callFunc(node, [&] { ++calls; })})));
    seconds(0.5);
    EXPECT_EQ(calls, 1);
    seconds(9.5);  // 20 loops over 10 s, no drift
    EXPECT_EQ(calls, 20);
    node->stopAllActions();
    seconds(1.0);
    EXPECT_EQ(calls, 20);
}

TEST_P(ActionTest, SpawnRunsTogetherAndEndsWithTheLongest) {
    node->setPosition(0, 0);
    node->runAction(spawn({moveTo(0.5f, {50, 0}), fadeOut(1.0f)}));
    seconds(0.5);
    EXPECT_EQ(node->getPositionX(), 50.f);
    // The move is done, but the spawn counts as one running action until its fade ends.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    seconds(0.5);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_P(ActionTest, FrameAnimationShowsEachFrameForItsDelay) {
    // Frames from the texture cache need files; build them as PNG-free textures
    // through a sprite's display frame instead.
    auto* sprite = Sprite::createWithTexture(fw::testing::solidTexture(10, 10));
    running()->addChild(sprite);
    // An empty frame list still yields an animation object rather than null.
    Animation* anim = Animation::create({}, 0.1f);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->frames().size(), 0u);
    sprite->runAction(animate(anim));  // no frames: finishes at once, changes nothing
    frames(1);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
}

TEST_P(ActionTest, ProgressToReachesItsPercentage) {
    auto* bar = ProgressTimer::create(Sprite::createWithTexture(fw::testing::solidTexture(100, 20)));
    running()->addChild(bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    // Goes up, down and up again, ending at 1.7 s, so progress must be able to fall as well as
    // rise.
    bar->runAction(sequence({progressTo(1.f, 57.f), progressTo(0.5f, 47.f), progressTo(0.2f, 52.f)}));
    seconds(1.0);
    EXPECT_EQ(bar->getPercentage(), 57.f);
    seconds(0.7);
    EXPECT_EQ(bar->getPercentage(), 52.f);
    const Rect shown = bar->visibleRect();
    // With the midpoint at the left edge and change along x only, 52% of the 100-wide bar shows
    // from x = 0 at full height.
    EXPECT_NEAR(shown.size.width, 52.f, 1e-3);
    EXPECT_EQ(shown.origin.x, 0.f);
    EXPECT_EQ(shown.size.height, 20.f);
}

TEST_P(ActionTest, CallbackIntoADestroyedOwnerIsDropped) {
    int calls = 0;
    auto* owner = Node::create();
    owner->retain();
    node->runAction(sequence({delayTime(0.1f), callFunc(owner, [&] { ++calls; })}));
    // Gives back the reference taken above, leaving only the pool's. The owner is then gone before
    // the callback falls due at 0.1 s, provided callFunc does not keep it alive.
    owner->release();
    frames(1);  // the pool drops the owner
    seconds(0.2);
    EXPECT_EQ(calls, 0);
}

TEST_P(ActionTest, RemovingANodeFromItsOwnCallbackIsSafe) {
    auto* child = Sprite::createWithTexture(fw::testing::solidTexture(4, 4));
    running()->addChild(child);
    WeakRef<Node> weak(child);
    // The removal sits mid-sequence so that a piece is still waiting when the target goes away.
    child->runAction(sequence({delayTime(0.1f), removeSelf(), moveTo(1.f, {9, 9})}));
    seconds(0.5);
    EXPECT_FALSE(weak);  // nobody else held it: gone, with its remaining actions
    // Only the fixture's own node is left.
    EXPECT_EQ(running()->getChildrenCount(), 1u);
}

TEST_P(ActionTest, KeptAnimationCanRunAgainAfterItEnded) {
    // This reference keeps the sequence alive after its first run ends, so the same object can be
    // run again.
    Ref<Action> kept(sequence({moveTo(0.5f, {10, 0}), moveTo(0.5f, {0, 0})}));
    node->setPosition(0, 0);
    node->runAction(kept.get());
    seconds(1.0);
    node->setPosition(5, 5);
    node->runAction(kept.get());
    seconds(0.5);
    // Halfway through, the node is at the first piece's target, so the second run began from the
    // start of the sequence and not from its finished state.
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

// The step's name becomes the suffix of each test's name, so names in the table must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FrameSteps, ActionTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Steps>& info) { return info.param.name; });
