/*
 * Checks which handlers receive a touch, in what order, and with which coordinates. Targeted
 * handlers and plain layers append to one shared list of calls, which the tests compare with the
 * order they expect after sending touches through the fixture. The menu tests count firings
 * instead, and use a plain layer underneath to see whether a touch was swallowed. The coordinate
 * tests use a frame whose size differs from the design size.
 */
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
// Shared by all handlers, so the order between different objects shows. SetUp empties it.
std::vector<std::string> gCalls;

struct Targeted : Layer {
    std::string name;
    bool claim = true;
    int priority = 0;
    bool swallow = false;
    // Priority and swallow are passed on as they stand at this call, so they have to be set before
    // touches are enabled.
    void registerWithTouchDispatcher() override {
        Director::shared().touchDispatcher().addTargeted(this, this, priority, swallow);
    }
    bool touchBegan(Touch*) override {
        gCalls.push_back(name + ":began");
        // False refuses the touch: this handler then gets no end for it, and its swallow flag has
        // no effect.
        return claim;
    }
    void touchEnded(Touch*) override { gCalls.push_back(name + ":ended"); }
};
struct Standard : Layer {
    std::vector<Vec2> locations, views;
    void touchesBegan(const TouchSet& t) override {
        // The number is the size of the batch, so two fingers sent together and two sent one after
        // the other leave different entries.
        gCalls.push_back("layer:began" + std::to_string(t.size()));
        for (auto& touch : t) {
            locations.push_back(touch->getLocation());
            views.push_back(touch->getLocationInView());
        }
    }
    void touchesEnded(const TouchSet& t) override { gCalls.push_back("layer:ended" + std::to_string(t.size())); }
};

class RoutingTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        gCalls.clear();
        Scene* s = Scene::create();
        s->init();
        director().runWithScene(s);
    }

public:
    Targeted* addTargeted(const std::string& name, int priority, bool swallow, bool claim = true) {
        auto* t = new Targeted();
        t->init();
        t->autorelease();
        t->name = name;
        t->priority = priority;
        t->swallow = swallow;
        t->claim = claim;
        t->setTouchEnabled(true);
        running()->addChild(t);
        return t;
    }
    // A 100 x 100 item alone in a menu at `at`, counting its firings.
    MenuItemImage* addMenuItem(Vec2 at, int& fired) {
        auto* item = MenuItemImage::create("", "");
        // The item is made without picture names, so its touchable size is set by hand.
        item->setContentSize({100, 100});
        // The counter is held by reference and must outlive the item.
        item->setCallback(nullptr, [&fired](MenuItem*) { ++fired; });
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(at);
        running()->addChild(menu);
        return item;
    }
    Standard* addLayer() {
        auto* l = new Standard();
        l->init();
        l->autorelease();
        l->setTouchEnabled(true);
        running()->addChild(l);
        return l;
    }
};
}  // namespace

TEST_F(RoutingTest, PriorityOrderSwallowingAndTheLayers) {
    struct Case {
        const char* name;
        // The lambdas reach the helpers through a RoutingTest reference, which is why those
        // helpers are public: a derived test class may not use protected members that way.
        std::function<void(RoutingTest&)> build;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"lower number first, non-swallowing lets the layer see it",
         [](RoutingTest& t) { t.addTargeted("b", 0, false); t.addTargeted("a", -128, false); t.addLayer(); },
         {"a:began", "b:began", "layer:began1", "a:ended", "b:ended", "layer:ended1"}},
        {"a swallowing claim hides the touch from everyone after it",
         [](RoutingTest& t) { t.addTargeted("strip", -150, false); t.addTargeted("menu", -128, true); t.addTargeted("panel", 0, false); t.addLayer(); },
         {"strip:began", "menu:began", "strip:ended", "menu:ended"}},
        {"a refused touch is not swallowed",
         [](RoutingTest& t) { t.addTargeted("menu", -128, true, false); t.addLayer(); },
         {"menu:began", "layer:began1", "layer:ended1"}},
        {"among equal priorities the one added last (on top) goes first",
         [](RoutingTest& t) { t.addTargeted("below", -128, true); t.addTargeted("above", -128, true); },
         {"above:began", "above:ended"}},
    };
    for (const auto& c : cases) {
        // A fresh setup removes the previous case's handlers and empties the list, so no case sees
        // another's calls.
        SetUp();
        c.build(*this);
        tap({100, 100});
        EXPECT_EQ(gCalls, c.expected) << c.name;
        TearDown();
    }
}

TEST_F(RoutingTest, TouchOffLayersAndDestroyedHandlersGetNothing) {
    Standard* layer = addLayer();
    layer->setTouchEnabled(false);
    Targeted* t = addTargeted("gone", -10, false);
    down({5, 5});
    t->removeFromParent();  // destroyed mid-touch
    // The handler that claimed this touch is gone and the layer is switched off, so the end must
    // find nobody, and must not call the destroyed one.
    up({5, 5});
    EXPECT_EQ(gCalls, std::vector<std::string>{"gone:began"});
}

TEST_F(RoutingTest, SecondFingerArrivesAsItsOwnTouch) {
    addLayer();
    down({10, 10}, 1);
    down({20, 20}, 2);
    up({10, 10}, 1);
    up({20, 20}, 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"layer:began1", "layer:began1", "layer:ended1", "layer:ended1"}));
}

TEST_F(RoutingTest, TouchesMapFramePixelsToDesignPoints) {
    // Each axis is stretched on its own from 1080 x 2340 to 768 x 1024, and y is turned over.
    // Pixel (540, 0), the middle of the top edge, becomes (384, 1024).
    director().setFrameSize(1080, 2340);
    const Vec2 p = director().convertToGL({540, 0});
    EXPECT_FLOAT_EQ(p.x, 384.f);
    EXPECT_FLOAT_EQ(p.y, 1024.f);
    const Vec2 q = director().convertToGL({1080, 2340});
    EXPECT_FLOAT_EQ(q.x, 768.f);
    EXPECT_FLOAT_EQ(q.y, 0.f);
}

TEST_F(RoutingTest, HostPixelsAndDesignPointsArriveAsTheSameDesignPoint) {
    director().setFrameSize(1080, 2340);
    Standard* layer = addLayer();
    // Pixel y 1755 is 585 above the bottom of 2340, a quarter, and a quarter of 1024 is 256. So
    // this is the same point as the two design touches below.
    director().queueTouches(TouchPhase::Began, {{1, 540, 1755}});  // a quarter up from the bottom
    director().queueDesignTouches(TouchPhase::Began, {{2, {384, 256}}});
    frames(1);
    // Unlike the two queued touches, which are given a frame to be delivered, this one must arrive
    // within the call.
    director().dispatchDesignTouches(TouchPhase::Began, {{3, {384, 256}}});
    // Stops the test here if a touch is lost, as the loop indexes three entries.
    ASSERT_EQ(layer->locations.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(layer->locations[i].x, 384.f) << i;
        EXPECT_FLOAT_EQ(layer->locations[i].y, 256.f) << i;
        EXPECT_FLOAT_EQ(layer->views[i].x, 540.f) << i;
        EXPECT_FLOAT_EQ(layer->views[i].y, 1755.f) << i;
    }
}

TEST_F(RoutingTest, MenuFiresOnTouchDownAndSwallows) {
    addLayer();
    int fired = 0;
    auto* item = addMenuItem({200, 200}, fired);
    Menu* menu = static_cast<Menu*>(item->getParent());
    down({210, 190});
    EXPECT_EQ(fired, 1);
    up({600, 600});  // where it ends does not matter
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(gCalls.empty());

    item->setEnabled(false);
    tap({200, 200});
    // Now the menu is off and the item on again, so each switch is tested alone. Each tap leaves a
    // began and an ended on the layer, four in all.
    menu->setEnabled(false);
    item->setEnabled(true);
    tap({200, 200});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(gCalls.size(), 4u);  // both touches went on to the layer
}

TEST_F(RoutingTest, AnItemScaledToNothingIsNeverHit) {
    addLayer();
    int fired = 0;
    auto* item = addMenuItem({720, 512}, fired);
    // Zero on one axis alone also leaves a box without area. The tap lies exactly on it, where a
    // test that counts edges as inside could still report a hit.
    for (Vec2 scale : {Vec2{0.f, 0.f}, Vec2{0.f, 1.f}, Vec2{1.f, 0.f}}) {
        item->setScale(scale.x, scale.y);
        tap({720, 512});  // exactly where the empty box sits
        EXPECT_EQ(fired, 0) << scale.x << "," << scale.y;
    }
    item->setScale(1.f);
    tap({720, 512});
    EXPECT_EQ(fired, 1);
}

TEST_F(RoutingTest, MenuAlignsItemsHorizontallyWithPadding) {
    std::vector<MenuItem*> items;
    for (float w : {100.f, 50.f, 30.f}) {
        auto* i = MenuItemImage::create("", "");
        i->setContentSize({w, 10});
        items.push_back(i);
    }
    Menu* menu = Menu::createWithArray(items);
    // The widths 100, 50 and 30 with two gaps of 10 make 200, centred on the menu. The items span
    // -100 to 0, 10 to 60 and 70 to 100, and each position is the middle of its span.
    menu->alignItemsHorizontallyWithPadding(10);
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), -50.f);  // total 200: -100 .. 100
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), 35.f);
    EXPECT_FLOAT_EQ(items[2]->getPositionX(), 85.f);
}
