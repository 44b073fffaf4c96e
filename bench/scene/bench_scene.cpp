// The framework's own share of a frame: stepping many nodes' actions, and
// routing one touch through many handlers.
#include <benchmark/benchmark.h>

#include "fw/action.h"
#include "fw/director.h"
#include "fw/log.h"
#include "fw/menu.h"

using namespace fw;

namespace {

Scene* freshScene() {
    auto& d = Director::shared();
    d.reset();
    Scene* s = Scene::create();
    s->init();
    d.runWithScene(s);
    return s;
}

// 2,000 sprites-to-be each running a looping sequence, as a busy scene would.
void BM_FrameWith2000AnimatedNodes(benchmark::State& state) {
    setLogQuiet(true);
    AutoreleasePool pool;
    Scene* s = freshScene();
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
        n->runAction(repeatForever(sequence({moveBy(0.5f, {10, 0}), scaleTo(0.3f, 1.2f), rotateBy(0.2f, 45.f), moveBy(0.5f, {-10, 0})})));
        s->addChild(n, i % 7);
    }
    auto& d = Director::shared();
    for (auto _ : state) d.mainLoop(1.0f / 60.0f);
    state.SetLabel("per frame");
    Director::shared().reset();
}
BENCHMARK(BM_FrameWith2000AnimatedNodes)->Unit(benchmark::kMicrosecond);

// One touch (down, move, up) through 200 targeted handlers that refuse it and a layer.
void BM_RouteTouchThrough200Handlers(benchmark::State& state) {
    setLogQuiet(true);
    AutoreleasePool pool;
    Scene* s = freshScene();
    for (int i = 0; i < 200; ++i) {
        auto* item = MenuItemImage::create("", "");
        item->setContentSize({10, 10});
        Menu* m = Menu::createWithItem(item);
        m->setPosition(static_cast<float>(i * 3), 900.f);  // never under the finger
        s->addChild(m);
    }
    Layer* l = Layer::create();
    l->setTouchEnabled(true);
    s->addChild(l);
    auto& d = Director::shared();
    for (auto _ : state) {
        d.dispatchTouches(TouchPhase::Began, {{1, 384, 900}});
        d.dispatchTouches(TouchPhase::Moved, {{1, 390, 900}});
        d.dispatchTouches(TouchPhase::Ended, {{1, 390, 900}});
    }
    state.SetLabel("down+move+up");
    Director::shared().reset();
}
BENCHMARK(BM_RouteTouchThrough200Handlers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
