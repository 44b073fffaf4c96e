/*
 * Plays the search scene through simulated touches and time, then reads the outcome back from the
 * view, the log of played sounds and the running scene. Dragging carries the finder along, and
 * lifting the finger tests the cavities against the finder's position. A found cavity is moved far
 * off screen, so tests that search for several copy the positions first. The seed fixes which of
 * the seven layouts comes up, which keeps each run repeatable.
 */
#include <set>

#include "stomach/Stomuch_View.h"
#include "fw/particle_system.h"
#include "game_fixture.h"

using namespace fw;

struct Stomuch_View::TestAccess {
    // Being nested in the view, this can reach its private cavities. The tests use indices 0 to 7.
    static void place(Stomuch_View* v, int cavity, Vec2 at) { v->cavities[static_cast<std::size_t>(cavity)]->setPosition(at); }
};

namespace {
class StomachTest : public GameFixture {
protected:
    Stomuch_View* open(std::uint64_t seed = 1) {
        // Seeding has to come before the scene is built, because the layout is drawn from this
        // random source.
        director().random().seed(seed);
        show(Stomuch_View::scene());
        // The view is the running scene's first child and belongs to it, so the pointer is good
        // only until another scene is shown.
        return static_cast<Stomuch_View*>(running()->getChildren()[0].get());
    }
    // Moves the finder onto a point and lifts there.
    void findAt(Vec2 p) {
        down(p);
        // The move is needed: a touch down alone leaves the finder where it was, and the lift
        // would then find nothing here.
        move(p);
        up(p);
    }
    int removeSounds() const { return played("Stomuch_Remove.mp3"); }
    Stomuch_View* view = nullptr;
};
}  // namespace

TEST_F(StomachTest, OnlyTheLiftFinds) {
    view = open();
    const Vec2 c = view->cavity(0)->getPosition();
    down({5, 5});
    move(c);  // sweeping over it finds nothing
    EXPECT_FALSE(view->found(0));
    EXPECT_TRUE(near(view->finderSprite()->getPosition(), c));
    EXPECT_TRUE(near(view->hider()->getPosition(), c));
    EXPECT_EQ(view->levelItem()->getScaleX(), 0.f);  // the level button hides while the finger moves
    up({5, 5});  // lifted elsewhere, but the finder is still where the last move left it
    EXPECT_TRUE(view->found(0));
    EXPECT_EQ(view->cavity(0)->getPosition(), Vec2(10000, 10000));
    EXPECT_EQ(view->levelItem()->getScaleY(), 0.8f);
    EXPECT_EQ(removeSounds(), 1);
    EXPECT_NE(nodeOfClass<ParticleSystem>(), nullptr);
}

TEST_F(StomachTest, ATapBeforeAnyMoveTestsTheFinderOffScreen) {
    view = open();
    tap(view->cavity(2)->getPosition());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(view->found(i));
}

TEST_F(StomachTest, TwoCavitiesUnderTheFinderAreBothFound) {
    view = open();
    // Stacks cavity 1 on cavity 0, so a single lift has to find both and play the removal sound
    // twice.
    Stomuch_View::TestAccess::place(view, 1, view->cavity(0)->getPosition());
    findAt(view->cavity(0)->getPosition());
    EXPECT_TRUE(view->found(0));
    EXPECT_TRUE(view->found(1));
    EXPECT_EQ(removeSounds(), 2);
}

TEST_F(StomachTest, EverySeededLayoutIsOneOfTheSevenAndComesFromTheRandomSource) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        view = open(seed);
        seen.insert(view->layout());
        const auto& points = Stomuch_View::kCavityLayouts[view->layout()];
        for (int i = 0; i < 8; ++i) {
            // They hop in place, up to 10 points.
            EXPECT_EQ(view->cavity(i)->getPositionX(), points[i].x);
            // The hop only goes upward, so the check centres on its midpoint: for a layout y of
            // 200 it accepts 199.99 to 210.01.
            EXPECT_NEAR(view->cavity(i)->getPositionY(), points[i].y + 5.f, 5.01f);
        }
    }
    // The set drops repeats, so a size of 7 means each layout turned up at least once in the 40
    // seeds.
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(StomachTest, FindingAllEightCompletesOnceWithTheTime) {
    view = open(3);
    seconds(3.0);
    std::vector<Vec2> points;
    for (int i = 0; i < 8; ++i) points.push_back(view->cavity(i)->getPosition());
    for (int i = 0; i < 8; ++i) findAt(points[i]);
    EXPECT_FALSE(view->hider()->isVisible());
    EXPECT_TRUE(view->timeText()->isVisible());
    EXPECT_EQ(view->timeText()->getString(), "Time: 3 Sec.");
    EXPECT_EQ(soundsPlayed().back(), "GoodJob.mp3");
    seconds(2.0);  // the clock has stopped
    EXPECT_EQ(view->seconds(), 3);
    // Counted after the completion sound, so any further removal or completion sound would change
    // the total.
    const std::size_t sounds = soundsPlayed().size();
    findAt(points[0]);  // nothing left to find, no second completion
    EXPECT_EQ(soundsPlayed().size(), sounds);
}

TEST_F(StomachTest, TheGoodJobTitleClearsTheLevelButton) {
    view = open(4);
    seconds(2.0);  // the button has dropped in and stopped bouncing
    std::vector<Vec2> points;
    for (int i = 0; i < 8; ++i) points.push_back(view->cavity(i)->getPosition());
    for (const Vec2& p : points) findAt(p);
    ASSERT_TRUE(view->goodJobTitle()->isVisible());
    const Rect title = view->goodJobTitle()->boundingBox();
    const Rect local = view->levelItem()->boundingBox();
    // A bounding box is in its parent's coordinates, so the button's origin is converted to world
    // space before the two boxes are compared.
    const Vec2 origin = view->levelItem()->getParent()->convertToWorldSpace(local.origin);
    const Rect button{origin, local.size};
    // Without this, a title with an empty box would pass the overlap check below for the wrong
    // reason.
    EXPECT_GT(title.size.width, 300.f);  // the title is really there, in its font
    EXPECT_FALSE(title.intersectsRect(button)) << "title from x " << title.origin.x << ", button to x "
                                                << button.origin.x + button.size.width;
}

TEST_F(StomachTest, AQuickSearchShowsZeroSeconds) {
    view = open(5);
    std::vector<Vec2> points;
    for (int i = 0; i < 8; ++i) points.push_back(view->cavity(i)->getPosition());
    // No simulated seconds are run before the search, so the whole-second count is still 0 at
    // completion.
    for (const Vec2& p : points) findAt(p);
    EXPECT_EQ(view->timeText()->getString(), "Time: 0 Sec.");
}

TEST_F(StomachTest, LevelButtonFadesUpAndTheBackKeyDoesNot) {
    view = open();
    view->Back_LevelAction();
    // Scene changes take effect on the next frame; until then running() still returns the old
    // scene.
    frames(1);
    auto* t = dynamic_cast<TransitionScene*>(running());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getKind(), TransitionScene::Kind::FadeUp);
    EXPECT_EQ(soundsPlayed().back(), "BtnpressSound.mp3");
    settle();
    EXPECT_EQ(runningLayerClass(), "Level_Selection");

    view = open();
    director().dispatchBackKey();
    // One frame is enough here: the back key swaps scenes directly, so the level selection is
    // already running with no transition around it.
    frames(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(runningLayerClass(), "Level_Selection");
}
