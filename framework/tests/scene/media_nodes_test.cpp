// The scene-graph side of pictures, text, particles and canvases.
#include <filesystem>

#include "fw/file_io.h"
#include "fw/label.h"
#include "fw/particle_system.h"
#include "fw/render_texture.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
class MediaNodesTest : public SceneFixture {
protected:
    // The base SetUp runs first because it prepares dataDir_, which resDir_ is built from. The
    // second search path lets the label test find DejaVuSans by name. The cache is shared by the
    // whole process, so it is emptied lest a picture of the same name from an earlier test answer
    // for this one's file. A scene must run before any test calls running()->addChild.
    void SetUp() override {
        SceneFixture::SetUp();
        resDir_ = dataDir_ / "res";
        std::filesystem::create_directories(resDir_);
        FileUtils::shared().setSearchPaths({resDir_.string(), "/usr/share/fonts/truetype/dejavu"});
        TextureCache::shared().removeAllTextures();
        Scene* s = Scene::create();
        s->init();
        director().runWithScene(s);
    }
    void writePng(const std::string& name, int w, int h, Color4B c) {
        Texture* t = fw::testing::solidTexture(w, h, c);
        ASSERT_TRUE(savePngFile((resDir_ / name).string(), t->image(), true));
    }
    void writeText(const std::string& name, const std::string& text) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
        ASSERT_TRUE(writeFileAtomically((resDir_ / name).string(), std::span(b, text.size())));
    }
    std::filesystem::path resDir_;
};
}  // namespace

TEST_F(MediaNodesTest, PicturesAreDecodedOnceAndOutliveAnEmptiedCache) {
    writePng("a.png", 30, 20, {255, 0, 0, 255});
    writePng("b.png", 10, 10, {0, 0, 255, 255});
    auto& cache = TextureCache::shared();
    // The count is compared with this starting value, so decodes made before this point do not
    // matter.
    const std::size_t before = cache.decodeCount();
    Sprite* s1 = Sprite::create("a.png");
    Sprite* s2 = Sprite::create("a.png");
    EXPECT_EQ(cache.decodeCount(), before + 1);
    EXPECT_EQ(s1->getTexture(), s2->getTexture());
    EXPECT_EQ(s1->getContentSize(), Size(30, 20));
    running()->addChild(s1);
    // The cache gives up its references while s1 is on the scene. The checks below read the
    // texture through s1, so the sprite has to keep it alive by itself.
    cache.removeAllTextures();
    ASSERT_NE(s1->getTexture(), nullptr);
    EXPECT_EQ(s1->getTexture()->pixelsWide(), 30);
    // Another file's texture: the sprite keeps its own size.
    s1->setTexture(cache.addImage("b.png"));
    EXPECT_EQ(s1->getContentSize(), Size(30, 20));
    EXPECT_EQ(s1->getTextureFile(), "b.png");
}

TEST_F(MediaNodesTest, MissingOrDamagedPicturesGiveEmptySpritesAndOneLogLine) {
    // The content begins with the eight-byte PNG signature and then turns to junk, so a look at
    // the first bytes alone would not reject it.
    writeText("broken.png", "\x89PNG\r\n\x1a\n not really");
    for (const char* name : {"nowhere.png", "broken.png", "../escape.png"}) {
        // Clearing per name makes the count of one below cover both creates: the first failure
        // logs, the second for the same name stays silent.
        clearLogRecord();
        Sprite* a = Sprite::create(name);
        Sprite* b = Sprite::create(name);
        running()->addChild(a);
        running()->addChild(b);
        EXPECT_EQ(a->getContentSize(), Size(0, 0)) << name;
        EXPECT_EQ(logRecord().size(), 1u) << name;
    }
    Image frame;
    director().drawScene(frame);  // they draw nothing and break nothing
    EXPECT_EQ(frame.width, 768);
}

TEST_F(MediaNodesTest, LabelRendersOncePerChangeOfText) {
    Label* label = Label::create("00", "DejaVuSans", 40);
    running()->addChild(label);
    EXPECT_EQ(label->renderCount(), 1u);
    const Size two = label->getContentSize();
    EXPECT_GT(two.width, 10.f);
    // Setting the text it already has must not render again; the count stays at the one render
    // made by create.
    label->setString("00");
    EXPECT_EQ(label->renderCount(), 1u);
    label->setString("0000");
    EXPECT_EQ(label->renderCount(), 2u);
    // Four digits should come out about twice as wide as two. Asking for only 1.5 times leaves
    // room for spacing and rounding.
    EXPECT_GT(label->getContentSize().width, two.width * 1.5f);
    frames(3);
    EXPECT_EQ(label->renderCount(), 2u);

    clearLogRecord();
    Label* nofont = Label::create("x", "NoSuchFont", 20);
    EXPECT_EQ(nofont->getContentSize(), Size(0, 0));
    EXPECT_TRUE(logContains("font not found"));
}

TEST_F(MediaNodesTest, FiniteParticleSystemsRemoveThemselves) {
    writePng("dot.png", 8, 8, {255, 255, 255, 255});
    writeText("burst.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>maxParticles</key><integer>40</integer><key>duration</key><real>0.3</real>
        <key>particleLifespan</key><real>0.5</real><key>speed</key><real>100</real>
        <key>startParticleSize</key><real>8</real><key>textureFileName</key><string>dot.png</string>
        </dict></plist>)");
    ParticleSystem* ps = ParticleSystem::create("burst.plist");
    // The system deletes itself later on, so its end is read through a weak reference; ps must not
    // be touched after that.
    WeakRef<ParticleSystem> weak(ps);
    running()->addChild(ps);
    ASSERT_NE(ps->getTexture(), nullptr);
    // At 0.25 s the 0.3 s emission is still on. At 0.45 s it has stopped, though particles that
    // live 0.5 s may remain until about 0.8 s. At 1.45 s the last are gone and so is the node.
    seconds(0.25);
    EXPECT_GT(ps->particleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
    seconds(0.2);
    EXPECT_FALSE(ps->isActive());
    seconds(1.0);
    EXPECT_FALSE(weak);

    clearLogRecord();
    ParticleSystem* missing = ParticleSystem::create("nothing.plist");
    running()->addChild(missing);
    seconds(0.1);
    EXPECT_EQ(logRecord().size(), 1u);
}

TEST_F(MediaNodesTest, CanvasKeepsStrokesErasesAndSavesAtomically) {
    RenderTexture* canvas = RenderTexture::create(64, 32);
    canvas->setPosition(100, 100);
    running()->addChild(canvas);
    Texture* dotTex = fw::testing::solidTexture(8, 8, {0, 255, 0, 255});
    canvas->begin();
    // Stamps 8 wide every 4 pixels overlap into an unbroken band, from x 0 to 64 and y 12 to 20.
    // That is why (30, 16) is opaque and (30, 2) is still empty.
    for (int x = 4; x <= 60; x += 4) {
        Sprite* dot = Sprite::createWithTexture(dotTex);
        dot->setPosition(static_cast<float>(x), 16);
        canvas->drawNode(dot);
    }
    canvas->end();
    frames(2);  // strokes stay between frames
    auto alphaAt = [&](int x, int y) { return canvas->image().row(y)[x * 4 + 3]; };
    EXPECT_EQ(alphaAt(30, 16), 255);
    EXPECT_EQ(alphaAt(30, 2), 0);
    canvas->begin();
    Sprite* rubber = Sprite::createWithTexture(fw::testing::solidTexture(10, 32));
    // The rubber is 10 wide and as tall as the canvas, so it clears x 25 to 35 only and leaves the
    // stroke at x 50.
    rubber->setPosition(30, 16);
    rubber->setBlendFunc(kBlendErase);
    canvas->drawNode(rubber);
    canvas->end();
    EXPECT_EQ(alphaAt(30, 16), 0);
    EXPECT_EQ(alphaAt(50, 16), 255);

    ASSERT_TRUE(canvas->saveToFile("Image_Save.png", true));
    auto back = loadPngFile((dataDir_ / "Image_Save.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->row(16)[50 * 4 + 1], 255);
    EXPECT_EQ(back->row(16)[30 * 4 + 3], 0);
    // With false the alpha is not kept: the erased pixel, saved as 0 above, reads back as 255
    // here.
    ASSERT_TRUE(canvas->saveToFile("opaque.png", false));
    EXPECT_EQ(loadPngFile((dataDir_ / "opaque.png").string())->row(16)[30 * 4 + 3], 255);
}
