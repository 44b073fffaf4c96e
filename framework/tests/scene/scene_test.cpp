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

TEST_F(SceneChangeTest, ScenesPivotAtTheBannerEdge) {
    EXPECT_EQ(newScene()->getAnchorPoint(), Vec2(0.5f, 0.f));
    director().store().setBool(kKeyAdGravityBottom, true);
    EXPECT_EQ(newScene()->getAnchorPoint(), Vec2(0.5f, 1.f));
    // The anchor only pivots: the scene still covers the window from its origin.
    Scene* s = newScene();
    EXPECT_EQ(s->boundingBox(), Rect(0, 0, 768, 1024));
    s->setScaleY(0.5f);
    EXPECT_EQ(s->boundingBox(), Rect(0, 512, 768, 512));
}

TEST_F(SceneChangeTest, ReplaceAndPushApplyTheStoredRatioPopDoesNot) {
    director().store().setFloat(kKeyScaleRatio, 0.9f);
    Scene* first = newScene();
    director().runWithScene(first);
    first->runAction(scaleTo(0.5f, 1.0f, 0.9f));  // a banner animation under way
    frames(10);
    Scene* second = newScene();
    director().replaceScene(second);
    EXPECT_EQ(first->getScaleY(), 1.0f);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(second->getScaleY(), 0.9f);
    frames(1);
    EXPECT_EQ(running(), second);

    Scene* pushed = newScene();
    director().pushScene(pushed);
    frames(1);
    EXPECT_EQ(pushed->getScaleY(), 0.9f);
    EXPECT_EQ(second->getScaleY(), 1.0f);
    director().popScene();
    frames(1);
    EXPECT_EQ(running(), second);
    EXPECT_EQ(second->getScaleY(), 1.0f);
}

TEST_F(SceneChangeTest, TransitionGetsTheRatioThenItsTarget) {
    director().store().setFloat(kKeyScaleRatio, 0.8f);
    director().runWithScene(newScene());
    Scene* target = newScene();
    auto* t = TransitionScene::create(TransitionScene::Kind::PageTurn, 0.5f, target);
    director().replaceScene(t);
    EXPECT_EQ(t->getScaleY(), 0.8f);
    frames(1);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(target->isRunning());  // the new scene already plays under the page
    seconds(0.5);
    frames(1);
    EXPECT_EQ(running(), target);
    EXPECT_EQ(target->getScaleY(), 0.8f);
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(SceneChangeTest, TouchesDuringATransitionReachNobody) {
    director().runWithScene(newScene());
    Scene* target = newScene();
    int began = 0;
    struct L : Layer {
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
    first->runAction(sequence({delayTime(1.0f), callFunc(first, [&] { ++calls; })}));
    director().replaceScene(newScene());
    seconds(2.0);
    EXPECT_FALSE(weak);
    EXPECT_EQ(calls, 0);
}
