// The fill fit: where the design space sits in a frame of another shape, what
// the scene's quads keep to, the backgrounds' bleed, and touches beyond the
// design space.
#include "fw/image.h"
#include "fw/render_backend.h"
#include "fw/sprite.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {

TEST(FitInside, LargestDesignShapedRectangleCentredInWholePixels) {
    struct Case { int w, h; PixelClip want; };
    const Case cases[] = {
        {1080, 2340, {0, 450, 1080, 1890}},   // a tall phone: bands above and below
        {1640, 2186, {0, 0, 1640, 2186}},     // a tablet a hair off 3:4 rounds to the whole frame
        {1600, 900, {462, 0, 1137, 900}},     // landscape: bands left and right
        {768, 1024, {0, 0, 768, 1024}},
        {1, 1, {0, 0, 1, 1}},                 // never empty
        {0, -5, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitInside(c.w, c.h, kDesignSize), c.want) << c.w << "x" << c.h;
}

class FillFitTest : public SceneFixture {
protected:
    void fill(int w, int h) {
        director().setFrameSize(w, h);
        director().setFitPolicy(FitPolicy::Fill);
    }
    Scene* runScene() {
        Scene* s = Scene::create();
        s->init();
        director().runWithScene(s);
        frames(1);
        return s;
    }
    // A picture file in the search path: a plain colour.
    void writePicture(const std::string& name, int w, int h, Color4B c) {
        Image img(w, h);
        for (int i = 0; i < w * h; ++i) std::memcpy(img.pixels.data() + i * 4, &c, 4);
        ASSERT_TRUE(savePngFile((dataDir_ / name).string(), img, true));
        FileUtils::shared().setSearchPaths({dataDir_.string()});
    }
    // A red room whose bleed is green, marked as the scene's background.
    Sprite* addRoom(Scene* scene) {
        writePicture("Room.png", 768, 1024, {200, 10, 10, 255});
        writePicture("Room_bleed.png", 512, 896, {10, 200, 10, 255});
        Sprite* bg = Sprite::create("Room.png");
        bg->setPosition(384, 512);
        bg->setBleeds(true);
        scene->addChild(bg);
        return bg;
    }
    // The quads as the director hands them to the renderer, and the origin it gives.
    std::vector<DrawQuad> quadsOf() {
        struct Recorder : RenderBackend {
            std::vector<DrawQuad>* out;
            int* ox;
            int* oy;
            void draw(std::span<const DrawQuad> q, Image&) override { out->assign(q.begin(), q.end()); }
            void drawAt(std::span<const DrawQuad> q, Image& t, int x, int y) override {
                *ox = x, *oy = y;
                draw(q, t);
            }
            void clear(Image&, Color4B) override {}
        };
        std::vector<DrawQuad> out;
        auto rec = std::make_unique<Recorder>();
        rec->out = &out, rec->ox = &originX, rec->oy = &originY;
        Image frame;
        director().drawScene(*rec, frame);
        return out;
    }
    int originX = 0, originY = 0;
};

// The design space maps into the centred rectangle, both ways, as a letterbox
// view of the same window does, and the game still sees 768 x 1024.
TEST_F(FillFitTest, DesignSpaceMapsToTheCentredRectangle) {
    fill(1080, 2340);
    EXPECT_EQ(director().designArea(), (PixelClip{0, 450, 1080, 1890}));
    EXPECT_EQ(director().getWinSize(), kDesignSize);
    const Affine v = director().viewTransform();
    EXPECT_EQ(v.apply({0, 0}), Vec2(0, 1890));
    EXPECT_EQ(v.apply({768, 1024}), Vec2(1080, 450));
    EXPECT_EQ(director().convertToGL({540, 1170}), Vec2(384, 512));
    // Beyond the design space a point counts as its edge.
    EXPECT_EQ(director().convertToGL({-40, 100}), Vec2(0, 1024));
    EXPECT_EQ(director().convertToGL({2000, 2300}), Vec2(768, 0));
    // A landscape frame puts its bands at the sides.
    fill(1600, 900);
    EXPECT_EQ(director().designArea(), (PixelClip{462, 0, 1137, 900}));
    EXPECT_EQ(director().convertToGL({462, 900}), Vec2(0, 0));
    // Exact fit is as it was: the whole frame.
    director().setFitPolicy(FitPolicy::Exact);
    EXPECT_EQ(director().designArea(), (PixelClip{0, 0, 1600, 900}));
    EXPECT_EQ(director().convertToGL({800, 450}), Vec2(384, 512));
}

// A marked background draws its bleed first, unclipped, over its content box
// widened by 128 points at the sides and 384 above and below; it and everything
// else keep to the design space. Exact fit draws no bleed and clips nothing.
TEST_F(FillFitTest, MarkedBackgroundDrawsItsBleedFirstUnclippedOnlyInFill) {
    writePicture("Other.png", 768, 1024, {10, 10, 200, 255});
    writePicture("Other_bleed.png", 64, 112, {200, 200, 10, 255});
    fill(1080, 2340);
    Scene* scene = runScene();
    Sprite* bg = addRoom(scene);
    Sprite* plate = Sprite::create("Other.png");  // not marked; parked to the right
    plate->setScale(0.1f);
    plate->setPosition(1000, 285);
    scene->addChild(plate);

    std::vector<DrawQuad> q = quadsOf();
    EXPECT_EQ(originX, 0);
    EXPECT_EQ(originY, 450);
    ASSERT_EQ(q.size(), 2u) << "the bleed, the background; the parked picture left out";
    EXPECT_EQ(q[0].image->width, 512);
    EXPECT_FALSE(q[0].clipped);
    EXPECT_EQ(q[0].dest, Rect(-128, -384, 1024, 1792));
    EXPECT_EQ(q[0].src, Rect(0, 0, 512, 896));
    // Over the whole frame and beyond: 1024 x 1792 points at 1.40625 pixels a point.
    const Rect px = q[0].toTarget.applyToRect(q[0].dest);
    EXPECT_FLOAT_EQ(px.size.width, 1440.f);
    EXPECT_FLOAT_EQ(px.size.height, 2520.f);
    EXPECT_EQ(q[1].image->width, 768);
    EXPECT_TRUE(q[1].clipped);
    EXPECT_EQ(q[1].clip, (PixelClip{0, 0, 1080, 1440}));

    // The bleed follows the picture shown now.
    bg->setDisplayFrame(TextureCache::shared().addImage("Other.png"), "Other.png");
    q = quadsOf();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].image->width, 64);

    // A frame of the design space's shape has no band to fill: no bleed is looked up.
    fill(768, 1024);
    q = quadsOf();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].image->width, 768);

    // Exact fit: no bleed, no clip, the parked picture drawn as it always was when on the frame.
    director().setFitPolicy(FitPolicy::Exact);
    director().setFrameSize(1080, 2340);
    plate->setPosition(700, 285);
    q = quadsOf();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].image->width, 768);
    EXPECT_FALSE(q[0].clipped || q[1].clipped);
}

// A background without its bleed picture (or without a .png name) draws
// alone, with one log line per picture however many frames ask.
TEST_F(FillFitTest, MissingBleedDrawsNoBleedAndLogsOnce) {
    writePicture("Bare.png", 768, 1024, {90, 90, 90, 255});
    fill(1080, 2340);
    Scene* scene = runScene();
    for (int i = 0; i < 2; ++i) {
        Sprite* bg = Sprite::create("Bare.png");
        bg->setPosition(384, 512);
        bg->setBleeds(true);
        scene->addChild(bg);
    }
    clearLogRecord();
    for (int i = 0; i < 3; ++i) {
        const std::vector<DrawQuad> q = quadsOf();
        ASSERT_EQ(q.size(), 2u);
        EXPECT_TRUE(q[0].clipped && q[1].clipped);
    }
    int lines = 0;
    for (const std::string& l : logRecord()) lines += l.find("Bare_bleed.png") != std::string::npos && l.find("no bleed") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(Sprite::bleedFileFor("Room.png"), "Room_bleed.png");
    EXPECT_EQ(Sprite::bleedFileFor("Room.jpg"), "");
    EXPECT_EQ(Sprite::bleedFileFor(".png"), "");
}

// Pixels: the bleed fills the bands, the design space is the background, and
// nothing parked beside it shows.
TEST_F(FillFitTest, FrameShowsBleedAroundAndKeepsParkedPicturesUnseen) {
    writePicture("Plate.png", 200, 200, {10, 10, 200, 255});
    fill(1080, 2340);
    Scene* scene = runScene();
    addRoom(scene);
    Sprite* plate = Sprite::create("Plate.png");
    plate->setPosition(384, 1100);  // just above the design space, in the band
    scene->addChild(plate);
    Image frame;
    director().drawScene(frame);
    auto at = [&](int x, int y) { return frame.row(y)[x * 4 + 0] * 65536 + frame.row(y)[x * 4 + 1] * 256 + frame.row(y)[x * 4 + 2]; };
    const int bleed = 10 * 65536 + 200 * 256 + 10, room = 200 * 65536 + 10 * 256 + 10, blue = 10 * 65536 + 10 * 256 + 200;
    EXPECT_EQ(at(540, 100), bleed);  // the band above: bleed, not the plate
    EXPECT_EQ(at(540, 449), bleed);
    EXPECT_EQ(at(540, 450), blue);   // the plate's edge that reaches into the design space
    EXPECT_EQ(at(100, 450), room);
    EXPECT_EQ(at(0, 1889), room);
    EXPECT_EQ(at(540, 2300), bleed);  // the band below
}

// A page turn covers the whole frame: the page folds about the frame's left
// edge, its shadow runs from the frame's top to its bottom, and the page's
// clips fold with it.
TEST_F(FillFitTest, PageTurnFoldsTheWholeFrame) {
    fill(1100, 1200);  // bands left and right: the spine is the frame's edge, not the design space's
    addRoom(runScene());
    Scene* next = Scene::create();
    next->init();
    director().replaceScene(TransitionScene::create(TransitionScene::Kind::PageTurn, 0.5f, next));
    frames(16);  // about half way
    const std::vector<DrawQuad> q = quadsOf();
    ASSERT_EQ(q.size(), 6u) << "the old page's bleed and background, four strips of shadow";
    const float fold = q[0].toTarget.a / director().viewTransform().a;
    ASSERT_GT(fold, 0.3f);
    ASSERT_LT(fold, 0.7f);
    // In the design space's pixels the frame spans x -100 to 1000: the page's
    // bleed reaches its spine and keeps to the folded frame, its background to
    // the folded design space.
    EXPECT_LE(q[0].toTarget.applyToRect(q[0].dest).minX(), -100.f);
    EXPECT_TRUE(q[0].clipped);
    EXPECT_NEAR(q[0].clip.x0, -100, 1);
    EXPECT_NEAR(q[0].clip.x1, -100 + 1100 * fold, 1);
    EXPECT_NEAR(q[1].clip.x0, -100 + 100 * fold, 1);
    EXPECT_NEAR(q[1].clip.x1, -100 + 1000 * fold, 1);
    const Rect shadow = q[2].toTarget.applyToRect(q[2].dest);
    EXPECT_NEAR(shadow.minX(), -100 + 1100 * fold, 0.5);
    for (std::size_t i = 2; i < 6; ++i) {
        const Rect r = q[i].toTarget.applyToRect(q[i].dest);
        EXPECT_FALSE(q[i].clipped);
        EXPECT_NEAR(r.minY(), 0, 0.01);
        EXPECT_NEAR(r.maxY(), 1200, 0.01);
    }
}

// A touch that begins beyond the design space reaches nothing, not even when
// it moves in; one that begins inside and strays out stays on the edge.
TEST_F(FillFitTest, TouchesBeginningOutsideTheDesignSpaceReachNothing) {
    struct Recorder : Layer {
        std::vector<std::string> calls;
        void touchesBegan(const TouchSet& t) override { note("began", t); }
        void touchesMoved(const TouchSet& t) override { note("moved", t); }
        void touchesEnded(const TouchSet& t) override { note("ended", t); }
        void note(const char* what, const TouchSet& t) {
            for (auto& touch : t)
                calls.push_back(std::string(what) + " " + std::to_string(touch->getID()) + " " +
                                std::to_string(static_cast<int>(std::lround(touch->getLocation().x))) + "," +
                                std::to_string(static_cast<int>(std::lround(touch->getLocation().y))));
        }
    };
    fill(1080, 2340);
    Scene* scene = runScene();
    auto* layer = new Recorder();
    layer->init();
    layer->autorelease();
    scene->addChild(layer);
    layer->setTouchEnabled(true);

    auto& d = director();
    // Finger 1 in the band above, then across into the design space.
    d.dispatchTouches(TouchPhase::Began, {{1, 540, 200}});
    d.dispatchTouches(TouchPhase::Moved, {{1, 540, 1170}});
    d.dispatchTouches(TouchPhase::Ended, {{1, 540, 1170}});
    // Finger 2 inside, out through the bottom band, lifted there.
    d.dispatchTouches(TouchPhase::Began, {{2, 540, 1170}});
    d.dispatchTouches(TouchPhase::Moved, {{2, 540, 2200}});
    d.dispatchTouches(TouchPhase::Ended, {{2, 540, 2200}});
    // Finger 1 again, this time inside: it counts.
    d.dispatchTouches(TouchPhase::Began, {{1, 1079, 450}});
    d.dispatchTouches(TouchPhase::Ended, {{1, 1079, 450}});
    // Design points (replays) follow the same rule.
    d.dispatchDesignTouches(TouchPhase::Began, {{3, {-5, 500}}});
    d.dispatchDesignTouches(TouchPhase::Ended, {{3, {100, 500}}});
    const std::vector<std::string> want{"began 2 384,512", "moved 2 384,0",   "ended 2 384,0",
                                        "began 1 767,1024", "ended 1 767,1024"};
    EXPECT_EQ(layer->calls, want);
}

}  // namespace
