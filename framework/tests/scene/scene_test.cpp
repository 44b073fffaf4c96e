/*
 * Checks how the director moves between scenes: running, replacing, pushing, popping and
 * transitions, and what each does to hooks, touches, actions, sounds and the scenes left behind.
 * Each test builds scenes with newScene, hands them to the director, then steps time with frames
 * or seconds before looking, so that a requested change has taken effect. Transitions here last
 * 0.5 s and are stepped for at least 0.6 s to be over. Scenes that should be freed are watched
 * through weak references.
 */
#include "fw/action.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
Scene* newScene() {
    Scene* s = Scene::create();
    s->init();
    return s;
}
class SceneChangeTest : public SceneFixture {};
}  // namespace

TEST_F(SceneChangeTest, APivotOnlyPivots) {
    // Wherever the pivot, the scene covers the window from its origin.
    Scene* s = newScene();
    s->setAnchorPoint({0.5f, 0.f});
    EXPECT_EQ(s->boundingBox(), Rect(0, 0, 768, 1024));
    s->setScaleY(0.5f);
    EXPECT_EQ(s->boundingBox(), Rect(0, 0, 768, 512));
    // With the pivot on the top edge, y 1024 stays put and the halved scene fills 512 to 1024.
    // With the pivot at the bottom, above, it filled 0 to 512.
    s->setAnchorPoint({0.5f, 1.f});
    EXPECT_EQ(s->boundingBox(), Rect(0, 512, 768, 512));
}

TEST_F(SceneChangeTest, TheEnterHookSeesRunReplaceAndPushButNotPop) {
    std::vector<std::pair<Scene*, Scene*>> seen;
    director().setSceneEnterHook([&](Scene* in, Scene* out) { seen.emplace_back(in, out); });
    Scene* first = newScene();
    director().runWithScene(first);
    Scene* second = newScene();
    director().replaceScene(second);
    frames(1);
    Scene* pushed = newScene();
    director().pushScene(pushed);
    frames(1);
    director().popScene();
    frames(1);
    Scene* target = newScene();
    auto* t = TransitionScene::create(TransitionScene::Kind::PageTurn, 0.5f, target);
    director().replaceScene(t);
    seconds(0.6);
    EXPECT_EQ(running(), target);
    // Pairs are incoming, then outgoing. The pop adds none, yet it did happen, since the
    // transition replaces second and not pushed. A transition counts twice: once when it comes in
    // itself, and once when it hands over to its target.
    const std::vector<std::pair<Scene*, Scene*>> expected = {
        {first, nullptr}, {second, first}, {pushed, second}, {t, second}, {target, t}};
    EXPECT_EQ(seen, expected);

    director().reset();  // a reset drops the hook with everything else
    seen.clear();
    director().runWithScene(newScene());
    EXPECT_TRUE(seen.empty());
}

TEST_F(SceneChangeTest, ReplacingAllScenesDropsTheCoveredOnesToo) {
    Scene* bottom = newScene();
    WeakRef<Scene> weakBottom(bottom);
    director().runWithScene(bottom);
    director().pushScene(newScene());
    frames(1);
    Scene* alone = newScene();
    director().replaceAllScenes(alone);
    frames(1);
    EXPECT_EQ(running(), alone);
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_FALSE(weakBottom);
    // The stack holds one scene by now, so this pop must leave it running.
    director().popScene();  // nothing to pop back to
    frames(1);
    EXPECT_EQ(running(), alone);
}

TEST_F(SceneChangeTest, TouchesDuringATransitionReachNobody) {
    director().runWithScene(newScene());
    Scene* target = newScene();
    int began = 0;
    struct L : Layer {
        // It has no default, so it must be set before the first touch can arrive; the code below
        // does so before enabling touches.
        int* n;
        void touchesBegan(const TouchSet&) override { ++*n; }
    };
    auto* l = new L();
    l->init();
    l->autorelease();
    l->n = &began;
    l->setTouchEnabled(true);
    target->addChild(l);
    director().replaceScene(TransitionScene::create(TransitionScene::Kind::FadeUp, 0.5f, target));
    // One frame puts the transition on screen with most of its 0.5 s still to go. The same tap is
    // repeated after it ends to show that the layer was able to receive it.
    frames(1);
    tap({10, 10});
    EXPECT_EQ(began, 0);
    seconds(0.6);
    tap({10, 10});
    EXPECT_EQ(began, 1);
}

TEST_F(SceneChangeTest, ReplacedScenesAreFreedAndTheirCallbacksDropped) {
    Scene* first = newScene();
    WeakRef<Scene> weak(first);
    director().runWithScene(first);
    int calls = 0;
    // The callback would be due after 1 s. The test runs for 2 s, so a count of zero means it was
    // dropped with its scene and not merely late.
    first->runAction(sequence({delayTime(1.0f), callFunc(first, [&] { ++calls; })}));
    director().replaceScene(newScene());
    seconds(2.0);
    EXPECT_FALSE(weak);
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneChangeTest, LoopsStopWhenTheirSceneIsLeftOneShotsPlayOut) {
    Audio& audio = director().audio();
    // Looks through the recorded audio events for a stop of this very sound, so a sound that was
    // never stopped gives false.
    auto stopped = [&](int id) {
        for (const auto& e : audio.events())
            if (e.what == "stop_effect" && e.id == id) return true;
        return false;
    };
    Scene* first = newScene();
    director().runWithScene(first);
    const int loop = audio.playEffect("pump.mp3", true);
    const int shot = audio.playEffect("click.mp3");
    director().replaceScene(newScene());
    frames(1);
    EXPECT_TRUE(stopped(loop));
    EXPECT_FALSE(stopped(shot));

    // Covered by a push, the scene is left too; the pushed one's loop goes with its pop.
    const int covered = audio.playEffect("hum.mp3", true);
    director().pushScene(newScene());
    frames(1);
    EXPECT_TRUE(stopped(covered));
    const int pushed = audio.playEffect("pump.mp3", true);
    director().popScene();
    frames(1);
    EXPECT_TRUE(stopped(pushed));

    // A loop the incoming scene starts during a transition is that scene's own.
    Scene* target = newScene();
    director().replaceScene(TransitionScene::create(TransitionScene::Kind::FadeUp, 0.5f, target));
    frames(1);
    const int early = audio.playEffect("tune.mp3", true);
    seconds(0.6);
    EXPECT_EQ(running(), target);
    EXPECT_FALSE(stopped(early));
    // The list must hold this one loop alone, which also shows that none of the earlier loops is
    // still playing.
    EXPECT_EQ(audio.playingLoops(), std::vector<int>{early});
}
