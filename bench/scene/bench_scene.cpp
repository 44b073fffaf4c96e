// The framework's own share of a frame: stepping many nodes' actions, routing
// one touch through many handlers, and telling an unchanged frame from a new one.
#include <benchmark/benchmark.h>
#include <cmath>

#include "fw/action.h"
#include "fw/director.h"
#include "fw/log.h"
#include "fw/menu.h"
#include "fw/sprite.h"
#include "fw/texture.h"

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

// A still screen of 150 sprites (a busy room's count), drawn each frame
// (arg 0) or compared with the last frame and left alone (arg 1), at the
// design size and a phone's 1080 x 2340.
void BM_StillFrame(benchmark::State& state) {
    setLogQuiet(true);
    AutoreleasePool pool;
    Scene* s = freshScene();
    auto& d = Director::shared();
    d.setFrameSize(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    Image pic(96, 96);
    for (std::size_t i = 0; i < pic.pixels.size(); i += 4) pic.pixels[i + 3] = pic.pixels[i] = 200;
    Texture* tex = Texture::createWithImage(std::move(pic), "bench");
    for (int i = 0; i < 150; ++i) {
        Sprite* sp = Sprite::createWithTexture(tex);
        sp->setPosition(std::fmod(i * 53.f, kDesignSize.width), std::fmod(i * 97.f, kDesignSize.height));
        sp->setRotation(static_cast<float>(i % 4) * 10.f);
        s->addChild(sp);
    }
    Image frame;
    d.drawSceneIfChanged(frame);
    const bool compare = state.range(0) == 1;
    for (auto _ : state) {
        if (compare) benchmark::DoNotOptimize(d.drawSceneIfChanged(frame));
        else d.drawScene(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetLabel(compare ? "unchanged, compared" : "drawn");
    Director::shared().reset();
}
constexpr long kDesignW = static_cast<long>(kDesignSize.width), kDesignH = static_cast<long>(kDesignSize.height);
BENCHMARK(BM_StillFrame)
    ->Args({0, kDesignW, kDesignH})
    ->Args({1, kDesignW, kDesignH})
    ->Args({0, 1080, 2340})
    ->Args({1, 1080, 2340})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
