// Quads kept to a clip rectangle, and lists drawn at an origin inside a larger
// target: both must change exactly the pixels an unclipped draw at the
// target's own origin would, and no other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fw/random.h"
#include "fw/render_backend.h"

namespace {

using fw::Affine;
using fw::DrawQuad;
using fw::Image;
using fw::PixelClip;
using fw::Rect;

Image pattern(int w, int h, int seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            const int a = (x + y + seed) % 5 == 0 ? 90 : 255;
            p[0] = static_cast<std::uint8_t>((x * 37 + seed * 11) % 256 * a / 255);
            p[1] = static_cast<std::uint8_t>((y * 53 + seed) % 256 * a / 255);
            p[2] = static_cast<std::uint8_t>(((x ^ y) * 29) % 256 * a / 255);
            p[3] = static_cast<std::uint8_t>(a);
        }
    return img;
}

// Axis-aligned and turned, stretched and 1:1, pictures and solid colours, all
// over a w x h target and past its edges.
std::vector<DrawQuad> mixedQuads(const std::vector<Image>& textures, int w, int h, std::uint64_t seed) {
    fw::Random rnd(seed);
    auto uni = [&](float a, float b) { return a + (b - a) * rnd.unit(); };
    std::vector<DrawQuad> quads;
    for (int i = 0; i < 60; ++i) {
        DrawQuad q;
        if (i % 6 != 0) {
            const Image& t = textures[rnd.next() % textures.size()];
            q.image = &t;
            q.imageVersion = 1 + static_cast<std::uint64_t>(&t - textures.data());
            q.src = Rect(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
        }
        q.dest = Rect(0, 0, uni(4, 70), uni(4, 90));
        const float turn = i % 3 == 0 ? uni(-180, 180) : 0.f;
        const float r = fw::degToRad(turn);
        const float scale = i % 4 == 0 ? 1.f : uni(0.4f, 3.f);
        const float x = i % 4 == 0 ? static_cast<float>(rnd.next() % w) : uni(-30, w + 10.f);
        const float y = i % 4 == 0 ? static_cast<float>(rnd.next() % h) : uni(-30, h + 10.f);
        q.toTarget = Affine{1, 0, 0, -1, 0, static_cast<float>(h)} * Affine::translation(x, y) *
                     Affine{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0} * Affine::scaling(scale, scale);
        q.color = {255, static_cast<std::uint8_t>(rnd.next()), 255, static_cast<std::uint8_t>(rnd.next() % 2 ? 255 : 160)};
        quads.push_back(q);
    }
    return quads;
}

Image background(int w, int h) {
    Image img(w, h);
    for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return img;
}

// Pixels of `a` at (x + ax, y + ay) against `b` at (x, y) over a w x h window: how many differ.
long differing(const Image& a, int ax, int ay, const Image& b, int w, int h) {
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += std::memcmp(a.row(y + ay) + (x + ax) * 4, b.row(y) + x * 4, 4) != 0;
    return n;
}

class ClipTest : public ::testing::TestWithParam<int> {
protected:
    const std::vector<Image> textures{pattern(9, 7, 1), pattern(40, 31, 2), pattern(1, 8, 3), pattern(130, 100, 4)};
};

// Every quad's clip crosses it, rotated ones too: inside the clip the pixels
// are the unclipped drawing's, outside the target is as it was.
TEST_P(ClipTest, ClippedQuadsChangeOnlyTheirClipAndThereAsUnclipped) {
    const int w = 160, h = 220;
    const PixelClip clip{23, 41, 131, 187};
    const std::vector<DrawQuad> plain = mixedQuads(textures, w, h, 5);
    std::vector<DrawQuad> clipped = plain;
    for (DrawQuad& q : clipped) q.clipped = true, q.clip = clip;
    auto renderer = fw::makeSoftwareRenderer(GetParam());
    Image free = background(w, h), kept = background(w, h);
    const Image before = background(w, h);
    // Twice: the second frame comes from the copies the first one kept.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->draw(plain, free);
        renderer->draw(clipped, kept);
    }
    ASSERT_NE(free.pixels, before.pixels);
    long inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
            const std::uint8_t* k = kept.row(y) + x * 4;
            if (in) inside += std::memcmp(k, free.row(y) + x * 4, 4) != 0;
            else outside += std::memcmp(k, before.row(y) + x * 4, 4) != 0;
        }
    EXPECT_EQ(inside, 0) << "pixels inside the clip unlike the unclipped drawing";
    EXPECT_EQ(outside, 0) << "pixels outside the clip changed";
}

// A clip wholly off the target or empty draws nothing.
TEST_P(ClipTest, EmptyOrOffTargetClipDrawsNothing) {
    auto renderer = fw::makeSoftwareRenderer(GetParam());
    for (const PixelClip clip : {PixelClip{50, 50, 50, 90}, PixelClip{300, 0, 400, 80}, PixelClip{-40, -40, 0, 300}}) {
        std::vector<DrawQuad> quads = mixedQuads(textures, 120, 120, 9);
        for (DrawQuad& q : quads) q.clipped = true, q.clip = clip;
        Image target = background(120, 120);
        renderer->draw(quads, target);
        EXPECT_EQ(target.pixels, background(120, 120).pixels) << clip.x0 << "," << clip.y0 << " " << clip.x1 << "," << clip.y1;
    }
}

// A list drawn at an origin inside a larger target (a design space centred in
// a fill frame) gives there, to the bit, what it gives in a target of its own,
// its clip moving with it; around it only the unclipped quads draw.
TEST_P(ClipTest, ListDrawnAtAnOriginIsTheSamePictureMoved) {
    const int w = 150, h = 200, ox = 17, oy = 63, bigW = w + 2 * ox, bigH = h + 2 * oy;
    std::vector<DrawQuad> quads = mixedQuads(textures, w, h, 11);
    for (std::size_t i = 0; i < quads.size(); ++i)
        if (i % 5 != 0) quads[i].clipped = true, quads[i].clip = {0, 0, w, h};
    auto renderer = fw::makeSoftwareRenderer(GetParam());
    Image alone(w, h), moved(bigW, bigH);
    for (int frame = 0; frame < 2; ++frame) {
        renderer->draw(quads, alone);
        renderer->drawAt(quads, moved, ox, oy);
    }
    EXPECT_EQ(differing(moved, ox, oy, alone, w, h), 0);
    // Something unclipped reached past the design space.
    long around = 0;
    for (int y = 0; y < bigH; ++y)
        for (int x = 0; x < bigW; ++x)
            if (x < ox || x >= ox + w || y < oy || y >= oy + h) around += moved.row(y)[x * 4 + 3] != 0;
    EXPECT_GT(around, 0);
}

// Other backends get the quads moved: the same places, clips moved along.
TEST(ClipOrigin, DefaultDrawAtMovesQuadsAndClips) {
    struct Recorder : fw::RenderBackend {
        std::vector<DrawQuad> got;
        void draw(std::span<const DrawQuad> quads, Image&) override { got.assign(quads.begin(), quads.end()); }
        void clear(Image&, fw::Color4B) override {}
    } recorder;
    DrawQuad a, b;
    a.dest = b.dest = Rect(0, 0, 10, 10);
    a.toTarget = Affine{0.5f, 0.25f, -0.25f, 0.5f, 3.5f, 7.f};
    b.toTarget = Affine::scaling(2, 3);
    b.clipped = true;
    b.clip = {1, 2, 30, 40};
    Image target(4, 4);
    const std::vector<DrawQuad> quads{a, b};
    recorder.drawAt(quads, target, 11, 45);
    ASSERT_EQ(recorder.got.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const fw::Vec2 was = quads[i].toTarget.apply({4, 6}), now = recorder.got[i].toTarget.apply({4, 6});
        EXPECT_FLOAT_EQ(now.x, was.x + 11);
        EXPECT_FLOAT_EQ(now.y, was.y + 45);
    }
    EXPECT_FALSE(recorder.got[0].clipped);
    EXPECT_EQ(recorder.got[1].clip, (PixelClip{12, 47, 41, 85}));
}

INSTANTIATE_TEST_SUITE_P(Threads, ClipTest, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param); });

// One and four threads draw a clipped list to the same bits.
TEST(ClipThreads, OneAndFourThreadsAgree) {
    const std::vector<Image> textures{pattern(9, 7, 1), pattern(40, 31, 2), pattern(130, 100, 4)};
    std::vector<DrawQuad> quads = mixedQuads(textures, 180, 300, 21);
    for (std::size_t i = 0; i < quads.size(); ++i)
        if (i % 2) quads[i].clipped = true, quads[i].clip = {12, 30 + static_cast<int>(i), 170, 260};
    auto draw = [&](int threads) {
        Image target = background(180, 300);
        fw::makeSoftwareRenderer(threads)->drawAt(quads, target, 3, 9);
        return target.pixels;
    };
    EXPECT_EQ(draw(1), draw(4));
}

}  // namespace
