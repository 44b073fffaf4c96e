// The GPU renderer against the software renderer, under whatever GL ES 3
// driver EGL finds without a window (Mesa's llvmpipe on the test machines).

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fw/gpu.h"
#include "fw/log.h"
#include "../render/render_cases.h"

namespace {

using fw::Affine;
using fw::BlendFactor;
using fw::BlendFunc;
using fw::Color4B;
using fw::DrawQuad;
using fw::GlRenderer;
using fw::HeadlessGlContext;
using fw::Image;
using fw::Rect;
using render_cases::Case;
using render_cases::makeBackground;
using render_cases::makeTexture;
using render_cases::placed;
using render_cases::rotation;

// Per channel, what the GPU may differ from the software renderer by. llvmpipe
// stays within 1 on every reference case (see the printed figures): the sample
// position, in single precision, moves a 7-bit weight by a step now and then,
// and GL rounds a blend of two products once where software rounds each.
constexpr int kChannelLimit = 2;
// The one rule GL cannot follow: on the soft edge of a rotated quad whose blend
// adds to the destination (one/one, additive), software moves the pixel by the
// coverage towards the saturated sum, GL adds the faded source and saturates.
// The two differ only where the sum saturates, by at most a quarter of the range
// (c * (s + d - 1) is largest, 255/4, at d = 1/2 with s = 1).
constexpr int kSaturatingFringeLimit = 64;

bool hasSaturatingFringe(const std::vector<DrawQuad>& quads) {
    return std::any_of(quads.begin(), quads.end(), [](const DrawQuad& q) {
        return (q.toTarget.b != 0 || q.toTarget.c != 0) && q.blend.dst == BlendFactor::One;
    });
}

struct Diff {
    int worst = 0;
    double mean = 0;  // over the pixels and channels of the target
    int atX = -1, atY = -1;
};

Diff compare(const Image& a, const Image& b) {
    Diff d;
    long long sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int e = std::abs(a.row(y)[x * 4 + c] - b.row(y)[x * 4 + c]);
                sum += e;
                if (e > d.worst) d.worst = e, d.atX = x, d.atY = y;
            }
    d.mean = a.pixels.empty() ? 0 : static_cast<double>(sum) / static_cast<double>(a.pixels.size());
    return d;
}

// One context for the whole program; tests skip (with the reason) when there is none.
HeadlessGlContext* context(std::string* why) {
    static std::string reason;
    static std::unique_ptr<HeadlessGlContext> ctx = HeadlessGlContext::create(&reason);
    if (why) *why = reason;
    if (ctx) ctx->makeCurrent();
    return ctx.get();
}

#define REQUIRE_GL()                                                        \
    do {                                                                    \
        std::string why_;                                                   \
        if (!context(&why_)) GTEST_SKIP() << "no OpenGL ES 3 context: " << why_; \
    } while (0)

Image drawnBy(fw::RenderBackend& r, const Case& c) {
    Image target = makeBackground(c.width, c.height);
    r.draw(c.quads, target);
    return target;
}

// Every case of a list on both renderers: prints the largest and mean
// difference per case, and fails any case over the limit.
void expectCasesAgree(const std::vector<Case>& cases, bool printEach) {
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    auto software = fw::makeSoftwareRenderer(1);
    int worst[2] = {0, 0};
    double meanSum = 0;
    int saturating = 0;
    for (const Case& c : cases) {
        const Diff d = compare(drawnBy(*gpu, c), drawnBy(*software, c));
        const bool fringe = hasSaturatingFringe(c.quads);
        saturating += fringe;
        worst[fringe] = std::max(worst[fringe], d.worst);
        meanSum += d.mean;
        if (printEach) std::printf("  %-50s largest %3d  mean %.4f%s\n", c.name.c_str(), d.worst, d.mean, fringe ? "  (saturating fringe)" : "");
        EXPECT_LE(d.worst, fringe ? kSaturatingFringeLimit : kChannelLimit) << c.name << " at " << d.atX << "," << d.atY;
    }
    std::printf("%zu cases: largest %d (%d with a saturating fringe: largest %d), mean of the means %.4f\n", cases.size(),
                worst[0], saturating, worst[1], meanSum / cases.size());
}

TEST(GlRenderer, MatchesSoftwareOnReferenceTable) {
    REQUIRE_GL();
    std::printf("renderer: %s\n", context(nullptr)->rendererName().c_str());
    expectCasesAgree(render_cases::referenceTable(), true);
    // Each again with its quads clipped, which GL does with its scissor.
    std::vector<Case> clipped = render_cases::referenceTable();
    for (Case& c : clipped) {
        c.name += ", clipped";
        for (DrawQuad& q : c.quads) q.clipped = true, q.clip = {3, 2, c.width - 5, c.height - 4};
    }
    expectCasesAgree(clipped, false);
}

TEST(GlRenderer, MatchesSoftwareOnRandomQuads) {
    REQUIRE_GL();
    expectCasesAgree(render_cases::randomQuads(), false);
}

// Where the software renderer's arithmetic is exact, the GPU's must be the same to the bit:
// opaque fills, whole texels copied 1:1, and every blend on flat colours whose result
// rounds one product. Blends that add two products (src alpha / one minus src alpha,
// the lens, screen) are rounded once by software and per product by llvmpipe: a level a layer.
TEST(GlRenderer, ExactWhereTheRuleIsExact) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    auto software = fw::makeSoftwareRenderer(1);
    Image tex = makeTexture(9, 6);
    struct Blend {
        BlendFunc f;
        int limit;
    };
    const Blend blends[] = {{fw::kBlendNormal, 0}, {fw::kBlendErase, 0}, {fw::kBlendAdditive, 0},
                            {{BlendFactor::One, BlendFactor::One}, 0}, {{BlendFactor::DstColor, BlendFactor::Zero}, 0},
                            {{BlendFactor::Zero, BlendFactor::SrcAlpha}, 0}, {fw::kBlendInvert, 1},
                            {{BlendFactor::OneMinusDstColor, BlendFactor::OneMinusSrcColor}, 1},
                            {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}, 1}};
    const Color4B colours[] = {{255, 255, 255, 255}, {10, 200, 90, 255}, {250, 20, 90, 200}, {40, 90, 200, 77}, {0, 0, 0, 0}, {255, 128, 3, 1}};
    for (const auto& [b, limit] : blends)
        for (const Color4B& colour : colours) {
            std::vector<DrawQuad> quads;
            DrawQuad fill;  // a flat colour over the whole varied background
            fill.dest = Rect(0, 0, 20, 12);
            fill.toTarget = placed(12, Affine());
            fill.color = colour;
            fill.blend = b;
            quads.push_back(fill);
            DrawQuad copy;  // whole texels onto whole pixels, tinted
            copy.image = &tex;
            copy.src = Rect(0, 0, 9, 6);
            copy.dest = Rect(0, 0, 9, 6);
            copy.toTarget = placed(12, Affine::translation(5, 3));
            copy.color = colour;
            copy.blend = b;
            quads.push_back(copy);
            for (std::size_t n = 1; n <= 2; ++n) {
                const Case c{"flat", 20, 12, std::vector<DrawQuad>(quads.begin(), quads.begin() + n)};
                const Diff d = compare(drawnBy(*gpu, c), drawnBy(*software, c));
                // A level per layer: the second quad blends over the first's result.
                EXPECT_LE(d.worst, limit * static_cast<int>(n)) << "blend " << int(b.src) << "/" << int(b.dst) << ", colour " << int(colour.r) << ","
                                      << int(colour.g) << "," << int(colour.b) << "," << int(colour.a) << ", quads " << n
                                      << " at " << d.atX << "," << d.atY;
            }
        }
}

// A frame drawn into a w x h framebuffer object and read back.
Image frameOf(GlRenderer& gpu, const std::vector<DrawQuad>& quads, int w, int h, Color4B clear = {0, 0, 0, 255}) {
    auto fb = fw::GlOffscreenFramebuffer::create(w, h);
    EXPECT_TRUE(fb && fb->bind());
    Image out;
    EXPECT_TRUE(gpu.drawToFramebuffer(quads, w, h, clear));
    EXPECT_TRUE(gpu.readFramebuffer(w, h, out));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

Image softwareFrame(const std::vector<DrawQuad>& quads, int w, int h, Color4B clear = {0, 0, 0, 255}) {
    auto software = fw::makeSoftwareRenderer(1);
    Image out(w, h);
    software->clear(out, clear);
    software->draw(quads, out);
    return out;
}

DrawQuad sprite(const Image& img, std::uint64_t version, Affine node, float targetHeight) {
    return render_cases::wholePicture(img, version, placed(targetHeight, node));
}

// The window's framebuffer path (rows bottom up in GL) gives the same frame as draw() does.
TEST(GlRenderer, FramebufferPathMatchesSoftwareFrame) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image a = makeTexture(23, 17), b = makeTexture(12, 10);
    const std::vector<DrawQuad> quads = {sprite(a, 1, Affine::scaling(3.1f, 2.2f), 50), sprite(b, 2, Affine::translation(7.5f, 9) * rotation(20), 50),
                                         sprite(a, 1, Affine::translation(40, 3), 50)};
    const Color4B clear{30, 60, 90, 200};
    const Diff d = compare(frameOf(*gpu, quads, 70, 50, clear), softwareFrame(quads, 70, 50, clear));
    EXPECT_LE(d.worst, kChannelLimit) << d.atX << "," << d.atY;
    EXPECT_LT(d.mean, 0.1);
}

TEST(GlRenderer, FrameAfterContextLossIsTheSame) {
    REQUIRE_GL();
    const Image a = makeTexture(23, 17), b = makeTexture(12, 10);
    const std::vector<DrawQuad> quads = {sprite(a, 1, Affine::scaling(2.3f, 2.1f), 40), sprite(b, 2, Affine::translation(9, 4) * rotation(33), 40),
                                         sprite(a, 1, Affine::translation(30, 2), 40)};
    auto own = HeadlessGlContext::create();
    ASSERT_TRUE(own);
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image before = frameOf(*gpu, quads, 60, 40);
    EXPECT_EQ(gpu->textureCount(), 2u);
    own.reset();  // the context and everything in it are gone
    own = HeadlessGlContext::create();
    ASSERT_TRUE(own);
    gpu->contextLost();
    EXPECT_EQ(gpu->textureCount(), 0u);
    const Image after = frameOf(*gpu, quads, 60, 40);
    EXPECT_EQ(compare(before, after).worst, 0);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, a.pixels.size() + b.pixels.size());
    own.reset();
    gpu->contextLost();
}

// A canvas drawn into: the frame after uploads only the rows that changed, and shows them.
TEST(GlRenderer, ChangedRowsAloneAreUploaded) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    Image canvas = makeTexture(64, 48);
    std::uint64_t version = 100;
    const auto quads = [&] { return std::vector<DrawQuad>{sprite(canvas, version, Affine::scaling(1.5f, 1.5f), 80)}; };
    const std::size_t rowBytes = 64 * 4;
    frameOf(*gpu, quads(), 100, 80);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, canvas.pixels.size());
    frameOf(*gpu, quads(), 100, 80);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, 0u);

    struct Change {
        std::vector<int> rows;
    };
    for (const Change& change : {Change{{10, 11, 12, 30}}, Change{{0}}, Change{{47}}, Change{{5, 7, 9}}, Change{{}}}) {
        for (int y : change.rows)
            for (int x = 0; x < 64; ++x) canvas.row(y)[x * 4] = static_cast<std::uint8_t>(canvas.row(y)[x * 4 + 3] - canvas.row(y)[x * 4]);
        ++version;
        const Image got = frameOf(*gpu, quads(), 100, 80);
        EXPECT_EQ(gpu->lastFrame().bytesUploaded, change.rows.size() * rowBytes) << change.rows.size() << " rows";
        EXPECT_LE(compare(got, softwareFrame(quads(), 100, 80)).worst, kChannelLimit);
    }
    // Version 0 promises nothing: the rows are compared, and still only changed ones go up.
    version = 0;
    frameOf(*gpu, quads(), 100, 80);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, 0u);
    canvas.row(20)[0] ^= 0xFF;
    canvas.row(20)[3] = 255;
    frameOf(*gpu, quads(), 100, 80);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, rowBytes);
}

// A new picture at the address of one that is gone (a new version, maybe a new size) is never shown with the old texels.
TEST(GlRenderer, NewPictureAtAnOldAddressShowsItsOwnTexels) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    auto slot = std::make_unique<Image>(makeTexture(20, 14));
    frameOf(*gpu, {sprite(*slot, 7, Affine::scaling(2, 2), 40)}, 50, 40);
    for (Image replacement : {makeBackground(20, 14), makeTexture(11, 9)}) {
        *slot = std::move(replacement);
        const std::vector<DrawQuad> quads = {sprite(*slot, 8 + slot->width, Affine::scaling(2, 2), 40)};
        EXPECT_LE(compare(frameOf(*gpu, quads, 50, 40), softwareFrame(quads, 50, 40)).worst, kChannelLimit);
    }
}

TEST(GlRenderer, ReleaseUnusedDropsPicturesTheLastFrameDidNotDraw) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image a = makeTexture(16, 16), b = makeTexture(8, 4);
    frameOf(*gpu, {sprite(a, 1, Affine(), 20), sprite(b, 2, Affine(), 20)}, 20, 20);
    EXPECT_EQ(gpu->textureCount(), 2u);
    EXPECT_EQ(gpu->textureBytes(), a.pixels.size() + b.pixels.size());
    frameOf(*gpu, {sprite(b, 2, Affine(), 20)}, 20, 20);
    gpu->releaseUnused();
    EXPECT_EQ(gpu->textureCount(), 1u);
    EXPECT_EQ(gpu->textureBytes(), b.pixels.size());
    frameOf(*gpu, {sprite(b, 2, Affine(), 20)}, 20, 20);
    EXPECT_EQ(gpu->lastFrame().bytesUploaded, 0u);
}

// Consecutive quads sharing texture, blend and clip are one draw call; solid ones join any run.
TEST(GlRenderer, RunsOfTextureBlendAndClipAreOneDrawCallEach) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image a = makeTexture(6, 6), b = makeTexture(5, 5);
    auto at = [&](const Image& img, float x) { return sprite(img, img.width, Affine::translation(x, 2), 20); };
    DrawQuad solid;
    solid.dest = Rect(0, 0, 4, 4);
    solid.toTarget = placed(20, Affine::translation(3, 3));
    DrawQuad additive = at(b, 20);
    additive.blend = fw::kBlendAdditive;
    DrawQuad clipped = at(b, 30);
    clipped.clipped = true;
    clipped.clip = {30, 0, 33, 20};
    struct Expect {
        const char* name;
        std::vector<DrawQuad> quads;
        int runs, switches;
    };
    const std::vector<Expect> cases = {
        {"one picture", {at(a, 0), at(a, 8), at(a, 16)}, 1, 1},
        {"solid inside a run", {at(a, 0), solid, at(a, 8)}, 1, 1},
        {"solid alone", {solid, solid}, 1, 1},
        {"two pictures", {at(a, 0), at(b, 8), at(a, 16)}, 3, 3},
        {"blend splits", {at(b, 0), additive, at(b, 8)}, 3, 1},
        {"clip splits", {at(b, 0), clipped, at(b, 8)}, 3, 1},
        {"empty list", {}, 0, 0},
    };
    for (const Expect& e : cases) {
        frameOf(*gpu, e.quads, 40, 20);
        const fw::GpuFrameStats& s = gpu->lastFrame();
        EXPECT_EQ(s.runs, e.runs) << e.name;
        EXPECT_EQ(s.drawCalls, e.runs) << e.name;
        EXPECT_EQ(s.textureSwitches, e.switches) << e.name;
        EXPECT_EQ(s.quads, e.quads.size()) << e.name;
    }
}

// A clipped quad changes no pixel outside its clip, and inside it draws what it would unclipped.
TEST(GlRenderer, ClipKeepsTheQuadInsideItsRectangle) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image a = makeTexture(13, 11);
    DrawQuad q = sprite(a, 3, Affine::translation(2, 1) * rotation(15) * Affine::scaling(2.5f, 2.5f), 40);
    const Image whole = frameOf(*gpu, {q}, 48, 40), none = frameOf(*gpu, {}, 48, 40);
    q.clipped = true;
    for (const fw::PixelClip clip : {fw::PixelClip{5, 7, 30, 22}, fw::PixelClip{-10, -10, 12, 50}, fw::PixelClip{40, 30, 100, 100}}) {
        q.clip = clip;
        const Image got = frameOf(*gpu, {q}, 48, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                const Image& want = inside ? whole : none;
                ASSERT_EQ(std::memcmp(got.row(y) + x * 4, want.row(y) + x * 4, 4), 0) << x << "," << y << (inside ? " inside" : " outside");
            }
    }
}

TEST(GlRenderer, BadQuadsAreSkippedWithALogLine) {
    REQUIRE_GL();
    auto gpu = GlRenderer::create();
    ASSERT_TRUE(gpu);
    const Image tex = makeTexture(5, 5);
    Image lying(4, 4);
    lying.pixels.resize(10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<DrawQuad> bad(5, sprite(tex, 1, Affine::translation(4, 4) * Affine::scaling(2, 2), 16));
    bad[0].toTarget.a = nan;
    bad[1].src.size.height = std::numeric_limits<float>::infinity();
    bad[2].blend.src = static_cast<BlendFactor>(200);
    bad[3].image = &lying;
    bad[4].src.origin.x = 3e38f;
    fw::clearLogRecord();
    fw::setLogQuiet(true);
    Image target = makeBackground(16, 16);
    const Image before = target;
    gpu->draw(bad, target);
    fw::setLogQuiet(false);
    EXPECT_EQ(target.pixels, before.pixels);
    EXPECT_EQ(gpu->lastFrame().quads, 0u);
    const std::vector<std::string>& lines = fw::logRecord();
    for (const char* what : {"non-finite", "blend factors", "has 10 bytes", "far outside"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }), 1)
            << what;
}

// Larger than the GPU takes: the frame is left to the software renderer with one log line,
// and draw() draws it in software itself, so nothing is lost either way.
TEST(GlRenderer, PictureOverTheTextureLimitFallsBackToSoftware) {
    REQUIRE_GL();
    fw::GlRendererOptions options;
    options.maxTextureSizeOverride = 64;
    auto gpu = GlRenderer::create(options);
    ASSERT_TRUE(gpu);
    const Image big = makeTexture(100, 20), small = makeTexture(10, 10);
    const std::vector<DrawQuad> quads = {sprite(small, 1, Affine(), 30), sprite(big, 2, Affine::scaling(0.5f, 1), 30)};
    fw::clearLogRecord();
    fw::setLogQuiet(true);
    auto fb = fw::GlOffscreenFramebuffer::create(60, 30);
    ASSERT_TRUE(fb && fb->bind());
    EXPECT_FALSE(gpu->drawToFramebuffer(quads, 60, 30, {0, 0, 0, 255}));
    EXPECT_FALSE(gpu->drawToFramebuffer(quads, 60, 30, {0, 0, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Case c{"too large", 60, 30, quads};
    auto software = fw::makeSoftwareRenderer(1);
    EXPECT_EQ(compare(drawnBy(*gpu, c), drawnBy(*software, c)).worst, 0);
    fw::setLogQuiet(false);
    const std::vector<std::string>& lines = fw::logRecord();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("larger than the GPU") != std::string::npos; }), 1);
    // Within the limit again, the GPU draws.
    ASSERT_TRUE(fb->bind());
    EXPECT_TRUE(gpu->drawToFramebuffer({quads.data(), 1}, 60, 30, {0, 0, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(GlRenderer, ShaderThatFailsToCompileGivesNoRenderer) {
    REQUIRE_GL();
    fw::GlRendererOptions options;
    options.fragmentShaderOverride = "#version 300 es\nthis is not a shader\n";
    fw::clearLogRecord();
    fw::setLogQuiet(true);
    EXPECT_EQ(GlRenderer::create(options), nullptr);
    fw::setLogQuiet(false);
    ASSERT_EQ(fw::logRecord().size(), 1u);
    EXPECT_NE(fw::logRecord()[0].find("did not compile"), std::string::npos) << fw::logRecord()[0];
}

TEST(GlRenderer, NoContextGivesNoRenderer) {
    REQUIRE_GL();
    fw::clearLogRecord();
    fw::setLogQuiet(true);
    {
        // Another context made current, then released: none is current on this thread.
        auto other = HeadlessGlContext::create();
        ASSERT_TRUE(other);
    }
    EXPECT_EQ(GlRenderer::create(), nullptr);
    fw::setLogQuiet(false);
    ASSERT_EQ(fw::logRecord().size(), 1u);
    EXPECT_NE(fw::logRecord()[0].find("no GL context"), std::string::npos) << fw::logRecord()[0];
    context(nullptr);
}

}  // namespace
