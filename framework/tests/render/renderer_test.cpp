#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fw/log.h"
#include "fw/random.h"
#include "fw/render_backend.h"
#include "reference_renderer.h"
#include "render_cases.h"
#include "span_simd.h"

namespace {

using namespace render_cases;

// Compares the renderer with the reference on one list: every channel within
// `tolerance`, and pixels the reference never covered left exactly as they were.
// A renderer given is used as it stands, copies of earlier frames and all.
// Returns the renderer's picture.
Image expectMatchesReference(const Case& c, int tolerance = 3, fw::RenderBackend* renderer = nullptr) {
    const Image background = makeBackground(c.width, c.height);
    Image fast = background, slow = background;
    std::unique_ptr<fw::RenderBackend> own;
    if (!renderer) own = fw::makeSoftwareRenderer(), renderer = own.get();
    renderer->draw(c.quads, fast);
    std::vector<bool> touched;
    reference::draw(c.quads, slow, &touched);
    int worst = 0, mismatches = 0;
    std::string first;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const Color4B f = getPx(fast, x, y), s = getPx(slow, x, y), b = getPx(background, x, y);
            const bool wasTouched = touched[static_cast<std::size_t>(y) * c.width + x];
            const int diff = std::max({std::abs(f.r - s.r), std::abs(f.g - s.g), std::abs(f.b - s.b), std::abs(f.a - s.a)});
            worst = std::max(worst, diff);
            const bool bad = wasTouched ? diff > tolerance : !(f == b);
            if (bad && mismatches++ == 0) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "(%d,%d) got %d,%d,%d,%d want %d,%d,%d,%d%s", x, y, f.r, f.g, f.b, f.a,
                              s.r, s.g, s.b, s.a, wasTouched ? "" : " (untouched)");
                first = buf;
            }
        }
    EXPECT_EQ(mismatches, 0) << c.name << ": first at " << first << ", worst channel difference " << worst;
    return fast;
}

// The first pixel where two pictures of one size differ, or "" when none does.
std::string firstDifference(const Image& a, const Image& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(getPx(a, x, y) == getPx(b, x, y))) {
                const Color4B p = getPx(a, x, y), q = getPx(b, x, y);
                char buf[120];
                std::snprintf(buf, sizeof buf, "(%d,%d) %d,%d,%d,%d against %d,%d,%d,%d", x, y, p.r, p.g, p.b, p.a, q.r,
                              q.g, q.b, q.a);
                return buf;
            }
    return "";
}

TEST(SoftwareRenderer, MatchesReferenceOnTableOfQuads) {
    const std::vector<Case>& cases = render_cases::referenceTable();
    // Every kernel set this machine can run: near the reference, and the
    // vector sets to the bit what the portable one (listed first) draws.
    const std::string best = fw::detail::simd::kernelSet();
    std::vector<Image> portable;
    for (const std::string& set : fw::detail::simd::kernelSets()) {
        ASSERT_TRUE(fw::detail::simd::useKernelSet(set));
        SCOPED_TRACE("kernels " + set);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Image got = expectMatchesReference(cases[i]);
            if (portable.size() < cases.size()) portable.push_back(got);
            else EXPECT_EQ(firstDifference(got, portable[i]), "") << cases[i].name << ": against the portable kernels";
        }
    }
    fw::detail::simd::useKernelSet(best);
}

// Random combinations of everything the table covers one at a time.
TEST(SoftwareRenderer, MatchesReferenceOnRandomQuads) {
    const std::string best = fw::detail::simd::kernelSet();
    const std::vector<std::string> sets = fw::detail::simd::kernelSets();
    for (const Case& c : render_cases::randomQuads()) {
        Image portable;
        for (const std::string& set : sets) {
            fw::detail::simd::useKernelSet(set);
            const Image got = expectMatchesReference({c.name + ", kernels " + set, c.width, c.height, c.quads});
            if (set == sets.front()) portable = got;
            else EXPECT_EQ(firstDifference(got, portable), "") << c.name << ", kernels " << set << " against " << sets.front();
        }
    }
    fw::detail::simd::useKernelSet(best);
}

// Where a sample falls between two texels is rounded to the nearest 1/128,
// and the mix of the two to the nearest level, halves upwards: pinned, since
// every kernel set shares the first and a level either way stays near the
// reference.
TEST(SpanKernels, BilinearSamplesRoundToTheNearest) {
    namespace d = fw::detail;
    struct Case {
        d::Px left, right;
        double pos;
        unsigned red;
    };
    const Case cases[] = {
        {0, 128, 0.49 / 128, 0},    {0, 128, 0.51 / 128, 1},    {0, 128, 63.49 / 128, 63},
        {0, 128, 63.51 / 128, 64},  {0, 128, 127.51 / 128, 128}, {0, 1, 0.5, 1},  // a half level rounds up
        {1, 0, 0.5, 1},             {0, 255, 1.0 / 128, 2},      {255, 0, 1.0 / 128, 253},
    };
    for (const Case& c : cases) {
        const d::Px texels[4] = {c.left, c.right, c.left, c.right};
        const d::TexView view{reinterpret_cast<const std::uint8_t*>(texels), 2, 0, 1, 0, 1};
        EXPECT_EQ(d::chan(d::sampleBilinear(view, c.pos, 0), 0), c.red) << c.left << " to " << c.right << " at " << c.pos;
    }
}

// The kernels span by span, on inputs no picture holds as well as ones it
// does: every length up to a few vectors (so every tail), any bytes, any tint,
// sample positions inside, across and outside the texture's edges. Every set
// must compute what the portable one does, to the bit.
TEST(SpanKernels, EverySetComputesWhatThePortableOneDoes) {
    namespace d = fw::detail;
    fw::Random rnd(5150);
    auto below = [&](unsigned n) { return static_cast<int>(rnd.next() % n); };
    auto byte = [&] { return static_cast<unsigned>(below(256)); };
    auto pixel = [&](bool premultiplied) {
        const int pick = below(6);
        const unsigned a = pick == 0 ? 255 : pick == 1 ? 0 : byte();
        auto c = [&] { return premultiplied ? byte() % (a + 1) : byte(); };
        const unsigned r = c(), g = c(), b = c();
        return d::makePx(r, g, b, a);
    };
    auto pixels = [&](int n, bool premultiplied) {
        std::vector<d::Px> v(static_cast<std::size_t>(n));
        for (auto& p : v) p = pixel(premultiplied);
        return v;
    };
    auto unit = [&] { return rnd.unit(); };
    const std::vector<std::string> sets = d::simd::kernelSets();
    const std::string best = d::simd::kernelSet();
    const d::BlendKind kinds[] = {d::BlendKind::Normal, d::BlendKind::Erase, d::BlendKind::Additive, d::BlendKind::Plus,
                                  d::BlendKind::Invert};
    const char* kindNames[] = {"normal", "erase", "additive", "plus", "invert"};
    for (int trial = 0; trial < 1500; ++trial) {
        const int n = trial % 7 == 0 ? 250 + below(300) : below(72);
        const bool premultiplied = trial % 3 != 0;
        const std::vector<d::Px> src = pixels(n, premultiplied), dst = pixels(n, premultiplied);
        d::Modulate m;
        if (trial % 4 != 0) m = {byte(), byte(), byte(), below(3) == 0 ? 255u : byte()};
        const int w = 2 + below(30), h = 2 + below(12);
        const std::vector<d::Px> texels = pixels(w * h, premultiplied);
        d::TexView view{reinterpret_cast<const std::uint8_t*>(texels.data()), w, 0, w - 1, 0, h - 1};
        view.x0 = below(static_cast<unsigned>(w - 1)), view.x1 = view.x0 + 1 + below(static_cast<unsigned>(w - 1 - view.x0));
        view.y0 = below(static_cast<unsigned>(h - 1)), view.y1 = view.y0 + 1 + below(static_cast<unsigned>(h - 1 - view.y0));
        const double fx = -3 + (w + 6) * unit(), fy = -3 + (h + 6) * unit();
        const int steps = below(4);
        const double dx = steps == 0 ? 0 : (unit() - 0.5) * (steps == 1 ? 0.02 : 4), dy = steps == 3 ? 0 : (unit() - 0.5) * 3;
        std::vector<std::int32_t> index(static_cast<std::size_t>(n)), weight(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) index[i] = below(static_cast<unsigned>(w - 1)), weight[i] = below(129);
        const int wy = below(129);
        // Edges crossing the row anywhere, fully covered pixels anywhere in it.
        const double edgeA[4] = {unit() * 0.9, -unit() * 0.9, unit() * 0.5, -unit() * 0.5};
        const double edgeB[4] = {unit() * 4 - 2, n * unit(), unit() * 3 - 1, unit() * 30};
        d::AffineRow row;
        row.fx = fx, row.fy = fy, row.dx = dx, row.dy = dy, row.n = n, row.x0 = below(40) - 20;
        row.first = below(static_cast<unsigned>(n + 1)), row.end = row.first + below(static_cast<unsigned>(n - row.first + 1));
        row.inner0 = row.first + below(static_cast<unsigned>(n - row.first + 1));
        row.inner1 = row.inner0 + below(static_cast<unsigned>(n - row.inner0 + 1));
        row.edgeA = edgeA, row.edgeB = edgeB;

        // Each kernel's output under the kernel set in use, by name.
        auto outputs = [&] {
            std::vector<std::pair<std::string, std::vector<d::Px>>> out;
            for (std::size_t k = 0; k < std::size(kinds); ++k) {
                std::vector<d::Px> into = dst;
                d::blendSpan(kinds[k], fw::kBlendNormal, reinterpret_cast<std::uint8_t*>(into.data()),
                             reinterpret_cast<const std::uint8_t*>(src.data()), n, m);
                out.emplace_back(kindNames[k], std::move(into));
            }
            std::vector<d::Px> filtered(static_cast<std::size_t>(n)), mixed(static_cast<std::size_t>(n)),
                sampled(static_cast<std::size_t>(n));
            d::filterRow(reinterpret_cast<const std::uint8_t*>(texels.data()), index.data(), weight.data(), n, filtered.data());
            d::mixRows(src.data(), dst.data(), wy, n, mixed.data());
            d::sampleAffineSpan(view, fx, fy, dx, dy, n, sampled.data());
            out.emplace_back("filter row", std::move(filtered));
            out.emplace_back("mix rows", std::move(mixed));
            out.emplace_back("affine samples", std::move(sampled));
            // A rotated row drawn whole: samples, its fringe faded, blended.
            for (const d::BlendKind kind : {d::BlendKind::Normal, d::BlendKind::Erase}) {
                std::vector<d::Px> into = dst, scratch(static_cast<std::size_t>(n));
                d::drawAffineRow(view, row, kind, m, reinterpret_cast<std::uint8_t*>(into.data()), scratch.data());
                out.emplace_back(kind == d::BlendKind::Normal ? "affine row, normal" : "affine row, erase", std::move(into));
            }
            return out;
        };
        ASSERT_TRUE(d::simd::useKernelSet(sets.front()));
        const auto portable = outputs();
        for (std::size_t s = 1; s < sets.size(); ++s) {
            ASSERT_TRUE(d::simd::useKernelSet(sets[s]));
            const auto got = outputs();
            for (std::size_t k = 0; k < got.size(); ++k) {
                const auto& [what, v] = got[k];
                const auto at = std::mismatch(v.begin(), v.end(), portable[k].second.begin()).first - v.begin();
                EXPECT_EQ(at, n) << sets[s] << ", " << what << ", trial " << trial << ", " << n << " pixels: pixel " << at
                                 << " is " << std::hex << (at < n ? v[at] : 0) << " against "
                                 << (at < n ? portable[k].second[at] : 0);
            }
        }
    }
    d::simd::useKernelSet(best);
}

// Bands meet in the middle of quads of every kind; the picture must not show
// where. Two frames in a row and a second, smaller target (a canvas) on the
// same renderer check that nothing carries over between draws.
TEST(SoftwareRenderer, OneToFourThreadsDrawTheSameBits) {
    fw::Random rnd(77);
    auto uni = [&](float a, float b) { return a + (b - a) * rnd.unit(); };
    // From a single column to a picture larger than many of the quads, so lists mix strong
    // enlargement with reduction.
    const Image textures[] = {makeTexture(7, 5), makeTexture(33, 41), makeTexture(1, 6), makeTexture(120, 90)};
    const BlendFunc blends[] = {fw::kBlendNormal, fw::kBlendErase, fw::kBlendInvert, fw::kBlendAdditive,
                                {BlendFactor::One, BlendFactor::One}, {BlendFactor::DstColor, BlendFactor::Zero}};
    auto randomList = [&](int w, int h) {
        std::vector<DrawQuad> quads;
        // Eighty quads overlap heavily on these targets, so a band that drew its part of the list
        // out of order would change the result.
        for (int i = 0; i < 80; ++i) {
            DrawQuad q;
            if (i % 7 != 0) {
                const Image& t = textures[rnd.next() % std::size(textures)];
                q.image = &t;
                q.src = Rect(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
            }
            q.dest = Rect(0, 0, uni(3, 60), uni(3, 90));
            // Odd quads stay upright and even ones turn, so both kinds of edge cross the places
            // where bands meet.
            const float turn = i % 2 ? 0.f : uni(-180, 180);
            // Whole points and unit scale now and then, for the straight-copy path.
            const float scale = i % 5 == 0 ? 1.f : uni(0.3f, 4);
            const float x = i % 5 == 0 ? static_cast<float>(rnd.next() % w) : uni(-20, w + 20.f);
            const float y = i % 5 == 0 ? static_cast<float>(rnd.next() % h) : uni(-20, h + 20.f);
            q.toTarget = placed(static_cast<float>(h), Affine::translation(x, y) * rotation(turn) * Affine::scaling(scale, scale));
            q.color = {static_cast<std::uint8_t>(rnd.next()), 255, static_cast<std::uint8_t>(rnd.next()),
                       static_cast<std::uint8_t>(rnd.next() % 2 ? 255 : rnd.next())};
            q.blend = blends[rnd.next() % std::size(blends)];
            quads.push_back(q);
        }
        return quads;
    };
    // The three lists draw on one random sequence and so differ from each other. They are made
    // once, before any rendering, so each thread count gets the same quads.
    const std::vector<DrawQuad> frame = randomList(150, 260), second = randomList(150, 260), canvas = randomList(70, 50);
    // The order matters: the small canvas comes between two large frames, and the second frame is
    // drawn over the first. Anything left behind by one draw would show in a later one. The pixels
    // are returned as copies, as the images end with the call.
    auto render = [&](int threads) {
        auto renderer = fw::makeSoftwareRenderer(threads);
        Image target = makeBackground(150, 260), small = makeBackground(70, 50);
        renderer->draw(frame, target);
        renderer->draw(canvas, small);
        renderer->draw(second, target);
        return std::pair{target.pixels, small.pixels};
    };
    const auto one = render(1);
    // Guards the comparisons below, which a renderer that drew nothing at all would also pass.
    EXPECT_NE(one.first, makeBackground(150, 260).pixels);
    // Four first, so that the two and three after it run with idle threads to spare.
    for (int threads : {4, 2, 3}) {
        const auto many = render(threads);
        EXPECT_TRUE(many.first == one.first) << threads << " threads, frame";
        EXPECT_TRUE(many.second == one.second) << threads << " threads, canvas";
    }
}

// Draws a list on a fresh background.
Image drawn(fw::RenderBackend& r, const std::vector<DrawQuad>& quads, int w, int h) {
    // Each call starts from the same background, so results from different renderers or frames can
    // be compared directly.
    Image target = makeBackground(w, h);
    r.draw(quads, target);
    return target;
}

// One picture stretched over most of a w x h target, as the view stretches a background.
DrawQuad stretched(const Image& img, std::uint64_t version, int w, int h) {
    return wholePicture(img, version, placed(static_cast<float>(h), Affine::translation(1.3f, 2.6f) *
                                                                        Affine::scaling((w - 3.f) / img.width, (h - 5.f) / img.height)));
}

// A scene laid out in design points on frames larger and smaller than the
// design, several frames running on one renderer, so that later frames come
// from the copies earlier ones prepared: each must match the reference, and a
// renderer that keeps no copies to the bit.
TEST(SoftwareRenderer, PreparedCopiesAtDeviceScaleChangeNoPixel) {
    static const Image art = makeTexture(23, 17), tile = makeTexture(12, 10), column = makeTexture(1, 6);
    const float designW = 80, designH = 104;
    struct Size {
        int w, h;
    };
    for (const Size f : {Size{112, 238}, Size{54, 62}, Size{80, 104}}) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        const Affine view{f.w / designW, 0, 0, -f.h / designH, 0, static_cast<float>(f.h)};
        auto sprite = [&](const Image& img, std::uint64_t version, Affine node) { return wholePicture(img, version, view * node); };
        const auto T = [](float x, float y) { return Affine::translation(x, y); };
        const auto S = [](float sx, float sy) { return Affine::scaling(sx, sy); };
        std::vector<DrawQuad> quads = {
            sprite(art, 1, S(designW / 23, designH / 17)),  // the background
            sprite(art, 1, T(3.3f, 4.7f)),
            sprite(art, 1, T(40, 60) * S(1.6f, 0.8f)),
            sprite(tile, 2, T(10.25f, 70) * S(2.5f, 2.5f)),
            sprite(tile, 2, T(52, 8) * rotation(30) * S(1.5f, 1.5f)),
            sprite(art, 1, T(30, 30) * rotation(-12)),
            sprite(column, 3, T(70, 10) * S(5, 6)),
        };
        quads[2].flipX = true;
        quads[3].color = {200, 255, 90, 170};
        quads[3].blend = fw::kBlendAdditive;
        // The same sprite twice in one frame, the second as an eraser: it must
        // not read the copy the first is still filling in another band.
        quads.push_back(quads[1]);
        quads.back().blend = fw::kBlendErase;
        quads.back().color.a = 100;
        DrawQuad part = sprite(tile, 2, T(60, 80) * S(2, 3));
        part.src = Rect(2.5f, 1, 7, 6);
        part.dest = Rect(0, 0, 7, 6);
        part.blend = fw::kBlendInvert;
        quads.push_back(part);

        auto kept = fw::makeSoftwareRenderer(4);
        auto plain = fw::makeSoftwareRenderer(1, 0);
        const Image want = drawn(*plain, quads, f.w, f.h);
        for (int frame = 0; frame < 3; ++frame) {
            const Image got = drawn(*kept, quads, f.w, f.h);
            ASSERT_TRUE(got.pixels == want.pixels) << "frame " << frame;
        }
        EXPECT_GT(kept->preparedBytes(), 0u);
        EXPECT_EQ(plain->preparedBytes(), 0u);
        expectMatchesReference({"scene from copies", f.w, f.h, quads}, 3, kept.get());

        // Sprites on the move sample anew each frame and must still come out right.
        for (int frame = 0; frame < 4; ++frame) {
            std::vector<DrawQuad> moved = quads;
            for (DrawQuad& q : moved) q.toTarget = q.toTarget * Affine::translation(0.37f * frame, -0.21f * frame);
            ASSERT_TRUE(drawn(*kept, moved, f.w, f.h).pixels == drawn(*plain, moved, f.w, f.h).pixels) << "moved " << frame;
        }
    }
}

// A picture whose texels change (a canvas drawn into) comes with a new
// version, and the next frame must show the new texels, never a copy of the old.
TEST(SoftwareRenderer, ChangedPictureIsNeverServedFromAnOldCopy) {
    Image canvas = makeTexture(30, 20);
    auto kept = fw::makeSoftwareRenderer(2);
    auto plain = fw::makeSoftwareRenderer(1, 0);
    DrawQuad q = stretched(canvas, 7, 90, 110);
    // Run only for their effect on the renderer: after two frames of an unchanged quad it must
    // hold a copy, whose size becomes the limit below.
    for (int frame = 0; frame < 2; ++frame) drawn(*kept, {q}, 90, 110);
    const std::size_t oneCopy = kept->preparedBytes();
    ASSERT_GT(oneCopy, 0u);
    for (int change = 0; change < 6; ++change) {
        // Red never exceeds alpha, so the difference stays between 0 and alpha: 105 at alpha 135
        // becomes 30. Doing it twice restores the old red, so the six changes alternate between
        // two pictures, each time under a new version.
        for (std::size_t i = 0; i < canvas.pixels.size(); i += 4)
            canvas.pixels[i] = static_cast<std::uint8_t>(canvas.pixels[i + 3] - canvas.pixels[i]);  // new reds, still premultiplied
        // The quad still points at the same image of the same size, so the version is the only
        // sign that the texels differ.
        ++q.imageVersion;
        const Image got = drawn(*kept, {q}, 90, 110);
        ASSERT_TRUE(got.pixels == drawn(*plain, {q}, 90, 110).pixels) << "change " << change;
        // What the old texels made is gone, not kept beside the new.
        EXPECT_LE(kept->preparedBytes(), oneCopy);
    }
    // One list naming the picture under two versions (a sprite that has not
    // caught up yet): neither quad may lose the copy the other draws from.
    DrawQuad older = q;
    // Both quads point at the same current texels and differ only in version and colour. The
    // renderer without copies can therefore still say what the picture should be.
    older.imageVersion = q.imageVersion - 1;
    older.color = {255, 90, 255, 140};
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(drawn(*kept, {q, older}, 90, 110).pixels == drawn(*plain, {q, older}, 90, 110).pixels) << frame;
    // A version of 0 says nothing about the texels: never kept.
    auto fresh = fw::makeSoftwareRenderer(1);
    q.imageVersion = 0;
    // As many frames as gave a copy above and one more, so the zero that follows is not just a
    // matter of too few draws.
    for (int frame = 0; frame < 3; ++frame) drawn(*fresh, {q}, 90, 110);
    EXPECT_EQ(fresh->preparedBytes(), 0u);
}

// Copies stay within their budget, and leave once their pictures are no longer drawn.
TEST(SoftwareRenderer, PreparedCopiesStayWithinBudgetAndLeaveWithTheirPictures) {
    const Image pictures[] = {makeTexture(20, 30), makeTexture(25, 14), makeTexture(9, 40), makeTexture(31, 31)};
    std::vector<DrawQuad> quads;
    // Each picture gets its own version, and the quads lie on top of each other over nearly the
    // whole target.
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        quads.push_back(stretched(pictures[i], 10 + i, 100, 120));
        // Translucent, so the lower pictures still show in the result and a fault in any of the
        // four would be seen.
        quads.back().color.a = 150;
    }
    // Each picture is drawn at 97 by 115 pixels, or 44620 bytes at four per pixel. Two fit in the
    // 100096 allowed here and three do not.
    const std::size_t budget = 100 * 120 * 4 * 2 + 4096;  // about two of the four
    auto kept = fw::makeSoftwareRenderer(2, budget);
    auto plain = fw::makeSoftwareRenderer(1, 0);
    const Image want = drawn(*plain, quads, 100, 120);
    // All four pictures are wanted in each frame but cannot all be kept, so the budget is under
    // pressure throughout. Whichever ones go without a copy, the pixels must stay the same.
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(drawn(*kept, quads, 100, 120).pixels == want.pixels) << frame;
        EXPECT_GT(kept->preparedBytes(), 0u);
        EXPECT_LE(kept->preparedBytes(), budget);
    }
    const Image other = makeTexture(5, 5);
    // Twelve frames without the four pictures give their copies time to go. The zero afterwards
    // also covers the new picture: drawn at only 7 by 5 pixels, it must leave no copy of its own.
    for (int frame = 0; frame < 12; ++frame) drawn(*kept, {stretched(other, 99, 10, 10)}, 10, 10);
    EXPECT_EQ(kept->preparedBytes(), 0u);
}

// After a scene change the first two frames keep only the copies they draw
// from: those of the scene that went leave at once, not some draws later. They
// make none of their own, the third does. A canvas drawn in between is no
// frame and leaves them alone.
TEST(SoftwareRenderer, FirstFrameAfterASceneChangeKeepsOnlyTheCopiesItUses) {
    const Image gone = makeTexture(20, 30), stays = makeTexture(25, 14), fresh = makeTexture(9, 40);
    const DrawQuad goneQ = stretched(gone, 1, 100, 120), staysQ = stretched(stays, 2, 100, 120);
    DrawQuad movedQ = stretched(fresh, 3, 100, 120);
    auto kept = fw::makeSoftwareRenderer(2);
    auto plain = fw::makeSoftwareRenderer(1, 0);
    auto frame = [&](fw::RenderBackend& r, const std::vector<DrawQuad>& quads) {
        Image target(100, 120);
        r.drawCleared(quads, target, {0, 0, 0, 255});
        return target;
    };
    for (int i = 0; i < 3; ++i) frame(*kept, {goneQ, staysQ, movedQ});
    const std::size_t all = kept->preparedBytes();
    kept->sceneChanged();
    drawn(*kept, {stretched(makeTexture(5, 5), 9, 10, 10)}, 10, 10);
    EXPECT_EQ(kept->preparedBytes(), all);
    // The moved sprite's picture is still shown, but not as its copy was made.
    movedQ.toTarget = movedQ.toTarget * Affine::translation(3.3f, 1.7f);
    const Image want = frame(*plain, {staysQ, movedQ});
    ASSERT_TRUE(frame(*kept, {staysQ, movedQ}).pixels == want.pixels);
    const std::size_t first = kept->preparedBytes();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, all / 2);
    ASSERT_TRUE(frame(*kept, {staysQ, movedQ}).pixels == want.pixels);
    EXPECT_EQ(kept->preparedBytes(), first);
    ASSERT_TRUE(frame(*kept, {staysQ, movedQ}).pixels == want.pixels);
    EXPECT_GT(kept->preparedBytes(), first);
    ASSERT_TRUE(frame(*kept, {staysQ, movedQ}).pixels == want.pixels);

    // A page turn shows the old page flat in its first frame, folded after.
    kept->sceneChanged();
    frame(*kept, {staysQ, movedQ});
    const std::size_t flat = kept->preparedBytes();
    DrawQuad folded = movedQ;
    folded.toTarget = Affine::scaling(0.9f, 1.f) * folded.toTarget;
    ASSERT_TRUE(frame(*kept, {staysQ, folded}).pixels == frame(*plain, {staysQ, folded}).pixels);
    EXPECT_LT(kept->preparedBytes(), flat);
}

// A sprite with wide clear margins (and a clear gap across it) keeps only its
// content in the copy, and draws from it exactly as without one: mirrored, at
// every blend, and where a clear texel is no no-op for the blend (a copy that
// replaces the target) with its clear pixels kept.
TEST(SoftwareRenderer, CopiesOfSpritesWithClearMarginsKeepOnlyContent) {
    const Image texture = makeTexture(19, 13);
    Image art(40, 30);
    for (int y = 8; y < 8 + texture.height; ++y)
        for (int x = 12; x < 12 + texture.width; ++x)
            if (y != 14) setPx(art, x, y, getPx(texture, x - 12, y - 8));
    const int w = 130, h = 100;
    const std::size_t whole = static_cast<std::size_t>(w) * h * 4;
    struct Way {
        const char* name;
        fw::BlendFunc blend;
        bool flipX;
        bool trimmed;
    };
    for (const Way& way : {Way{"normal", fw::kBlendNormal, false, true}, Way{"mirrored", fw::kBlendNormal, true, true},
                           Way{"additive", fw::kBlendAdditive, false, true}, Way{"erase", fw::kBlendErase, true, true},
                           Way{"replace", fw::BlendFunc{fw::BlendFactor::One, fw::BlendFactor::Zero}, false, false}}) {
        SCOPED_TRACE(way.name);
        DrawQuad q = stretched(art, 5, w, h);
        q.blend = way.blend;
        q.flipX = way.flipX;
        q.color = {255, 200, 120, 210};
        auto kept = fw::makeSoftwareRenderer(3);
        auto plain = fw::makeSoftwareRenderer(1, 0);
        const Image want = drawn(*plain, {q}, w, h);
        for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(drawn(*kept, {q}, w, h).pixels == want.pixels) << frame;
        ASSERT_GT(kept->preparedBytes(), 0u);
        // The content is a fifth of the sprite; rows keep a little more, to whole vectors.
        if (way.trimmed) EXPECT_LT(kept->preparedBytes(), whole / 2);
        else EXPECT_GT(kept->preparedBytes(), whole * 9 / 10);
    }
}

// Whole-pixel placement at unit scale puts each pixel centre on a texel centre, so bilinear
// weights are 1 and 0 and the result can be checked without tolerance. The picture covers x 5 to
// 13 and y 3 to 8, as 12 - 3 - 6 = 3 is its top row. The solid quad at the origin lands in the
// bottom left corner, on rows 10 and 11.
TEST(SoftwareRenderer, OpaqueCopyAndSolidFillAreExact) {
    const Image tex = [] {
        Image t = makeTexture(9, 6);
        for (std::size_t i = 3; i < t.pixels.size(); i += 4) t.pixels[i] = 255;  // opaque, colour kept as is
        return t;
    }();
    Image target = makeBackground(20, 12);
    DrawQuad q;
    q.image = &tex;
    q.src = Rect(0, 0, 9, 6);
    q.dest = Rect(0, 0, 9, 6);
    q.toTarget = placed(12, Affine::translation(5, 3));
    DrawQuad fill;
    fill.dest = Rect(0, 0, 3, 2);
    fill.toTarget = placed(12, Affine());
    fill.color = {1, 2, 3, 255};
    // The two quads do not overlap, so each can be checked on its own after a single draw.
    fw::makeSoftwareRenderer()->draw(std::vector{q, fill}, target);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(getPx(target, 5 + x, 3 + y), getPx(tex, x, y)) << x << "," << y;
    for (int y = 10; y < 12; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(getPx(target, x, y), (Color4B{1, 2, 3, 255}));
}

// A round lens: opaque texels invert what they cover, its clear corners leave
// the picture as it was, and a half-covered edge texel moves half way.
TEST(SoftwareRenderer, InvertingLensInvertsUnderItsTexelsOnly) {
    Image target = makeBackground(12, 12);
    for (std::size_t i = 3; i < target.pixels.size(); i += 4) target.pixels[i] = 255;
    const Image before = target;
    Image lens(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool corner = (x == 0 || x == 5) && (y == 0 || y == 5);
            setPx(lens, x, y, corner ? Color4B{0, 0, 0, 0} : Color4B{255, 255, 255, 255});
        }
    setPx(lens, 2, 0, Color4B{128, 128, 128, 128});
    auto inverted = [](Color4B b) {
        return Color4B{static_cast<std::uint8_t>(255 - b.r), static_cast<std::uint8_t>(255 - b.g),
                       static_cast<std::uint8_t>(255 - b.b), 255};
    };
    const std::string best = fw::detail::simd::kernelSet();
    for (const std::string& set : fw::detail::simd::kernelSets()) {
        SCOPED_TRACE(set);
        ASSERT_TRUE(fw::detail::simd::useKernelSet(set));
        Image drawnOn = before;
        DrawQuad q;
        q.image = &lens;
        q.src = Rect(0, 0, 6, 6);
        q.dest = Rect(0, 0, 6, 6);
        q.toTarget = placed(12, Affine::translation(3, 3));
        q.blend = fw::kBlendInvert;
        fw::makeSoftwareRenderer(1)->draw({&q, 1}, drawnOn);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int lx = x - 3, ly = y - 3;
                const bool inside = lx >= 0 && lx < 6 && ly >= 0 && ly < 6;
                const bool clear = inside && (lx == 0 || lx == 5) && (ly == 0 || ly == 5);
                const bool half = lx == 2 && ly == 0;
                const Color4B b = getPx(before, x, y), a = getPx(drawnOn, x, y);
                if (!inside || clear) {
                    ASSERT_EQ(a, b) << x << "," << y;
                } else if (half) {
                    // 128 * (1 - d) + d * (1 - 128/255): about half way for every d.
                    ASSERT_NEAR(a.r, (255 - b.r) / 2 + b.r / 2, 2) << x << "," << y;
                    ASSERT_EQ(a.a, 255);
                } else {
                    ASSERT_EQ(a, inverted(b)) << x << "," << y;
                }
            }
    }
    fw::detail::simd::useKernelSet(best);
}

// Colour must go to zero along with alpha, since a premultiplied pixel with colour but no alpha
// would still add light when drawn later. The brush covers x and y from 2 to 5.
TEST(SoftwareRenderer, OpaqueEraserClearsToTransparent) {
    Image target = makeBackground(8, 8);
    Image brush(2, 2);
    std::fill(brush.pixels.begin(), brush.pixels.end(), 255);
    DrawQuad q;
    q.image = &brush;
    q.src = Rect(0, 0, 2, 2);
    q.dest = Rect(0, 0, 2, 2);
    q.toTarget = placed(8, Affine::translation(2, 2) * Affine::scaling(2, 2));
    q.color = {255, 0, 0, 255};  // the tint does not matter to an eraser
    q.blend = fw::kBlendErase;
    fw::makeSoftwareRenderer()->draw({&q, 1}, target);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) ASSERT_EQ(getPx(target, x, y), (Color4B{0, 0, 0, 0}));
    // Just outside the brush, where the background had alpha 120 + 7 = 127, so a zero here would
    // mean the eraser reached too far.
    EXPECT_NE(getPx(target, 1, 2).a, 0);
}

// Sprites laid edge to edge in design points and stretched to an odd frame
// size must neither leave a seam nor blend twice where they meet.
TEST(SoftwareRenderer, AxisAlignedNeighboursTileExactly) {
    Image tile(10, 10);
    std::fill(tile.pixels.begin(), tile.pixels.end(), 255);
    // Scales of 1.40625 and about 2.285, which put the joints between tiles at fractions of a
    // pixel.
    const float sx = 1080.f / 768.f, sy = 2340.f / 1024.f;
    Image target(60, 60);
    std::vector<DrawQuad> quads;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            DrawQuad q;
            q.image = &tile;
            q.src = Rect(0, 0, 10, 10);
            q.dest = Rect(0, 0, 10, 10);
            q.toTarget = Affine{sx, 0, 0, -sy, 0, 60} * Affine::translation(3.3f + 10.f * i, 1.1f + 10.f * j);
            // Half opacity shows both faults: a seam would leave alpha 0 and a pixel blended twice
            // would reach about 192, while one pass over the empty target gives exactly 128.
            q.color = {255, 255, 255, 128};
            quads.push_back(q);
        }
    fw::makeSoftwareRenderer()->draw(quads, target);
    // Subtracting 0.5 before rounding up finds the first pixel whose centre is at or past the
    // edge. The left edge at 4.64 gives 5 and the right one at 46.83 gives 47, so columns 5 to 46
    // are filled.
    const int x0 = static_cast<int>(std::ceil(3.3f * sx - 0.5f)), x1 = static_cast<int>(std::ceil(33.3f * sx - 0.5f));
    // The same rule measured from the bottom: 2.51 gives 3 and 48.22 gives 48, so rows 12 to 56
    // are filled.
    const int y1 = 60 - static_cast<int>(std::ceil(1.1f * sy - 0.5f)), y0 = 60 - static_cast<int>(std::ceil(21.1f * sy - 0.5f));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            ASSERT_EQ(getPx(target, x, y).a, inside ? 128 : 0) << x << "," << y;
        }
}

// Rotated neighbours get antialiased edges; where they meet the union stays solid.
TEST(SoftwareRenderer, RotatedNeighboursLeaveNoGap) {
    Image tile(8, 8);
    std::fill(tile.pixels.begin(), tile.pixels.end(), 255);
    Image target(48, 48);
    std::vector<DrawQuad> quads;
    for (int i = 0; i < 3; ++i) {
        DrawQuad q;
        q.image = &tile;
        q.src = Rect(0, 0, 8, 8);
        // The three squares share one transform and sit side by side in local x, forming a strip
        // 24 by 8 that is 38.4 by 24 pixels before the turn.
        q.dest = Rect(8.f * i, 0, 8, 8);
        q.toTarget = placed(48, Affine::translation(14, 4) * rotation(23) * Affine::scaling(1.6f, 3.f));
        quads.push_back(q);
    }
    fw::makeSoftwareRenderer()->draw(quads, target);
    // Sample the interior of the union: points of the local strip at least one pixel away from its border.
    const Affine toPx = quads[0].toTarget;
    int checked = 0;
    // Steps of a quarter point are at most 0.75 pixels apart, so pixels along both inner joints
    // are visited, some more than once. The margin of 1 point is 1.6 pixels along the strip and 3
    // across it, clear of the soft outer edges.
    for (float lx = 1.f; lx <= 23.f; lx += 0.25f)
        for (float ly = 1.f; ly <= 7.f; ly += 0.25f) {
            const fw::Vec2 p = toPx.apply({lx, ly});
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            if (x < 0 || y < 0 || x >= 48 || y >= 48) continue;
            ++checked;
            // A pixel centre on a joint is half covered by each neighbour. The first leaves alpha
            // 0.5 and the second raises it to 0.75, which is 191 in bytes, so 190 is just under
            // the lowest value two meeting edges give.
            ASSERT_GE(getPx(target, x, y).a, 190) << "gap at " << x << "," << y;
        }
    // Points off the target are skipped, so this makes sure enough of the strip was really looked
    // at.
    EXPECT_GT(checked, 500);
}

// Each bad quad is a good one with one fault added. The good one would cover x 4 to 13 and y 2 to
// 11 of the target, so a quad wrongly accepted has plenty of room to show. All go in one draw,
// which also shows that a rejected quad does not upset the ones after it.
TEST(SoftwareRenderer, DegenerateAndNonFiniteQuadsDrawNothing) {
    const Image tex = makeTexture(5, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto base = [&] {
        DrawQuad q;
        q.image = &tex;
        q.src = Rect(0, 0, 5, 5);
        q.dest = Rect(0, 0, 5, 5);
        q.toTarget = placed(16, Affine::translation(4, 4) * Affine::scaling(2, 2));
        return q;
    };
    std::vector<DrawQuad> bad;
    auto add = [&](auto tweak) {
        DrawQuad q = base();
        tweak(q);
        bad.push_back(q);
    };
    add([](DrawQuad& q) { q.dest.size = {0, 5}; });
    add([](DrawQuad& q) { q.dest.size = {5, -2}; });
    add([](DrawQuad& q) { q.src.size = {0, 0}; });
    add([](DrawQuad& q) { q.src = Rect(50, 50, 5, 5); });  // no texel of the picture
    add([](DrawQuad& q) { q.toTarget = Affine::scaling(0, 0); });
    // Only one axis collapses here, but the determinant is zero all the same.
    add([](DrawQuad& q) { q.toTarget = Affine::scaling(1, 0); });
    add([](DrawQuad& q) { q.toTarget = {1, 2, 2, 4, 3, 3}; });  // singular
    add([&](DrawQuad& q) { q.toTarget.a = nan; });
    add([&](DrawQuad& q) { q.toTarget.tx = inf; });
    add([&](DrawQuad& q) { q.toTarget.c = -inf; });
    add([&](DrawQuad& q) { q.dest.origin.x = nan; });
    add([&](DrawQuad& q) { q.src.size.height = nan; });
    // Finite, yet far beyond what an int can hold, so a check for finite numbers alone does not
    // catch it.
    add([&](DrawQuad& q) { q.src.origin.x = 3e38f; });
    add([&](DrawQuad& q) { q.image = nullptr; q.dest.size.width = inf; });
    add([&](DrawQuad& q) { q.blend.src = static_cast<BlendFactor>(200); });
    add([](DrawQuad& q) { q.color.a = 0; });
    Image empty;  // a picture with no pixels as the texture
    add([&](DrawQuad& q) { q.image = &empty; });
    // 4 by 4 pixels need 64 bytes. With only 10 present, the size fields cannot be relied on as a
    // limit for reading.
    Image lying(4, 4);
    lying.pixels.resize(10);  // claims more pixels than it holds
    add([&](DrawQuad& q) { q.image = &lying; });

    const Image before = makeBackground(16, 16);
    Image target = before;
    // Rejections are logged, and this keeps the expected messages quiet during the draw. They must
    // still reach the record searched below.
    fw::setLogQuiet(true);
    fw::makeSoftwareRenderer()->draw(bad, target);
    fw::setLogQuiet(false);
    EXPECT_EQ(target.pixels, before.pixels);
    const auto& rec = fw::logRecord();
    EXPECT_TRUE(std::any_of(rec.begin(), rec.end(), [](const std::string& l) { return l.find("non-finite") != std::string::npos; }));

    // Drawing into a target whose buffer is short, or into itself, is refused too.
    Image shortTarget(8, 8);
    // 8 by 8 pixels need 256 bytes; the 16 left hold half of the first row.
    shortTarget.pixels.resize(16);
    DrawQuad ok = base();
    fw::makeSoftwareRenderer()->draw({&ok, 1}, shortTarget);
    // Reading texels from the buffer being written would make the result depend on drawing order,
    // so the picture must come back unchanged.
    Image self = makeTexture(5, 5);
    const Image selfBefore = self;
    ok.image = &self;
    fw::makeSoftwareRenderer()->draw({&ok, 1}, self);
    EXPECT_EQ(self.pixels, selfBefore.pixels);
}

// Extreme but finite maps must stay inside the target and agree with the reference.
TEST(SoftwareRenderer, ExtremeFiniteTransformsStayInBounds) {
    static const Image tex = makeTexture(6, 6);
    auto q = [&](Affine node) {
        DrawQuad d;
        d.image = &tex;
        d.src = Rect(0, 0, 6, 6);
        d.dest = Rect(0, 0, 6, 6);
        d.toTarget = placed(16, node);
        return d;
    };
    // The enormous upright quad spans about -1000000 to 1400000, so the whole target falls within
    // one texel. The tiny upright one is 0.000006 pixels wide at x = 8, between the centres 7.5
    // and 8.5, and reaches none. The sliver is 18 pixels long and 0.12 thick: a centre on its
    // middle line gets (0.5 + 0.06) squared from the long edges, about 0.31.
    const std::vector<Case> cases = {
        {"enormous scale", 16, 16, {q(Affine::translation(-1e6f, -1e6f) * Affine::scaling(4e5f, 4e5f))}},
        {"enormous rotated", 16, 16, {q(Affine::translation(8, 8) * rotation(17) * Affine::scaling(1e7f, 1e7f))}},
        {"tiny scale", 16, 16, {q(Affine::translation(8, 8) * Affine::scaling(1e-6f, 1e-6f))}},
        {"tiny rotated", 16, 16, {q(Affine::translation(8, 8) * rotation(17) * Affine::scaling(1e-5f, 2e-5f))}},
        {"far away", 16, 16, {q(Affine::translation(3e30f, -3e30f) * rotation(5))}},
        {"thin sliver", 16, 16, {q(Affine::translation(1, 8) * rotation(3) * Affine::scaling(3, 0.02f))}},
    };
    for (const Case& c : cases) expectMatchesReference(c);
}

// clear takes a straight colour and stores it premultiplied: 200 * 128 / 255 is 100.4, stored as
// 100, and 100 and 50 become 50 and 25 in the same way. Alpha is stored as given.
TEST(SoftwareRenderer, ClearFillsWithPremultipliedColour) {
    Image target(5, 3);
    fw::makeSoftwareRenderer()->clear(target, {200, 100, 50, 128});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(getPx(target, x, y), (Color4B{100, 50, 25, 128}));
}

// Game art: a clear margin around a shape with an opaque middle and a soft
// rim, and a single-colour variant, placed at (ox, oy) in a w x h picture.
Image makeArt(int w, int h, int ox, int oy, int cw, int ch) {
    Image img(w, h);
    for (int y = oy; y < std::min(h, oy + ch); ++y)
        for (int x = ox; x < std::min(w, ox + cw); ++x) {
            const float dx = (x - ox + 0.5f) / cw * 2 - 1, dy = (y - oy + 0.5f) / ch * 2 - 1;
            const float cover = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 4, 0.f, 1.f);
            const int a = static_cast<int>(cover * 255 + 0.5f);
            setPx(img, x, y, {static_cast<std::uint8_t>((x * 7 % 256) * a / 255), static_cast<std::uint8_t>((y * 5 % 256) * a / 255),
                              static_cast<std::uint8_t>(90 * a / 255), static_cast<std::uint8_t>(a)});
        }
    return img;
}

// What the renderer keeps of a picture's clear and opaque runs (once its
// version has been drawn twice) decides only how much work a quad is: every
// list must come out as from a picture with no version, which is never
// looked into, to the bit, on every path and blend, on one and four threads.
TEST(SoftwareRenderer, ClearAndOpaqueRunsChangeNoPixel) {
    // Content well inside, touching every edge, a lone texel, in a corner, none at all, and
    // a wide one whose opaque middle is long enough to be copied.
    const Image art[] = {makeArt(90, 70, 20, 12, 40, 36), makeArt(60, 50, 0, 0, 60, 50), makeArt(40, 40, 39, 0, 1, 1),
                         makeArt(70, 64, 50, 44, 30, 30), Image(30, 30),  makeArt(200, 90, 10, 5, 150, 80)};
    Image opaque = makeArt(64, 48, 0, 0, 64, 48);
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    const BlendFunc blends[] = {fw::kBlendNormal, fw::kBlendErase, fw::kBlendAdditive, {BlendFactor::One, BlendFactor::One},
                                fw::kBlendInvert, {BlendFactor::DstColor, BlendFactor::Zero}};
    const int W = 140, H = 120;
    fw::Random rnd(4242);
    auto uni = [&](float a, float b) { return a + (b - a) * rnd.unit(); };
    std::vector<DrawQuad> quads;
    for (int i = 0; i < 120; ++i) {
        const std::size_t pick = i % 9 == 8 ? std::size(art) : rnd.next() % std::size(art);
        const Image& img = pick == std::size(art) ? opaque : art[pick];
        DrawQuad q;
        q.image = &img;
        q.imageVersion = 1 + pick;
        q.src = Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
        if (i % 7 == 3) q.src = Rect(2.5f, 1, img.width * 0.6f, img.height * 0.5f);
        q.dest = Rect(0, 0, q.src.size.width, q.src.size.height);
        // Whole points at unit scale (texels straight onto pixels), stretched, turned.
        const int kind = i % 3;
        const float x = kind == 0 ? static_cast<float>(rnd.next() % W) - 20 : uni(-30, W);
        const float y = kind == 0 ? static_cast<float>(rnd.next() % H) - 20 : uni(-30, H);
        const Affine node = kind == 0   ? Affine::translation(x, y)
                            : kind == 1 ? Affine::translation(x, y) * Affine::scaling(uni(0.4f, 2.5f), uni(0.4f, 2.5f))
                                        : Affine::translation(x, y) * rotation(uni(-180, 180)) * Affine::scaling(uni(0.5f, 2), uni(0.5f, 2));
        q.toTarget = placed(H, node);
        q.flipX = i % 5 == 1, q.flipY = i % 11 == 2;
        if (i % 4 == 1) q.color = {255, 255, 255, static_cast<std::uint8_t>(rnd.next() % 256)};
        if (i % 6 == 2) q.color = {static_cast<std::uint8_t>(rnd.next()), 200, 90, 255};
        q.blend = i % 2 ? fw::kBlendNormal : blends[rnd.next() % std::size(blends)];
        quads.push_back(q);
    }
    // The wide one straight onto the pixels, whole and from a part that starts and
    // ends inside its opaque middle, so that copied runs begin and end mid-run.
    for (const Rect& src : {Rect(0, 0, 200, 90), Rect(60.f, 20.f, 70.f, 50.f)}) {
        DrawQuad q;
        q.image = &art[5];
        q.imageVersion = 6;
        q.src = src;
        q.dest = Rect(0, 0, src.size.width, src.size.height);
        q.toTarget = placed(H, Affine::translation(-30, 10));
        quads.push_back(q);
    }
    std::vector<DrawQuad> unversioned = quads;
    for (DrawQuad& q : unversioned) q.imageVersion = 0;
    const Image want = drawn(*fw::makeSoftwareRenderer(1, 0), unversioned, W, H);
    EXPECT_NE(want.pixels, makeBackground(W, H).pixels);
    for (int threads : {1, 4}) {
        auto renderer = fw::makeSoftwareRenderer(threads, 0);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(drawn(*renderer, quads, W, H).pixels == want.pixels) << threads << " threads, frame " << frame;
    }
    // Each quad alone too, so that no difference hides under a later quad.
    auto renderer = fw::makeSoftwareRenderer(1, 0);
    auto plain = fw::makeSoftwareRenderer(1, 0);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        drawn(*renderer, {quads[i]}, W, H);
        ASSERT_TRUE(drawn(*renderer, {quads[i]}, W, H).pixels == drawn(*plain, {unversioned[i]}, W, H).pixels) << "quad " << i;
    }
}

// Large opaque quads hide what earlier quads drew under them, which is then
// left out; beside them, under their soft rims and through a translucent
// stripe down their middle everything must come out to the bit, whatever path
// the hiding and the hidden quads take (texels onto pixels, stretched from a
// copy or filtered anew, mirrored, tinted, solid).
TEST(SoftwareRenderer, WhatOpaqueQuadsHideIsLeftOutExactly) {
    Image big = makeArt(320, 260, 0, 0, 320, 260);
    for (int y = 0; y < big.height; ++y)
        for (int x = 150; x < 170; ++x)
            for (int c = 0; c < 4; ++c) big.row(y)[x * 4 + c] /= 2;  // still premultiplied
    const Image art = makeArt(90, 70, 20, 12, 40, 36), tex = makeTexture(23, 17);
    const int W = 420, H = 330;
    const auto T = [](float x, float y) { return Affine::translation(x, y); };
    const auto S = [](float sx, float sy) { return Affine::scaling(sx, sy); };
    auto at = [&](const Image& img, std::uint64_t version, Affine node) { return wholePicture(img, version, placed(H, node)); };
    auto solid = [&](float x, float y, float w, float h, Color4B c) {
        DrawQuad q;
        q.dest = Rect(0, 0, w, h);
        q.toTarget = placed(H, T(x, y));
        q.color = c;
        return q;
    };
    // Something of every kind under each of the hiding quads.
    auto under = [&](float dx, float dy) {
        std::vector<DrawQuad> v = {at(art, 2, T(40 + dx, 30 + dy)), at(art, 2, T(200.5f + dx, 120.25f + dy) * S(1.7f, 1.3f)),
                                   at(tex, 1, T(100 + dx, 200 + dy) * rotation(20) * S(4, 4)),
                                   solid(90 + dx, 60 + dy, 150, 40, {200, 40, 40, 160})};
        v[1].flipX = true;
        v.push_back(v[0]);
        v.back().blend = fw::kBlendAdditive;
        v.push_back(v[1]);
        v.back().blend = fw::kBlendErase;
        v.back().color.a = 120;
        return v;
    };
    // Each hiding quad in a list of its own, so that no mistake hides under a later one.
    std::vector<DrawQuad> hiding = {at(big, 3, T(50, 40)),  // straight onto the pixels
                                    at(big, 3, T(70.3f, 30.6f) * S(1.1f, 1.15f)), at(big, 3, T(10, 20) * S(1.2f, 1.05f)),
                                    solid(60, 50, 270, 250, {10, 200, 30, 255}), at(big, 3, T(30, 35))};
    hiding[1].flipX = true;
    hiding[2].color = {90, 255, 160, 255};  // tinted: still opaque
    hiding[4].color.a = 254;                // not quite opaque: hides nothing
    for (std::size_t k = 0; k < hiding.size(); ++k) {
        std::vector<DrawQuad> quads = {at(tex, 1, S(W / 23.f, H / 17.f))};
        for (const auto& v : {under(0, 0), under(20, 10), std::vector{hiding[k]}, under(-10, 30)})
            quads.insert(quads.end(), v.begin(), v.end());
        std::vector<DrawQuad> unversioned = quads;
        for (DrawQuad& q : unversioned) q.imageVersion = 0;
        const Image want = drawn(*fw::makeSoftwareRenderer(1, 0), unversioned, W, H);
        for (int threads : {1, 4})
            for (std::size_t budget : {std::size_t{0}, fw::kDefaultPreparedBudget}) {
                auto renderer = fw::makeSoftwareRenderer(threads, budget);
                for (int frame = 0; frame < 4; ++frame)
                    ASSERT_TRUE(drawn(*renderer, quads, W, H).pixels == want.pixels)
                        << "hiding quad " << k << ", " << threads << " threads, budget " << budget << ", frame " << frame;
                if (budget) expectMatchesReference({"opaque quad over others", W, H, quads}, 3, renderer.get());
            }
    }
}

// A picture that changes under a new version is looked into anew; one list
// naming it under two versions draws each from its own texels.
TEST(SoftwareRenderer, RunsFollowThePicturesVersion) {
    Image pic = makeArt(50, 40, 10, 8, 30, 24);
    const Image before = pic;
    DrawQuad q;
    q.image = &pic;
    q.imageVersion = 3;
    q.src = Rect(0, 0, 50, 40);
    q.dest = q.src;
    q.toTarget = placed(60, Affine::translation(4, 6));
    DrawQuad turned = q;
    turned.toTarget = placed(60, Affine::translation(40, 30) * rotation(33));
    auto renderer = fw::makeSoftwareRenderer(1, 0);
    for (int frame = 0; frame < 2; ++frame) drawn(*renderer, {q, turned}, 70, 60);
    // Content where the old picture was clear, and clear where it was not.
    pic = makeArt(50, 40, 0, 0, 50, 40);
    for (int x = 20; x < 30; ++x) setPx(pic, x, 20, {0, 0, 0, 0});
    q.imageVersion = turned.imageVersion = 4;
    auto plain = [&](std::vector<DrawQuad> list) {
        for (DrawQuad& d : list) d.imageVersion = 0;
        return drawn(*fw::makeSoftwareRenderer(1, 0), list, 70, 60).pixels;
    };
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(drawn(*renderer, {q, turned}, 70, 60).pixels == plain({q, turned})) << "frame " << frame;
    // The older version's texels in a picture of their own, drawn beside the new.
    DrawQuad older = turned;
    older.image = &before;
    older.imageVersion = 3;
    older.toTarget = placed(60, Affine::translation(10, 40) * rotation(-20));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(drawn(*renderer, {q, older, turned}, 70, 60).pixels == plain({q, older, turned})) << frame;
}

// A frame drawn over a colour is that colour, then the quads, to the bit:
// whether the clear happens in the bands or is left out under a first quad
// that hides it. Each case starts from a target full of other pixels, so a
// clear left out wrongly shows.
TEST(SoftwareRenderer, ClearedFrameIsTheColourThenTheQuads) {
    const int W = 61, H = 47;
    Image opaque = makeArt(30, 20, 0, 0, 30, 20);
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    Image holed = opaque;
    setPx(holed, 29, 19, {0, 0, 0, 0});
    Image faint = opaque;
    setPx(faint, 0, 0, {10, 10, 10, 254});
    const Image sprite = makeTexture(9, 7);
    auto cover = [&](const Image& img, std::uint64_t version, float slackX = 0) {
        DrawQuad q;
        q.image = &img;
        q.imageVersion = version;
        q.src = Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
        q.dest = q.src;
        q.toTarget = placed(H, Affine::scaling((W - slackX) / img.width, static_cast<float>(H) / img.height));
        return q;
    };
    auto with = [](DrawQuad q, auto tweak) {
        tweak(q);
        return q;
    };
    DrawQuad solid;
    solid.dest = Rect(0, 0, W, H);
    solid.toTarget = placed(H, Affine());
    solid.color = {20, 200, 60, 255};
    DrawQuad small;
    small.image = &sprite;
    small.src = Rect(0, 0, 9, 7);
    small.dest = small.src;
    small.toTarget = placed(H, Affine::translation(20, 10) * rotation(20) * Affine::scaling(2, 2));
    small.color = {255, 255, 255, 170};
    struct Case {
        const char* name;
        std::vector<DrawQuad> quads;
        int ox = 0, oy = 0;
    };
    const std::vector<Case> cases = {
        {"nothing to draw", {}},
        {"only quads that draw nothing", {with(small, [](DrawQuad& q) { q.color.a = 0; })}},
        {"opaque picture over the whole frame", {cover(opaque, 1), small}},
        {"the same with a tint", {with(cover(opaque, 1), [](DrawQuad& q) { q.color = {90, 255, 30, 255}; }), small}},
        {"a pixel short of the right edge", {cover(opaque, 1, 1.2f), small}},
        {"one clear texel", {cover(holed, 2), small}},
        {"one texel not quite opaque", {cover(faint, 3), small}},
        {"opacity 254", {with(cover(opaque, 1), [](DrawQuad& q) { q.color.a = 254; }), small}},
        {"additive blend", {with(cover(opaque, 1), [](DrawQuad& q) { q.blend = fw::kBlendAdditive; }), small}},
        {"turned a hair", {with(cover(opaque, 1), [](DrawQuad& q) { q.toTarget = q.toTarget * rotation(0.3f); }), small}},
        {"clipped", {with(cover(opaque, 1), [](DrawQuad& q) { q.clipped = true; q.clip = {0, 0, W, H - 3}; }), small}},
        {"no version", {cover(opaque, 0), small}},
        {"opaque solid", {solid, small}},
        {"translucent solid", {with(solid, [](DrawQuad& q) { q.color.a = 200; }), small}},
        {"a second quad over the whole frame", {small, cover(opaque, 1)}},
        // A design space inside a larger frame: the quads' pixels are `origin` short of the frame's.
        {"moved by an origin, not covering", {cover(opaque, 1), small}, 7, 5},
        {"moved by an origin, covering",
         {with(cover(opaque, 1), [](DrawQuad& q) { q.toTarget = Affine::translation(-7, -5) * q.toTarget; }), small}, 7, 5},
    };
    const Color4B colour{30, 60, 90, 200};
    for (int threads : {1, 4}) {
        auto renderer = fw::makeSoftwareRenderer(threads);
        auto plain = fw::makeSoftwareRenderer(1, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            Image want = makeBackground(W, H);
            plain->clear(want, colour);
            plain->drawAt(c.quads, want, c.ox, c.oy);
            for (int frame = 0; frame < 3; ++frame) {
                Image got = makeBackground(W, H);
                renderer->drawCleared(c.quads, got, colour, c.ox, c.oy);
                ASSERT_TRUE(got.pixels == want.pixels) << "frame " << frame;
            }
        }
    }
}

// Long spans, their inside runs ending anywhere near where the fixed-point
// steps are anchored anew: every set samples what the portable one does.
TEST(SpanKernels, RunsEndingAcrossAnAnchorSampleAsThePortableKernels) {
    namespace d = fw::detail;
    const Image tex = makeTexture(300, 40);
    const d::TexView view{tex.pixels.data(), 300, 0, 299, 0, 39};
    const std::string best = d::simd::kernelSet();
    const std::vector<std::string> sets = d::simd::kernelSets();
    for (int n = 2 * d::kAffineBlock - 24; n < 2 * d::kAffineBlock + 24; ++n) {
        auto sampled = [&](const std::string& set) {
            EXPECT_TRUE(d::simd::useKernelSet(set));
            std::vector<d::Px> out(static_cast<std::size_t>(n));
            d::sampleAffineSpan(view, 3.3, 5.7, 0.5171319, 0.0131713, n, out.data());
            return out;
        };
        const std::vector<d::Px> portable = sampled(sets.front());
        for (std::size_t s = 1; s < sets.size(); ++s) EXPECT_TRUE(sampled(sets[s]) == portable) << sets[s] << ", " << n << " pixels";
    }
    d::simd::useKernelSet(best);
}

// Any part of a span sampled on its own is those pixels of the whole span, on every kernel set.
TEST(SpanKernels, PartOfASpanSamplesAsTheWholeSpan) {
    namespace d = fw::detail;
    fw::Random rnd(99);
    auto below = [&](unsigned n) { return static_cast<int>(rnd.next() % n); };
    const Image tex = makeTexture(37, 29);
    const std::string best = d::simd::kernelSet();
    for (const std::string& set : d::simd::kernelSets()) {
        ASSERT_TRUE(d::simd::useKernelSet(set));
        for (int trial = 0; trial < 400; ++trial) {
            const d::TexView view{tex.pixels.data(), 37, below(4), 33 + below(4), below(3), 26 + below(3)};
            const int n = 1 + (trial % 5 == 0 ? 300 + below(400) : below(90));
            const double fx = -4 + 45 * rnd.unit(), fy = -4 + 36 * rnd.unit();
            const double dx = (rnd.unit() - 0.5) * 2.5, dy = (rnd.unit() - 0.5) * (trial % 3 ? 0.4 : 2);
            std::vector<d::Px> whole(static_cast<std::size_t>(n)), part(static_cast<std::size_t>(n), 0xDEADBEEF);
            d::sampleAffineSpan(view, fx, fy, dx, dy, n, whole.data());
            const int first = below(static_cast<unsigned>(n)), end = first + below(static_cast<unsigned>(n - first + 1));
            d::sampleAffineRange(view, fx, fy, dx, dy, n, first, end, part.data());
            for (int i = first; i < end; ++i)
                ASSERT_EQ(part[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)])
                    << set << ", trial " << trial << ": pixel " << i << " of [" << first << ", " << end << ") of " << n;
        }
    }
    d::simd::useKernelSet(best);
}

}  // namespace
