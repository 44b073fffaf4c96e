// Pictures decoded late or ahead on the loader thread, and what a scene change
// lets go of.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "fw/file_io.h"
#include "fw/texture.h"
#include "scene_fixture.h"

using namespace fw;
using fw::testing::SceneFixture;

namespace {
class TextureCacheTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        resDir_ = dataDir_ / "res";
        std::filesystem::create_directories(resDir_);
        FileUtils::shared().setSearchPaths({resDir_.string()});
        TextureCache::shared().removeAllTextures();
        director().runWithScene(plainScene());
    }
    void TearDown() override {
        TextureCache::shared().removeAllTextures();
        SceneFixture::TearDown();
    }
    static Scene* plainScene() {
        Scene* s = Scene::create();
        s->init();
        return s;
    }
    // A picture whose every pixel differs, so a mixed-up or shifted decode shows.
    void writePng(const std::string& name, int w, int h, int seed) {
        Image img(w, h);
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
            const auto v = static_cast<std::uint8_t>((i / 4 * 7 + static_cast<std::size_t>(seed) * 31) & 0xFF);
            img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = img.pixels[i + 3] = v;
        }
        ASSERT_TRUE(savePngFile((resDir_ / name).string(), img, true));
    }
    Image decodeCold(const std::string& name) { return *loadPngFile((resDir_ / name).string()); }
    // The cache still has it: asking again makes no new texture.
    bool cached(const std::string& name) {
        auto& cache = TextureCache::shared();
        const std::size_t before = cache.decodeCount();
        cache.addImage(name);
        return cache.decodeCount() == before;
    }
    std::filesystem::path resDir_;
};
}  // namespace

TEST_F(TextureCacheTest, PrefetchedPicturesMatchColdDecodesWhateverTheLoaderHasDone) {
    const std::vector<std::string> files = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
    for (std::size_t i = 0; i < files.size(); ++i) writePng(files[i], 40 + static_cast<int>(i) * 13, 30, static_cast<int>(i));
    auto& cache = TextureCache::shared();
    clearLogRecord();
    // A missing file in the list says nothing until someone asks for it.
    std::vector<std::string> asked = files;
    asked.push_back("absent-ahead.png");
    const TextureCache::Hold hold = cache.prefetch(asked);
    EXPECT_TRUE(logRecord().empty());
    EXPECT_TRUE(cache.isPrefetched("a.png"));
    // Claimed at once (most still queued), later, or after a wait: always the same pixels.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Texture* t = cache.addImage(files[i]);
        ASSERT_NE(t, nullptr) << files[i];
        EXPECT_EQ(t->pixelsWide(), 40 + static_cast<int>(i) * 13);
        EXPECT_EQ(t->image().pixels, decodeCold(files[i]).pixels) << files[i];
        EXPECT_FALSE(cache.isPrefetched(files[i]));
    }
    EXPECT_EQ(cache.addImage("absent-ahead.png"), nullptr);
    EXPECT_EQ(logRecord().size(), 1u);
    cache.dropHold(hold);
}

#ifdef __linux__
// The clear half of a picture takes no memory, on the loader thread or off it,
// and the picture reads the same.
TEST_F(TextureCacheTest, ClearPagesOfAPictureGoBackToTheSystem) {
    constexpr int w = 300, h = 200, clearRows = 100;
    Image img(w, h);
    for (int y = clearRows; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x & 0x7F), p[3] = 255;
        }
    ASSERT_TRUE(savePngFile((resDir_ / "half.png").string(), img, true));
    ASSERT_TRUE(savePngFile((resDir_ / "half-ahead.png").string(), img, true));
    auto& cache = TextureCache::shared();
    const TextureCache::Hold hold = cache.prefetch({"half-ahead.png"});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const char* file : {"half.png", "half-ahead.png"}) {
        SCOPED_TRACE(file);
        Texture* t = cache.addImage(file);
        ASSERT_NE(t, nullptr);
        const Image& got = t->image();
        ASSERT_EQ(got.pixels.size(), img.pixels.size());
        // Only whole pages inside the clear rows can go.
        const auto begin = reinterpret_cast<std::uintptr_t>(got.pixels.data());
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t end = (begin + std::size_t{w} * 4 * clearRows) / page * page;
        std::vector<unsigned char> resident((end - first) / page);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
        EXPECT_EQ(std::count(resident.begin(), resident.end(), 0), static_cast<std::ptrdiff_t>(resident.size()));
        EXPECT_TRUE(got.pixels == img.pixels);
    }
    cache.dropHold(hold);
}
#endif

TEST_F(TextureCacheTest, PicturesAskedForWhileTheLoaderIsHeldBackStillCome) {
    writePng("held.png", 24, 16, 5);
    auto& cache = TextureCache::shared();
    // As during a scene change: nothing new starts, yet nothing asked for waits on it.
    cache.pauseLoader();
    const TextureCache::Hold hold = cache.prefetch({"held.png"});
    Texture* t = cache.addImage("held.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->image().pixels, decodeCold("held.png").pixels);
    cache.dropHold(hold);
    cache.resumeLoader();
}

TEST_F(TextureCacheTest, PixelsComeWhenFirstDrawnOnTheFrame) {
    writePng("far.png", 20, 20, 3);
    Sprite* s = Sprite::create("far.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(20, 20));  // known from the header alone
    s->setPosition(10000, 10000);
    running()->addChild(s);
    Image frame;
    director().drawScene(frame);
    EXPECT_FALSE(s->getTexture()->hasPixels());
    s->setPosition(100, 100);
    director().drawScene(frame);
    EXPECT_TRUE(s->getTexture()->hasPixels());
    const Image cold = decodeCold("far.png");
    // The sprite's centre texel lands on the frame (origin top left there).
    const std::uint8_t* texel = cold.row(10) + 10 * 4;
    const std::uint8_t* px = frame.row(1024 - 100) + 100 * 4;
    EXPECT_EQ(px[3], 255);  // drawn over the opaque clear
    EXPECT_NEAR(px[0], texel[0], 2);
}

TEST_F(TextureCacheTest, APictureDamagedPastItsHeaderDrawsNothingAndSaysSoOnce) {
    writePng("cut.png", 50, 40, 1);
    std::filesystem::resize_file(resDir_ / "cut.png", 60);  // the header stays, the pixels go
    clearLogRecord();
    Sprite* s = Sprite::create("cut.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(50, 40));
    s->setPosition(200, 200);
    running()->addChild(s);
    Image frame;
    director().drawScene(frame);
    director().drawScene(frame);
    EXPECT_TRUE(s->getTexture()->image().empty());
    EXPECT_EQ(logRecord().size(), 1u);
    EXPECT_TRUE(logContains("could not be read"));
    EXPECT_EQ(frame.row(1024 - 200)[200 * 4 + 3], 255);  // only the clear colour there
    EXPECT_EQ(frame.row(1024 - 200)[200 * 4], 0);
}

TEST_F(TextureCacheTest, SceneChangesLetGoOfWhatTheNewScenesDoNotUseOrHold) {
    for (const char* f : {"old.png", "new.png", "ahead.png", "kept.png"}) writePng(f, 8, 8, 1);
    running()->addChild(Sprite::create("old.png"));
    frames(1);

    Scene* next = plainScene();
    next->addChild(Sprite::create("new.png"));
    next->keepPrefetch(TextureCache::shared().prefetch({"ahead.png"}));
    director().replaceScene(next);
    frames(2);
    EXPECT_TRUE(cached("new.png"));
    EXPECT_TRUE(TextureCache::shared().isPrefetched("ahead.png"));
    EXPECT_FALSE(cached("old.png"));

    // A scene pushed over keeps the covered one's pictures; popping it lets its own go.
    Scene* over = plainScene();
    over->addChild(Sprite::create("kept.png"));
    director().pushScene(over);
    frames(2);
    EXPECT_TRUE(TextureCache::shared().isPrefetched("ahead.png"));
    EXPECT_TRUE(cached("new.png"));
    director().popScene();
    frames(2);
    EXPECT_FALSE(cached("kept.png"));
    EXPECT_TRUE(TextureCache::shared().isPrefetched("ahead.png"));

    // Replaced for good: its hold goes with it.
    director().replaceScene(plainScene());
    frames(2);
    EXPECT_FALSE(TextureCache::shared().isPrefetched("ahead.png"));
    EXPECT_FALSE(cached("new.png"));
}
