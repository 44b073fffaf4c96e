/*
 * Feeds single strokes, taps and finger pairs to a gesture layer and compares the callbacks it
 * makes with expected lists. Recorder writes down each callback as a word, stroke() builds a touch
 * of a chosen path and duration, and gestures() drops the raw began, moved and ended entries. Taps
 * are reported late, so tests wait 0.3 s, longer than the quarter-second double-tap interval,
 * before they compare. The last tests cover how menus share touches with the layer beneath and how
 * panels are made.
 */
#include "common/XTLayer.h"
#include "shell/MenuPanel.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
// Keeps callbacks in order of arrival, so a test can check sequence, repeats and absence with one
// list comparison.
struct Recorder : XTLayer {
    std::vector<std::string> events;
    bool init() override {
        if (!XTLayer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void xtTouchesBegan(Vec2) override { events.push_back("began"); }
    void xtTouchesMoved(Vec2) override { events.push_back("moved"); }
    void xtTouchesEnded(Vec2) override { events.push_back("ended"); }
    void xtTapGesture(Vec2 p) override {
        events.push_back("tap");
        lastTap = p;
    }
    void xtDoubleTapGesture(Vec2) override { events.push_back("double"); }
    void xtLongTapGesture(Vec2) override { events.push_back("long"); }
    void xtSwipeGesture(XTTouchDirection d, float distance, float speed) override {
        // The direction's number becomes part of the word. By the table below, 0 is right, 1 left,
        // 2 down and 3 up, with y growing upwards.
        events.push_back("swipe" + std::to_string(d));
        lastDistance = distance;
        lastSpeed = speed;
    }
    // Overwritten by each swipe and not reset by events.clear(), so they mean something only after
    // a swipe has been recorded.
    float lastDistance = 0, lastSpeed = 0;
    Vec2 lastTap;
};

class GestureTest : public SceneFixture {
protected:
    // The base SetUp has to run first, since the scene is handed to the director at the end. The
    // layer pointer is only borrowed: autorelease() gives up the reference made by new, and the
    // scene holds the layer from then on.
    void SetUp() override {
        SceneFixture::SetUp();
        Scene* s = Scene::create();
        s->init();
        layer = new Recorder();
        layer->init();
        layer->autorelease();
        s->addChild(layer);
        director().runWithScene(s);
    }
    // A touch from a to b that lasts `ms` milliseconds, with `moves` move events.
    void stroke(Vec2 a, Vec2 b, int ms, int moves = 1) {
        down(a);
        // Spaces the moves evenly and ends exactly on b: from x 100 to 300 in 3 moves gives about
        // 166.7, 233.3 and 300. The cast matters, as the integer division 1 / 3 would be 0. With
        // moves at 0 no move event is sent at all.
        for (int i = 1; i <= moves; ++i) move(a + (b - a) * (static_cast<float>(i) / moves));
        // The whole duration passes between the last move and the lift, so the layer sees the full
        // `ms` from down to up.
        clock_->advance(ms / 1000.0);
        up(b);
    }
    std::vector<std::string> gestures() const {
        std::vector<std::string> g;
        for (auto& e : layer->events)
            if (e != "began" && e != "moved" && e != "ended") g.push_back(e);
        return g;
    }
    Recorder* layer = nullptr;
};
}  // namespace

TEST_F(GestureTest, TableOfSingleTouches) {
    struct Case {
        const char* name;
        Vec2 from, to;
        int ms;
        int moves;
        std::vector<std::string> expected;
    };
    // Movement and time both decide. One point of movement rules out a tap, 200 points in 200 ms
    // is a swipe, yet 300 points in 500 ms is not. A still touch remains a tap at 600 ms but has
    // become a long tap at 2000 ms.
    const std::vector<Case> cases = {
        {"quick still touch is a tap, late", {100, 100}, {100, 100}, 50, 0, {"tap"}},
        {"a touch that moved is no tap", {100, 100}, {101, 100}, 50, 1, {}},
        {"held 2 s is a long tap, not a tap", {100, 100}, {100, 100}, 2000, 0, {"long"}},
        {"right swipe", {100, 100}, {300, 110}, 200, 3, {"swipe0"}},
        {"left swipe", {300, 100}, {100, 90}, 200, 3, {"swipe1"}},
        {"down swipe", {100, 600}, {110, 300}, 200, 3, {"swipe2"}},
        {"up swipe", {100, 300}, {90, 600}, 200, 3, {"swipe3"}},
        {"a slow swipe is none", {100, 100}, {400, 100}, 500, 2, {}},
        {"a slow still press is a tap", {100, 100}, {100, 100}, 600, 0, {"tap"}},
        {"diagonal |dx| = |dy| is never a swipe", {100, 100}, {300, 300}, 100, 2, {}},
    };
    for (const auto& c : cases) {
        layer->events.clear();
        stroke(c.from, c.to, c.ms, c.moves);
        // The empty() test comes first because indexing an empty list is undefined.
        EXPECT_TRUE(gestures().empty() || gestures()[0] != "tap") << c.name << ": a tap is never reported at once";
        // Lets a pending tap be reported, and also keeps it from pairing with a tap in the next
        // case.
        seconds(0.3);
        EXPECT_EQ(gestures(), c.expected) << c.name;
        EXPECT_EQ(layer->events.front(), "began") << c.name;
        EXPECT_EQ(std::count(layer->events.begin(), layer->events.end(), "ended"), 1) << c.name;
    }
}

TEST_F(GestureTest, ASwipeMustTravelMoreThanThreePercent) {
    // A 1000-point-wide window makes 3 % an exact 30 points.
    director().setDesignResolution({1000, 1000});
    stroke({100, 100}, {130, 100}, 100, 1);
    stroke({100, 100}, {130.01f, 100}, 100, 1);
    seconds(0.3);
    // Two strokes but one entry: exactly 30 points is not enough, 30.01 is. If the limit were
    // inclusive the list would hold two swipes.
    EXPECT_EQ(gestures(), std::vector<std::string>{"swipe0"});
}

TEST_F(GestureTest, SwipeReportsDistanceAndSpeed) {
    stroke({100, 100}, {300, 100}, 200, 2);
    EXPECT_FLOAT_EQ(layer->lastDistance, 200.f);
    // Speed is in points per millisecond: 200 points / 200 ms = 1.0.
    EXPECT_FLOAT_EQ(layer->lastSpeed, 1.0f);
}

TEST_F(GestureTest, DoubleAndTripleTaps) {
    stroke({100, 100}, {100, 100}, 30, 0);
    stroke({100, 100}, {100, 100}, 30, 0);
    seconds(0.3);
    EXPECT_EQ(gestures(), std::vector<std::string>{"double"});
    layer->events.clear();
    // Three taps within 60 ms must yield neither a tap nor a double. That works only if the count
    // is judged after the interval has run out; reporting at the second tap would leave a double
    // here.
    for (int i = 0; i < 3; ++i) stroke({100, 100}, {100, 100}, 20, 0);
    seconds(0.3);
    EXPECT_TRUE(gestures().empty());
}

// A tap is told once a quarter of a second has passed with no second tap; a
// second tap inside it makes a double tap, one after it a tap of its own.
TEST_F(GestureTest, TheDoubleTapIntervalIsAQuarterSecond) {
    using G = std::vector<std::string>;
    struct Case {
        const char* name;
        // 14 frames are 233 ms and 16 are 267 ms, one on each side of 250. The exact boundary, 15
        // frames, is not tested.
        int framesBetween;  // of 1/60 s, from the first tap's end
        // What has been reported just before the second tap: nothing while the first could still
        // become a double, one tap once the interval is over.
        G toldBefore, expected;
    };
    const Case cases[] = {
        {"second tap at 233 ms", 14, {}, {"double"}},
        {"second tap at 267 ms", 16, {"tap"}, {"tap", "tap"}},
    };
    for (const Case& c : cases) {
        layer->events.clear();
        stroke({100, 100}, {100, 100}, 30, 0);
        frames(c.framesBetween);
        EXPECT_EQ(gestures(), c.toldBefore) << c.name;
        stroke({100, 100}, {100, 100}, 30, 0);
        seconds(0.3);
        EXPECT_EQ(gestures(), c.expected) << c.name;
    }
}

TEST_F(GestureTest, OnlyTheFirstTouchOfASetCounts) {
    // The first finger taps; the second sweeps down the screen. Reading the
    // second finger at either end turns the tap into a swipe.
    touches(TouchPhase::Began, {{1, {100, 100}}, {2, {500, 900}}});
    // Mixing the fingers would show: the first finger's start with the second's end runs from
    // (100, 100) to (500, 100), a move of 400 to the right, and the second finger alone travels
    // 800 down.
    touches(TouchPhase::Ended, {{1, {100, 100}}, {2, {500, 100}}});
    seconds(0.3);
    EXPECT_EQ(gestures(), std::vector<std::string>{"tap"});
    EXPECT_EQ(layer->lastTap, Vec2(100, 100));
}

TEST_F(GestureTest, MenuPanelLetsTheTouchReachTheLayerAnOrdinaryMenuDoesNot) {
    int panelFired = 0, menuFired = 0;
    auto makeItem = [](int& counter) {
        auto* item = MenuItemImage::create("", "");
        item->setContentSize({100, 100});
        // The lambda outlives makeItem, but its reference is bound to the caller's own counter,
        // which lives until the test ends.
        item->setCallback(nullptr, [&counter](MenuItem*) { ++counter; });
        return item;
    };
    MenuPanel* panel = MenuPanel::create(makeItem(panelFired), nullptr);
    panel->setPosition(200, 200);
    running()->addChild(panel);
    Menu* menu = Menu::createWithItem(makeItem(menuFired));
    menu->setPosition(600, 200);
    running()->addChild(menu);

    down({200, 200});
    // Checked before any lift, so the panel's item has to fire on touch down.
    EXPECT_EQ(panelFired, 1);
    move({400, 400});
    up({700, 900});  // where it ends does not matter to the item
    // The long way from (200, 200) to (700, 900) may also count as a swipe, which is not the point
    // here. rfind(..., 0) == 0 tests for a prefix.
    std::erase_if(layer->events, [](const std::string& e) { return e.rfind("swipe", 0) == 0; });
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began", "moved", "ended"}));

    layer->events.clear();
    tap({600, 200});
    EXPECT_EQ(menuFired, 1);
    // Not even "began" arrives: the ordinary menu takes the touch and the layer never hears of it.
    EXPECT_TRUE(layer->events.empty());

    // Overlapping: the ordinary menu claims first and swallows.
    panel->setPosition(600, 200);
    tap({600, 200});
    EXPECT_EQ(menuFired, 2);
    // Still 1 from the first touch, although the panel now lies on the same spot.
    EXPECT_EQ(panelFired, 1);
    EXPECT_TRUE(layer->events.empty());
}

TEST(MenuPanelCreate, AllThreeFormsMakePanels) {
    // There is no fixture here, so the test brings its own pool for the autoreleased objects.
    // Declared first, it is destroyed last, after the checks.
    fw::AutoreleasePool pool;
    auto* a = MenuItemImage::create("", "");
    auto* b = MenuItemImage::create("", "");
    EXPECT_EQ(MenuPanel::create()->getChildrenCount(), 0u);
    // The nullptr ends the argument list and is not counted as an item.
    EXPECT_EQ(MenuPanel::create(a, b, nullptr)->getChildrenCount(), 2u);
    // A fresh item is needed because a and b already belong to the panel above.
    auto* c = MenuItemImage::create("", "");
    EXPECT_EQ(MenuPanel::createWithArray({c})->getChildrenCount(), 1u);
}
