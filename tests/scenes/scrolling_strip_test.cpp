/*
 * Drives a horizontal strip of menu items with simulated touches and checks where the strip ends
 * up and which items fire. A touch reaches two handlers: the strip, which drags, flings and snaps
 * back, and the menu inside it, which decides between a tap and a drag. Most tests add strips to a
 * bare host layer, call start() to show the scene, move a finger and then let frames pass, because
 * snaps and flings take time. Item callbacks record their tag in the host, together with the
 * shared getposX and getposY, so a test can tell what fired and what the globals held then.
 */
#include <algorithm>
#include <vector>

#include "common/SceneCommon.h"
#include "studio/ZylImage/ZylImage.h"
#include "studio/ZylScrollview/ZylScroll.h"
#include "studio/ZylScrollview/ZylScroll_Demo.h"
#include "game_fixture.h"

using namespace fw;
using fw::testing::solidTexture;

namespace {

// A plain layer that owns strips and counts the touches that reach it as a
// scene layer would (a standard handler, after every targeted one).
class StripHost : public Layer {
public:
    static StripHost* create() { return createLayer<StripHost>(); }
    // Touch has to be enabled here for touchesBegan to be called at all; the tests on swallowing
    // rest on that count.
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void touchesBegan(const TouchSet& touches) override { began += static_cast<int>(touches.size()); }

    // One entry for each item that fired, in firing order.
    struct Fired {
        int tag;
        Vec2 getpos;  // what the shared globals held when the item fired
    };
    std::vector<Fired> fired;
    int began = 0;
};

// Items of one size (in design points) made from a plain texture, so the
// geometry does not hang on the art.
std::vector<MenuItem*> items(StripHost* host, int count, float w = 100, float h = 100, int tagBase = 1) {
    // Tags run upwards from tagBase, so with the default a tag is the item's place in the row,
    // counted from 1. Two strips built this way carry the same tags, which is why lookups name the
    // strip to search in. The callbacks keep the bare host pointer, so the host has to outlive the
    // items.
    std::vector<MenuItem*> out;
    for (int i = 0; i < count; ++i) {
        auto* item = MenuItemImage::create("", "", host, [host](MenuItem* it) {
            // The globals are read while the item fires, not afterwards, so the record shows
            // whether the menu wrote them before it activated the item.
            host->fired.push_back({it->getTag(), {getposX, getposY}});
        });
        item->setNormalImage(Sprite::createWithTexture(solidTexture(static_cast<int>(w), static_cast<int>(h))));
        item->setTag(tagBase + i);
        out.push_back(item);
    }
    return out;
}

// SetUp builds the scene but does not show it, so a test can add its strips first and call start()
// when ready. Strips may also be added to the running scene, as freshStrip does.
class StripTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene = Scene::create();
        scene->init();
        host = StripHost::create();
        scene->addChild(host);
    }
    // Ten 100-point items, 10 apart, on the axis y = 190: half length 550,
    // start x 550, end x 768 - 550 = 218; drag band 140..240, release band 90..290.
    ZylScroll* addStrip(int count = 10) {
        ZylScroll* s = ZylScroll::create(items(host, count), 10, {100, 190});
        host->addChild(s);
        return s;
    }
    void start() { show(scene); }
    // A new strip in place of the ones before, for tables of cases in one scene.
    ZylScroll* freshStrip() {
        // The old strips have to go first: strips on one axis all follow the same finger, and
        // their items would share tags. Only strips made by this function are in the list; those
        // from addStrip stay.
        for (ZylScroll* old : strips) old->removeFromParent();
        strips.clear();
        ZylScroll* s = addStrip();
        strips.push_back(s);
        return s;
    }
    std::vector<ZylScroll*> strips;
    // The x of the row's centre, not of its left edge: a strip at its start stands at its half
    // length, 550 for ten items.
    float stripX(ZylScroll* s) { return s->getStrip()->getPositionX(); }
    // Drags along y = 190 through the given x values (down at the first).
    void drag(std::initializer_list<float> xs, float y = 190) {
        // Leaves the finger down, so the caller decides where to lift it or whether to move on. At
        // least one x is needed, because the first is read without a check. The last two values
        // set the final movement, on which a fling depends.
        auto it = xs.begin();
        down({*it, y});
        for (++it; it != xs.end(); ++it) move({*it, y});
    }
    std::vector<int> firedTags() const {
        std::vector<int> t;
        for (auto& f : host->fired) t.push_back(f.tag);
        return t;
    }

    Scene* scene = nullptr;
    StripHost* host = nullptr;
};

}  // namespace

TEST_F(StripTest, LaysItemsOutInARowHalfASpacingFromTheLeftEdge) {
    ZylScroll* s = addStrip();
    start();
    EXPECT_FLOAT_EQ(s->getHalfLength(), 550.f);
    EXPECT_EQ(s->getStrip()->getPosition(), Vec2(550, 190));
    EXPECT_EQ(s->getPosition(), Vec2(0, 0));
    auto* first = static_cast<Node*>(nodeWithTag(1, s));
    auto* last = static_cast<Node*>(nodeWithTag(10, s));
    const Rect b1 = first->boundingBox();
    // Half a spacing of 10 lies before the first item, so its left edge is at 5. The tenth item's
    // centre is then 5 + 9 * 110 + 50 = 1045, beyond the right edge of the screen.
    EXPECT_FLOAT_EQ(s->getStrip()->convertToWorldSpace({b1.minX(), 0}).x, 5.f);
    EXPECT_TRUE(near(centre(last), {5 + 9 * 110 + 50, 190}));
    // The strip is registered for touches while it is in the running scene, and removing it has to
    // take it out of the dispatcher again.
    EXPECT_TRUE(director().touchDispatcher().isRegistered(s));
    s->removeFromParent();
    EXPECT_FALSE(director().touchDispatcher().isRegistered(s));
}

// A bare strip menu, one wide item centred at (384, 500): the x rule alone.
TEST_F(StripTest, TapVersusDragByTheXRules) {
    auto its = items(host, 1, 400, 100);
    ZylScrollingMenu* menu = ZylScrollingMenu::createWithArray(its);
    menu->setPosition(384, 500);
    host->addChild(menu);
    start();

    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // offsets from the begin point
        Vec2 end;                 // offset of the end point
        bool fires;
    };
    // The last move chooses the side: right of the begin point, a release 15 or more to the right
    // is a drag; left of it, 15 or more to the left. The other side is not looked at, so moving 30
    // right and ending 60 left still fires. With no move, or a last move back at the start x, the
    // release point does not count.
    const std::vector<Case> cases = {
        {"no move", {}, {0, 0}, true},
        {"no move, lifted 30 away", {}, {30, 0}, true},
        {"moved right, ends 14 right", {{30, 0}}, {14, 0}, true},
        {"moved right, ends 15 right", {{30, 0}}, {15, 0}, false},
        {"moved right, ends far left", {{30, 0}}, {-60, 0}, true},
        {"moved left, ends 14 left", {{-30, 0}}, {-14, 0}, true},
        {"moved left, ends 15 left", {{-30, 0}}, {-15, 0}, false},
        {"moved left, ends back at the start", {{-30, 0}}, {0, 0}, true},
        {"moved left, ends far right", {{-30, 0}}, {60, 0}, true},
        {"wandered and came back to the start x", {{40, 0}, {-40, 0}, {0, 0}}, {50, 0}, true},
        {"last move decides: right then left", {{40, 0}, {-10, 0}}, {-16, 0}, false},
        {"up and down only", {{0, 40}, {0, -30}}, {0, 20}, true},
        {"slid off the item", {{0, 120}}, {0, 120}, false},
    };
    // The item covers x 184 to 584 and y 450 to 550, so the sideways cases stay on it and only the
    // x rule can stop them. The case that slides 120 up ends at y 620, off the item.
    const Vec2 b{300, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->fired.clear();
        // A value no touch here produces, so that an untouched global can be told from a written
        // one.
        getposX = getposY = -1;
        down(b);
        for (Vec2 m : c.moves) move(b + m);
        up(b + c.end);
        if (c.fires) {
            ASSERT_EQ(host->fired.size(), 1u);
            EXPECT_EQ(host->fired[0].getpos, b + c.end);  // written before the item fired
        } else {
            EXPECT_TRUE(host->fired.empty());
            EXPECT_EQ(getposX, -1.f);
        }
        // Whatever the outcome, the menu must be ready for the next touch and no item may stay
        // highlighted.
        EXPECT_EQ(menu->state(), Menu::State::Waiting);
        EXPECT_FALSE(its[0]->isSelected());
    }
}

TEST_F(StripTest, MenuHighlightsOnDownButFiresOnlyAtTheEnd) {
    ZylScroll* s = addStrip();
    start();
    auto* item = static_cast<MenuItem*>(nodeWithTag(3, s));
    down(centre(item));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(host->fired.empty());
    up(centre(item));
    EXPECT_EQ(firedTags(), std::vector<int>{3});
    EXPECT_FALSE(item->isSelected());
}

TEST_F(StripTest, InvalidStateIsLoggedByHandlerName) {
    ZylScroll* s = addStrip();
    start();
    // The handlers are called directly with a touch that never began, which leaves the menu in its
    // waiting state, where none of the three is expected.
    Ref<Touch> t = Ref<Touch>::adopt(new Touch());
    t->set(7, {0, 0}, {300, 190});
    // The pairs must have one type to share a list: std::pair deduces const char* for each name,
    // whatever its length, and the three handlers have the same signature.
    for (auto [call, name] : {std::pair{&ZylScrollingMenu::touchMoved, "touchMoved"},
                              std::pair{&ZylScrollingMenu::touchEnded, "touchEnded"},
                              std::pair{&ZylScrollingMenu::touchCancelled, "touchCancelled"}}) {
        (s->getStrip()->*call)(t.get());
        EXPECT_TRUE(logContains(std::string("ZylScrollingMenu::") + name + ": invalid state")) << name;
    }
    EXPECT_TRUE(host->fired.empty());  // nothing was highlighted, so nothing fires
    EXPECT_EQ(s->getStrip()->state(), Menu::State::Waiting);
}

TEST_F(StripTest, DragMovesTheStripWithTheFingerAndADragFiresNothing) {
    ZylScroll* s = addStrip();
    start();
    drag({600, 580, 560, 540, 520, 505});  // 95 left, last movement 15
    EXPECT_FLOAT_EQ(stripX(s), 455.f);
    // The height is outside the drag band, 140 to 240. The finger keeps its hold on the strip, and
    // x 505 stays the last point that counts.
    move({505, 300});  // off the band: the strip holds still
    EXPECT_FLOAT_EQ(stripX(s), 455.f);
    // 505 to 490 is 15 left, so 455 becomes 440.
    move({490, 190});  // back: measured from the last point inside the band
    EXPECT_FLOAT_EQ(stripX(s), 440.f);
    up({490, 190});
    EXPECT_TRUE(host->fired.empty());
}

TEST_F(StripTest, OnlyTheFingerHoldingTheStripDragsIt) {
    ZylScroll* s = addStrip();
    start();
    // The finger is down 20 left of where it began, so the strip stands at 530, and this hold
    // lasts through both passes of the loop.
    drag({600, 580});
    ASSERT_FLOAT_EQ(stripX(s), 530.f);
    // A second finger, on the strip or off it, neither moves nor lets go of it.
    for (Vec2 other : {Vec2{100, 600}, Vec2{300, 190}}) {
        SCOPED_TRACE(other.y);
        down(other, 2);
        move(other + Vec2(40, 0), 2);
        EXPECT_FLOAT_EQ(stripX(s), 530.f);
        move({560, 190}, 1);
        EXPECT_FLOAT_EQ(stripX(s), 510.f);
        // Lifting the second finger must not end the first one's drag, which the next move proves.
        up(other + Vec2(40, 0), 2);
        move({580, 190}, 1);
        EXPECT_FLOAT_EQ(stripX(s), 530.f);
    }
    // The holder's quick release still flings.
    move({560, 190}, 1);
    // The last movement is 20 left, so the strip goes on by three times that: 510 - 60 = 450.
    up({560, 190}, 1);
    seconds(0.3);
    EXPECT_FLOAT_EQ(stripX(s), 450.f);
}

TEST_F(StripTest, SnapsBackToEitherEndInATenthOfASecond) {
    struct Case {
        const char* what;
        std::vector<float> xs;
        float target;
    };
    const std::vector<Case> cases = {
        {"pulled right of the start", {300, 360}, 550.f},
        {"pulled left of the end", {700, 300, 200, 100, 50}, 218.f},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZylScroll* s = freshStrip();
        down({c.xs[0], 190});
        for (std::size_t i = 1; i < c.xs.size(); ++i) move({c.xs[i], 190});
        const float pulled = stripX(s);
        up({c.xs.back(), 190});
        // Halfway through the snap the strip must have left the pulled place without having
        // arrived; the other three frames complete it.
        frames(3);
        EXPECT_GT(std::fabs(stripX(s) - pulled), 1.f);
        EXPECT_GT(std::fabs(stripX(s) - c.target), 1.f);  // on its way, not there at once
        frames(3);
        EXPECT_FLOAT_EQ(stripX(s), c.target);
        EXPECT_EQ(s->getStrip()->getPositionY(), 190.f);
    }
}

TEST_F(StripTest, FlingsThreeTimesTheLastMovementOnlyInsideTheBandAndOverTenPoints) {
    struct Case {
        float lastMove;  // the finger's last movement, leftwards
        float releaseY;
        bool flings;
    };
    // The limits are tried from both sides: a movement of 11 flings and one of 10 does not, and a
    // release counts between y 90 and 290. Moving 40 takes the strip from 550 to 450, and the
    // fling on to 330, still short of the end at 218, so no snap interferes.
    const std::vector<Case> cases = {
        {40, 190, true}, {11, 190, true}, {10, 190, false}, {40, 289, true}, {40, 291, false}, {40, 91, true},
        {40, 89, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "last move " << c.lastMove << ", released at y " << c.releaseY);
        ZylScroll* s = freshStrip();
        drag({600, 540, 540 - c.lastMove});
        const float m = stripX(s);
        up({540 - c.lastMove, c.releaseY});
        const float target = c.flings ? m - 3 * c.lastMove : m;
        float lowest = m;
        // Sampled frame by frame, because the overshoot is over by the time the strip rests and
        // the final place alone would not show it.
        for (int i = 0; i < 13; ++i) {
            frames(1);
            lowest = std::min(lowest, stripX(s));
        }
        EXPECT_FLOAT_EQ(stripX(s), target);
        if (c.flings) {
            EXPECT_LT(lowest, target - 1.f);  // the ease overshoots before settling
        }
        // The release has to clear the movement and the band flag, or the next touch would start
        // with what this one left.
        EXPECT_EQ(s->getLastDelta(), Vec2(0, 0));
        EXPECT_FALSE(s->isInBand());
    }
}

TEST_F(StripTest, AFlingPastAnEndIsSnappedBackAtTheNextRelease) {
    ZylScroll* s = addStrip();
    start();
    drag({700, 500, 350, 270});  // strip at 120, left of the end, with a fast last movement
    up({270, 190});                // the end rule comes before the fling
    seconds(0.25);
    // A fling of three times the last 80 left would have carried the strip further out; it stands
    // at the end instead.
    EXPECT_FLOAT_EQ(stripX(s), 218.f);
    // From the middle, a hard fling carries it past the start.
    drag({300, 450, 560});  // strip 478, last move 110 right
    up({560, 190});
    seconds(0.3);
    // 808 is beyond the start at 550. The fling itself is not held to the ends, so the strip stays
    // there until another release.
    EXPECT_FLOAT_EQ(stripX(s), 478.f + 330.f);
    EXPECT_TRUE(host->fired.empty());
    tap({400, 900});  // a touch anywhere brings it back
    seconds(0.2);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);
}

TEST_F(StripTest, TouchesThatBeginOutsideTheBandNeverDrag) {
    ZylScroll* s = addStrip();
    start();
    // 240 and 140 are the edges of the drag band and already count as outside. Moving into the
    // band later does not make up for a begin outside it.
    for (float y : {240.f, 140.f, 600.f, 20.f}) {
        SCOPED_TRACE(y);
        down({600, y});
        move({600, 190});
        move({450, 190});
        move({300, 190});
        EXPECT_FLOAT_EQ(stripX(s), 550.f);
        up({300, 190});
        seconds(0.3);
        EXPECT_FLOAT_EQ(stripX(s), 550.f);
    }
}

TEST_F(StripTest, TwoStripsOnTheSameAxisMoveTogether) {
    ZylScroll* under = addStrip();
    ZylScroll* over = addStrip();
    start();
    drag({600, 560, 500, 470});
    EXPECT_FLOAT_EQ(stripX(under), 420.f);
    EXPECT_FLOAT_EQ(stripX(over), 420.f);
    up({470, 190});
    // Compared on each frame, so the two must agree during the fling as well as at its end: 420 -
    // 3 * 30 = 330.
    for (int i = 0; i < 15; ++i) {
        frames(1);
        EXPECT_FLOAT_EQ(stripX(under), stripX(over));
    }
    EXPECT_FLOAT_EQ(stripX(over), 420.f - 90.f);
    // Where they overlap only the strip added last fires.
    tap(centre(static_cast<Node*>(nodeWithTag(5, over))));
    EXPECT_EQ(host->fired.size(), 1u);
}

TEST_F(StripTest, TouchOffStopsDraggingAndButtonsButNotTheSnapBack) {
    ZylScroll* s = addStrip();
    start();
    s->touchOff(true);
    EXPECT_TRUE(s->isTouchOff());
    drag({600, 550, 500, 400});
    EXPECT_FLOAT_EQ(stripX(s), 550.f);
    up({400, 190});
    seconds(0.3);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);  // no fling either: no movement was taken
    tap(centre(static_cast<Node*>(nodeWithTag(2, s))));
    EXPECT_TRUE(host->fired.empty());

    // Placed by hand, since dragging is off. Neither touch off nor hiding may keep a release from
    // bringing the strip back to 550.
    s->getStrip()->setPosition(700, 190);  // left beyond the start while switched off
    s->applyHidden(true);
    tap({400, 900});
    seconds(0.1);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);

    s->applyHidden(false);
    s->touchOff(false);
    drag({600, 570});
    EXPECT_FLOAT_EQ(stripX(s), 520.f);
    up({570, 190});
    seconds(0.25);
    // The release above flung the strip 90 left, to 430, so the tap waits for it to rest; item 2
    // is then centred at x 45, still on the screen.
    tap(centre(static_cast<Node*>(nodeWithTag(2, s))));
    EXPECT_EQ(firedTags(), std::vector<int>{2});
}

TEST_F(StripTest, TurningTouchOffMidTouchLetsTheMenuTakeTheNextTouch) {
    ZylScroll* s = addStrip();
    start();
    auto* item = static_cast<MenuItem*>(nodeWithTag(2, s));
    down(centre(item));
    // Switched off between down and up: the release must fire nothing, yet still clear the
    // highlight and the menu's state, or the tap further down would find the menu busy.
    s->touchOff(true);
    up(centre(item));
    EXPECT_TRUE(host->fired.empty());
    EXPECT_FALSE(item->isSelected());
    s->touchOff(false);
    tap(centre(item));
    EXPECT_EQ(firedTags(), std::vector<int>{2});
}

TEST_F(StripTest, HiddenStripTakesNoButtonTouches) {
    ZylScroll* s = addStrip();
    start();
    s->applyHidden(true);
    EXPECT_FALSE(s->getStrip()->isVisible());
    // Hiding acts on the inner menu only. The strip node stays visible and goes on handling
    // touches, as its snap back while hidden needs.
    EXPECT_TRUE(s->isVisible());
    tap(centre(static_cast<Node*>(nodeWithTag(2, s))));
    EXPECT_TRUE(host->fired.empty());
    EXPECT_EQ(host->began, 1);  // nobody swallowed it
}

TEST_F(StripTest, TheStripNeverSwallowsButItsMenuDoes) {
    ZylScroll* s = addStrip();
    start();
    tap({400, 600});  // off the strip: the scene layer gets it
    EXPECT_EQ(host->began, 1);
    // At the start, item 4 covers x 335 to 435 and y 140 to 240, so this tap lands on it and the
    // host's count stays at 1.
    tap({400, 235});  // near the top of item 4: its menu takes it
    EXPECT_EQ(host->began, 1);
    // Item 1 ends at x 105 and item 2 begins at 115. The touch is inside the drag band but on no
    // item, so the strip sees it and the host gets it too.
    tap({110, 190});  // in the gap between items 1 and 2
    EXPECT_EQ(host->began, 2);
    tap(centre(static_cast<Node*>(nodeWithTag(1, s))));
    EXPECT_EQ(host->began, 2);
    EXPECT_EQ(firedTags(), (std::vector<int>{4, 1}));
}

TEST_F(StripTest, ResetPositionWinsOverARunningFling) {
    ZylScroll* s = addStrip();
    start();
    drag({600, 560, 500, 450});
    up({450, 190});
    frames(2);
    // Two frames into a fling from 400 towards 250. The reset has to stop that motion as well as
    // move the strip, or the fling would pull it away again during the wait below.
    s->resetPosition();
    frames(1);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);
    seconds(0.3);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);
    // With ten items one page step goes straight to the end, 768 - 550 = 218, and the step back to
    // the start.
    s->moveToNextPage();
    seconds(0.1);
    EXPECT_FLOAT_EQ(stripX(s), 218.f);
    s->moveToPreviousPage();
    seconds(0.1);
    EXPECT_FLOAT_EQ(stripX(s), 550.f);
}

// Three items fit the window (half length 165): the row stays at its start.
TEST_F(StripTest, AStripThatFitsStaysAtItsStart) {
    ZylScroll* s = addStrip(3);
    start();
    ASSERT_TRUE(s->fitsWindow());
    for (std::vector<float> xs : {std::vector<float>{100, 200, 300}, std::vector<float>{300, 200, 100}}) {
        drag({xs[0], xs[1], xs[2]});
        EXPECT_FLOAT_EQ(stripX(s), 165.f);
        up({xs[2], 190});
        seconds(0.3);
        EXPECT_FLOAT_EQ(stripX(s), 165.f);
    }
    // Even when moved by hand, a row that fits comes back to its start at the next release.
    s->getStrip()->setPosition(400, 190);
    tap({400, 900});
    seconds(0.1);
    EXPECT_FLOAT_EQ(stripX(s), 165.f);
}

TEST_F(StripTest, BadItemsAreSkippedAndAnEmptyStripIsHarmless) {
    auto its = items(host, 2);
    // The null stands between two good items, so its place must close up: two items of 110 give a
    // half length of 110.
    its.insert(its.begin() + 1, nullptr);
    ZylScroll* s = ZylScroll::create(its, 10, {100, 190});
    ZylScroll* empty = ZylScroll::create({}, 10, {100, 190});
    ASSERT_NE(s, nullptr);
    ASSERT_NE(empty, nullptr);
    host->addChild(s);
    host->addChild(empty);
    start();
    EXPECT_TRUE(logContains("ZylScroll: skipping an empty item"));
    EXPECT_FLOAT_EQ(s->getHalfLength(), 110.f);
    drag({100, 150});
    up({150, 190});
    seconds(0.2);
    EXPECT_FLOAT_EQ(stripX(empty), 0.f);
}

TEST_F(StripTest, ImageAddPlacesASpriteOnItsParent) {
    ZylImage* img = ZylImage::imageAdd(host, "Menu_Home.png", 680, 750);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getParent(), host);
    EXPECT_EQ(img->getPosition(), Vec2(680, 750));
    EXPECT_EQ(img->getZOrder(), 0);
    EXPECT_EQ(img->getTextureFile(), "Menu_Home.png");
    EXPECT_GT(img->getContentSize().width, 0.f);
    img->applyScaleX(0.5f);
    img->applyScaleY(0.8f);
    EXPECT_EQ(img->getScaleX(), 0.5f);
    EXPECT_EQ(img->getScaleY(), 0.8f);

    ZylImage* missing = ZylImage::imageAdd(host, "No_Such_Picture.png", 1, 2);
    ASSERT_NE(missing, nullptr);
    // A picture that cannot be found still gives a node, with no width; only a null parent gives
    // no node.
    EXPECT_EQ(missing->getContentSize().width, 0.f);
    EXPECT_EQ(ZylImage::imageAdd(nullptr, "Menu_Home.png", 0, 0), nullptr);
    EXPECT_TRUE(logContains("ZylImage::imageAdd: no parent"));
}

TEST_F(StripTest, DemoPencilOutlinesFireAndTheBodiesFollow) {
    show(ZylScroll_Demo::scene());
    auto* demo = nodeOfClass<ZylScroll_Demo>();
    ASSERT_NE(demo, nullptr);
    drag({600, 560, 520, 500});
    up({500, 190});
    seconds(0.3);
    // The pick strip and the body strip are separate nodes that follow the same finger, so after
    // the fling they must stand at one x. The next check makes sure they moved at all, left of the
    // start.
    EXPECT_FLOAT_EQ(demo->bodyStrip()->getStrip()->getPositionX(), demo->pickStrip()->getStrip()->getPositionX());
    EXPECT_LT(demo->pickStrip()->getStrip()->getPositionX(), demo->pickStrip()->getHalfLength());
    tap({300, 190});
    EXPECT_TRUE(logContains("ZylScroll_Demo: pencil"));
}
