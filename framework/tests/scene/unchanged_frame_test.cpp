#include <functional>

#include "fw/action.h"

#include "fw/render_texture.h"
#include "fw/sprite.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;
using fw::testing::solidTexture;

namespace {

// A still scene: a sprite and a canvas, on a small frame so each draw is cheap.
class UnchangedFrameTest : public SceneFixture {
public:  // the cases below reach in
    void SetUp() override {
        SceneFixture::SetUp();
        director().setDesignResolution({64, 64});
        director().setFrameSize(64, 64);
        Scene* scene = Scene::create();
        scene->init();
        sprite_ = Sprite::createWithTexture(solidTexture(16, 16, {200, 40, 40, 255}));
        sprite_->setPosition(20, 20);
        scene->addChild(sprite_);
        canvas_ = RenderTexture::create(16, 16);
        canvas_->clear(0, 0, 1, 1);
        canvas_->setPosition(44, 44);
        scene->addChild(canvas_);
        director().runWithScene(scene);
        frames(1);
    }

    // What a plain draw gives now: the frame a skipped draw must still hold.
    Image fresh() {
        Image f;
        Director::shared().drawScene(f);
        return f;
    }

    Sprite* sprite_ = nullptr;
    RenderTexture* canvas_ = nullptr;
};

TEST_F(UnchangedFrameTest, StillSceneDrawsOnceAndKeepsItsPicture) {
    Image frame;
    EXPECT_TRUE(director().drawSceneIfChanged(frame));
    const std::vector<std::uint8_t> first = frame.pixels;
    frames(30);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(director().drawSceneIfChanged(frame)) << i;
    EXPECT_EQ(frame.pixels, first) << "a skipped draw leaves the frame alone";
    EXPECT_EQ(frame.pixels, fresh().pixels) << "and what it holds is the scene";
}

// Each of these changes what the frame must show (or where it goes), and must draw.
TEST_F(UnchangedFrameTest, AnyChangeDrawsAgain) {
    struct Case {
        const char* what;
        std::function<void(UnchangedFrameTest&, Image&)> change;
    };
    const Case cases[] = {
        {"moved", [](auto& t, Image&) { t.sprite_->setPosition(21, 20); }},
        {"faded", [](auto& t, Image&) { t.sprite_->setOpacity(128); }},
        {"tinted", [](auto& t, Image&) { t.sprite_->setColor({0, 255, 0}); }},
        {"hidden", [](auto& t, Image&) { t.sprite_->setVisible(false); }},
        {"removed", [](auto& t, Image&) { t.sprite_->removeFromParent(); }},
        {"canvas redrawn", [](auto& t, Image&) { t.canvas_->clear(0, 1, 0, 1); }},
        // Same quad, same texture, same pointer: only the version tells.
        {"texels edited in place",
         [](auto& t, Image&) {
             Image& img = t.sprite_->getTexture()->mutableImage();
             for (std::size_t i = 0; i < img.pixels.size(); i += 4) img.pixels[i + 1] = 255;
         }},
        {"texture swapped", [](auto& t, Image&) { t.sprite_->setTexture(solidTexture(16, 16, {200, 40, 40, 255})); }},
        {"frame resized", [](auto&, Image&) { Director::shared().setFrameSize(32, 48); }},
        {"another target", [](auto&, Image& f) { f = Image(64, 64); }},
        {"plain draw in between", [](auto&, Image& f) { Director::shared().drawScene(f); }},
    };
    for (const Case& c : cases) {
        SetUp();
        Image frame;
        ASSERT_TRUE(director().drawSceneIfChanged(frame));
        ASSERT_FALSE(director().drawSceneIfChanged(frame));
        c.change(*this, frame);
        frames(1);
        EXPECT_TRUE(director().drawSceneIfChanged(frame)) << c.what;
        EXPECT_EQ(frame.pixels, fresh().pixels) << c.what;
        EXPECT_EQ(frame.width, director().frameWidth()) << c.what;
        TearDown();
    }
}

// Scenes park pictures far off screen (and leave emitters running there).
TEST_F(UnchangedFrameTest, ChangesOffTheFrameDoNotCount) {
    sprite_->setPosition(10000, 10000);
    Image frame;
    ASSERT_TRUE(director().drawSceneIfChanged(frame));
    sprite_->setPosition(10010, 9990);
    sprite_->setRotation(30);
    EXPECT_FALSE(director().drawSceneIfChanged(frame));
    sprite_->setPosition(70, 20);  // its left edge just inside the 64-pixel frame
    EXPECT_TRUE(director().drawSceneIfChanged(frame));
    EXPECT_EQ(frame.pixels, fresh().pixels);
}

TEST_F(UnchangedFrameTest, RunningActionDrawsEveryFrameThenRests) {
    sprite_->runAction(moveTo(0.1f, {32, 20}));
    Image frame;
    int drawn = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        if (director().drawSceneIfChanged(frame)) ++drawn;
    }
    // Six frames of movement (the first frame also draws the starting picture);
    // once the sprite arrives nothing changes.
    EXPECT_GE(drawn, 6);
    EXPECT_LE(drawn, 8);
    EXPECT_EQ(frame.pixels, fresh().pixels);
}

// A host drawing through another backend builds the list itself: drawn by the
// software renderer it is drawScene's frame, and it tells changes as drawSceneIfChanged does.
TEST_F(UnchangedFrameTest, HostDrawListIsTheSceneAndTellsItsChanges) {
    sprite_->setPosition(10000, 10000);  // parked: not in the list
    frames(1);
    std::vector<DrawQuad> quads;
    director().buildDrawList(quads);
    EXPECT_EQ(quads.size(), 1u);
    sprite_->setPosition(20, 20);
    frames(1);
    director().buildDrawList(quads);
    ASSERT_EQ(quads.size(), 2u);
    Image frame(64, 64);
    auto software = makeSoftwareRenderer(1);
    software->clear(frame, {0, 0, 0, 255});
    software->draw(quads, frame);
    EXPECT_EQ(frame.pixels, fresh().pixels);

    EXPECT_TRUE(director().drawListChanged(quads));
    EXPECT_FALSE(director().drawListChanged(quads));
    const std::function<void()> changes[] = {
        [&] { sprite_->setPosition(21, 20); },
        [&] { canvas_->clear(0, 1, 0, 1); },
        [&] { director().setFrameSize(32, 48); },
    };
    for (const auto& change : changes) {
        change();
        frames(1);
        director().buildDrawList(quads);
        EXPECT_TRUE(director().drawListChanged(quads));
        EXPECT_FALSE(director().drawListChanged(quads));
    }
    // In fill the list is in frame pixels, the design space centred in them.
    director().setFrameSize(128, 64);
    director().setFitPolicy(FitPolicy::Fill);
    frames(1);
    director().buildDrawList(quads);
    Image wide(128, 64);
    software->clear(wide, {0, 0, 0, 255});
    software->draw(quads, wide);
    const Image want = fresh();
    int worst = 0;
    for (std::size_t i = 0; i < wide.pixels.size(); ++i) worst = std::max(worst, std::abs(wide.pixels[i] - want.pixels[i]));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(director().drawListChanged(quads));
    // A clip of its own makes a quad another drawing.
    quads[0].clipped = true;
    quads[0].clip = {0, 0, 10, 10};
    EXPECT_TRUE(director().drawListChanged(quads));
}

TEST_F(UnchangedFrameTest, PicturesReleasedHookFollowsASceneChange) {
    int calls = 0;
    director().setPicturesReleasedHook([&] { ++calls; });
    frames(3);
    EXPECT_EQ(calls, 0);
    Scene* next = Scene::create();
    next->init();
    director().replaceScene(next);
    frames(3);
    EXPECT_EQ(calls, 1);
    director().setPicturesReleasedHook(nullptr);
}

}  // namespace
