/*
 * Draws a red and blue picture with different flips and scales and samples the frame to see which
 * colour landed on which side. The helper halves makes the picture, draw puts the sprite into a
 * new running scene and returns the frame, and px finds a pixel in it. Only clear differences in
 * colour are tested, so blended pixels do not upset the result.
 */
#include "fw/render_backend.h"
#include "fw/sprite.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
// A picture whose left half is red and right half blue.
Texture* halves(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            const bool left = x < w / 2;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    return Texture::createWithImage(std::move(img), "halves");
}

class SpriteDrawTest : public SceneFixture {
protected:
    Image draw(Sprite* s) {
        // Frame and design size are equal, so one point is one pixel and (32, 32) is the middle of
        // the frame.
        director().setFrameSize(64, 64);
        director().setDesignResolution({64, 64});
        Scene* scene = Scene::create();
        scene->init();
        scene->addChild(s);
        director().runWithScene(scene);
        Image frame;
        director().drawScene(frame);
        return frame;
    }
    static const std::uint8_t* px(const Image& img, int x, int y) { return img.row(y) + x * 4; }
};
}  // namespace

TEST_F(SpriteDrawTest, FlipsMirrorThePictureAtAnyScale) {
    struct Case { float scale; bool flipX, flipY; };
    const Case cases[] = {{1.f, true, false}, {0.85f, true, false}, {1.f, false, true}, {0.5f, true, true}};
    for (const auto& c : cases) {
        // Every case gets a fresh director. GoogleTest makes its own SetUp and TearDown calls
        // around the whole test as well, so both must bear being repeated.
        SetUp();
        Sprite* s = Sprite::createWithTexture(halves(40, 20));
        s->setPosition(32, 32);
        s->setScale(c.scale);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        const Image f = draw(s);
        // Samples a quarter of the picture's width from the centre, well inside each colour. At
        // scale 0.85 the half is 8, giving x 24 and 39 in a picture that spans 15 to 49.
        const int half = static_cast<int>(10 * c.scale);
        const int left = 32 - half, right = 32 + half - 1;
        // Flipped left to right: blue on the left; otherwise red.
        EXPECT_EQ(px(f, left, 32)[0] > 128, !c.flipX) << c.scale << c.flipX << c.flipY;
        EXPECT_EQ(px(f, left, 32)[2] > 128, c.flipX);
        EXPECT_EQ(px(f, right, 32)[2] > 128, !c.flipX);
        TearDown();
    }
}
