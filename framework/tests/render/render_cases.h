// The renderer's reference cases, shared by every backend's tests: a table of
// quads with one feature each, and random quads that mix them all. Pictures
// live as long as the program, so the cases can be kept and drawn again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fw/random.h"
#include "fw/render_backend.h"

namespace render_cases {

using fw::Affine;
using fw::BlendFactor;
using fw::BlendFunc;
using fw::Color4B;
using fw::DrawQuad;
using fw::Image;
using fw::Rect;

// Writes the colour as given, without premultiplying, so callers pass values already scaled by
// alpha. The point must lie inside the picture, as nothing here checks it.
inline void setPx(Image& img, int x, int y, Color4B c) {
    std::uint8_t* p = img.row(y) + x * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

// Reads back what setPx stores, in the same byte order, and likewise leaves the range check to the
// caller.
inline Color4B getPx(const Image& img, int x, int y) {
    const std::uint8_t* p = img.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A small texture with every kind of texel: opaque, translucent, fully clear,
// colour changing in both directions.
inline Image makeTexture(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Texels on every fourth diagonal are fully clear. The rest take one of five alphas
            // from 255 down to 95: at (1, 0) the term is 3 % 5 = 3, giving 255 - 120 = 135.
            const int a = (x + y) % 4 == 3 ? 0 : 255 - 40 * ((x * 3 + y) % 5);
            // Premultiplies and rounds down, so a channel cannot exceed its alpha: 100 at alpha
            // 135 becomes 52. The inputs must stay within 0 to 255 for that to hold.
            auto pm = [a](int v) { return static_cast<std::uint8_t>(v * a / 255); };
            // Red climbs from 30 to 230 across and green falls from 220 to 30 down the picture, so
            // a flip or a wrong axis changes the result. The max keeps a picture one texel wide or
            // tall from dividing by zero.
            setPx(img, x, y, {pm(30 + 200 * x / std::max(1, w - 1)), pm(220 - 190 * y / std::max(1, h - 1)),
                              pm((x * 53 + y * 97) % 256), static_cast<std::uint8_t>(a)});
        }
    return img;
}

// A background with some alpha variety so every blend has something to work on.
inline Image makeBackground(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every third row is opaque. Elsewhere alpha runs from 120 to at most 120 + 135 = 255,
            // so it fits a byte and the background is nowhere fully clear; column 20 gets 120 +
            // 140 % 136 = 124.
            const int a = y % 3 == 0 ? 255 : 120 + (x * 7) % 136;
            auto pm = [a](int v) { return static_cast<std::uint8_t>(v * a / 255); };
            setPx(img, x, y, {pm((x * 19) % 256), pm((y * 23) % 256), pm(((x + y) * 11) % 256),
                              static_cast<std::uint8_t>(a)});
        }
    return img;
}

inline Affine rotation(float deg) {
    // The angle is in degrees. With no translation in the matrix, the turn is about the local
    // origin, so a case moves the quad afterwards to bring it into view.
    const float r = fw::degToRad(deg), c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// Design-style placement: local points (y up) to pixels (y down) of a target h pixels tall.
inline Affine placed(float h, Affine node) { return Affine{1, 0, 0, -1, 0, h} * node; }

// The whole picture, one texel a point, placed by `toTarget`.
inline DrawQuad wholePicture(const Image& img, std::uint64_t version, Affine toTarget) {
    DrawQuad q;
    // Only the address is kept, so the picture must outlive the quad and stay in place.
    q.image = &img;
    q.imageVersion = version;
    q.src = Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
    q.dest = q.src;
    q.toTarget = toTarget;
    return q;
}

// One picture to draw: a target size in pixels and the quads to put on it in order, later ones
// blending over earlier ones. The quads point to their textures without owning them, and their
// transforms already contain the flip for this height.
struct Case {
    std::string name;
    int width, height;
    std::vector<DrawQuad> quads;
};

// One feature of the renderer a case.
inline const std::vector<Case>& referenceTable() {
    // Static because the quads below keep pointers to these pictures and are handed out for the
    // rest of the program. They must be built before the table that points to them.
    static const Image tex = makeTexture(7, 5);
    static const Image wide = makeTexture(40, 3);
    static const Image column = makeTexture(1, 6);
    // Must equal the height of the cases that use the quad helper, since placed flips y around it.
    // A case with another height has to build its quad by hand, as the wide targets do.
    const float H = 20;
    // Starts from the whole 7 x 5 texture drawn at one point a texel, then applies the tweaks from
    // left to right, so a tweak can replace the image, the rectangles, the colour or the blend.
    // With T(3, 4) the quad's corners land at x 3 and 10 and, after the flip, y 11 and 16.
    auto quad = [&](Affine node, auto... tweaks) {
        DrawQuad q;
        q.image = &tex;
        q.src = Rect(0, 0, 7, 5);
        q.dest = Rect(0, 0, 7, 5);
        q.toTarget = placed(H, node);
        (tweaks(q), ...);
        return q;
    };
    // Returns a tweak for quad that changes the blend alone. The function is captured by value
    // because the tweak runs after blendOf has returned.
    auto blendOf = [](BlendFunc f) { return [f](DrawQuad& q) { q.blend = f; }; };
    auto colour = [](Color4B c) { return [c](DrawQuad& q) { q.color = c; }; };
    // In a product the rightmost factor acts first, so T * rotation * S scales, then turns, then
    // moves. For T(20, 2) * S(-2, 3.1) the corner (7, 5) goes to (-14, 15.5) and then to (6,
    // 17.5), which puts the mirrored quad between x 6 and 20.
    const auto T = [](float x, float y) { return Affine::translation(x, y); };
    const auto S = [](float sx, float sy) { return Affine::scaling(sx, sy); };

    // Built once, on the first call. Most cases change one thing about the same small quad, so a
    // mismatch points at the feature in the name. The clipped cases pair a straight quad with a
    // turned one at the same edge, and the quads fully outside must leave the target as it was.
    // When adding a case, give placed the target's own height and use only static pictures.
    static const std::vector<Case> cases = {
        {"integer translation", 24, 20, {quad(T(3, 4))}},
        {"fractional translation", 24, 20, {quad(T(3.3f, 4.6f))}},
        {"scale up", 24, 20, {quad(T(1, 1) * S(2.5f, 2.7f))}},
        {"scale down", 24, 20, {quad(T(2.2f, 3) * S(0.6f, 0.45f))}},
        {"uneven scale and mirror through the transform", 24, 20, {quad(T(20, 2) * S(-2.f, 3.1f))}},
        {"rotation 30", 24, 20, {quad(T(9, 3) * rotation(30) * S(1.8f, 1.8f))}},
        {"rotation 90", 24, 20, {quad(T(12, 4) * rotation(90) * S(2, 2))}},
        {"rotation 180", 24, 20, {quad(T(18, 16) * rotation(180) * S(2, 2))}},
        {"rotation -73 small", 24, 20, {quad(T(10, 10) * rotation(-73) * S(0.7f, 0.9f))}},
        {"shear", 24, 20, {quad(T(2, 3) * Affine{1.5f, 0.4f, 0.8f, 1.7f, 0, 0})}},
        {"flipX", 24, 20, {quad(T(3, 2) * S(2, 2), [](DrawQuad& q) { q.flipX = true; })}},
        {"flipY", 24, 20, {quad(T(3, 2) * S(2, 2), [](DrawQuad& q) { q.flipY = true; })}},
        {"both flips rotated", 24, 20,
         {quad(T(8, 2) * rotation(20) * S(2, 2), [](DrawQuad& q) { q.flipX = q.flipY = true; })}},
        {"sub-rectangle", 24, 20,
         {quad(T(4, 4) * S(3, 3), [](DrawQuad& q) { q.src = Rect(2, 1, 3, 2); q.dest = Rect(0, 0, 3, 2); })}},
        {"fractional sub-rectangle, rotated", 24, 20,
         {quad(T(6, 3) * rotation(15) * S(4, 4),
               [](DrawQuad& q) { q.src = Rect(1.5f, 0.5f, 3.25f, 2.5f); q.dest = Rect(0, 0, 3.25f, 2.5f); })}},
        {"source rectangle past the picture", 24, 20,
         {quad(T(2, 2) * S(2, 2), [](DrawQuad& q) { q.src = Rect(-2, -1, 10, 7); q.dest = Rect(0, 0, 10, 7); })}},
        {"single texel column stretched", 24, 20,
         {quad(T(5, 2) * S(6, 2.5f), [](DrawQuad& q) { q.image = &column; q.src = Rect(0, 0, 1, 6); q.dest = Rect(0, 0, 1, 6); })}},
        {"tint", 24, 20, {quad(T(3, 4) * S(2, 2), colour({200, 100, 50, 255}))}},
        {"opacity", 24, 20, {quad(T(3.5f, 4) * S(2, 2), colour({255, 255, 255, 128}))}},
        {"tint and opacity, rotated", 24, 20, {quad(T(8, 2) * rotation(40) * S(2, 2), colour({90, 250, 10, 77}))}},
        {"erase", 24, 20, {quad(T(3, 4) * S(2, 2), blendOf(fw::kBlendErase))}},
        {"invert", 24, 20, {quad(T(3, 4) * S(2, 2), blendOf(fw::kBlendInvert))}},
        {"invert rotated", 24, 20, {quad(T(9, 1) * rotation(33) * S(2, 2), blendOf(fw::kBlendInvert))}},
        {"additive", 24, 20, {quad(T(3, 4) * S(2, 2), blendOf(fw::kBlendAdditive), colour({255, 200, 255, 180}))}},
        {"multiply (dst colour, zero)", 24, 20,
         {quad(T(3, 4) * S(2, 2), blendOf({BlendFactor::DstColor, BlendFactor::Zero}))}},
        {"one, one", 24, 20, {quad(T(3, 4) * rotation(10) * S(2, 2), blendOf({BlendFactor::One, BlendFactor::One}))}},
        {"one, one, tinted and faded, scaled", 24, 20,
         {quad(T(2.5f, 3) * S(2.3f, 2.6f), blendOf({BlendFactor::One, BlendFactor::One}), colour({255, 120, 40, 150}))}},
        {"one, one, whole texels, stacked until it saturates", 24, 20,
         {quad(T(3, 4), blendOf({BlendFactor::One, BlendFactor::One})), quad(T(4, 4), blendOf({BlendFactor::One, BlendFactor::One})),
          quad(T(3, 5), blendOf({BlendFactor::One, BlendFactor::One}))}},
        {"one, one, solid", 24, 20,
         {[] { DrawQuad q; q.dest = Rect(0, 0, 9, 7); q.toTarget = placed(20, Affine::translation(6, 3) * rotation(28)); q.color = {40, 90, 200, 160}; q.blend = {BlendFactor::One, BlendFactor::One}; return q; }()}},
        {"screen-like pair", 24, 20,
         {quad(T(3, 4) * S(2, 2), blendOf({BlendFactor::OneMinusDstColor, BlendFactor::OneMinusSrcColor}))}},
        {"src alpha, one minus src alpha", 24, 20,
         {quad(T(3, 4) * S(2, 2), blendOf({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}))}},
        {"erase with zero, src alpha", 24, 20,
         {quad(T(3, 4) * S(2, 2), blendOf({BlendFactor::Zero, BlendFactor::SrcAlpha}))}},
        {"clipped left", 24, 20, {quad(T(-5.5f, 4) * S(2, 2)), quad(T(-3, 2) * rotation(25) * S(2, 2))}},
        {"clipped right", 24, 20, {quad(T(19.3f, 4) * S(2, 2)), quad(T(21, 2) * rotation(-25) * S(2, 2))}},
        {"clipped top", 24, 20, {quad(T(4, 15.5f) * S(2, 2)), quad(T(14, 17) * rotation(50) * S(2, 2))}},
        {"clipped bottom", 24, 20, {quad(T(4, -6.2f) * S(2, 2)), quad(T(14, -4) * rotation(-50) * S(2, 2))}},
        {"larger than the target", 24, 20, {quad(T(-30, -40) * rotation(5) * S(12, 14))}},
        {"fully outside", 24, 20,
         {quad(T(-40, 4)), quad(T(100, 4) * rotation(30)), quad(T(4, 300) * S(2, 2)), quad(T(4, -50) * rotation(-30))}},
        {"solid axis-aligned", 24, 20,
         {[] { DrawQuad q; q.dest = Rect(2.5f, 3.2f, 9.1f, 6.6f); q.toTarget = placed(20, Affine()); q.color = {250, 20, 90, 200}; return q; }()}},
        {"solid rotated opaque", 24, 20,
         {[] { DrawQuad q; q.dest = Rect(0, 0, 10, 6); q.toTarget = placed(20, Affine::translation(8, 2) * rotation(37)); q.color = {10, 200, 90, 255}; return q; }()}},
        {"solid rotated, invert", 24, 20,
         {[] { DrawQuad q; q.dest = Rect(0, 0, 9, 9); q.toTarget = placed(20, Affine::translation(11, 1) * rotation(45)); q.blend = fw::kBlendInvert; return q; }()}},
        // Spans longer than the sampling buffer, on every path.
        {"wide target, scaled", 300, 6, {[&] { DrawQuad q; q.image = &wide; q.src = Rect(0, 0, 40, 3); q.dest = Rect(0, 0, 40, 3); q.toTarget = placed(6, Affine::translation(1.5f, 0.2f) * Affine::scaling(7.1f, 1.9f)); return q; }()}},
        {"wide target, rotated", 300, 8, {[&] { DrawQuad q; q.image = &wide; q.src = Rect(0, 0, 40, 3); q.dest = Rect(0, 0, 40, 3); q.toTarget = placed(8, Affine::translation(2, 1) * rotation(0.8f) * Affine::scaling(7.2f, 2)); q.color = {255, 255, 255, 200}; return q; }()}},
        {"wide target, integer translation, tinted", 300, 4, {[&] { DrawQuad q; q.image = &wide; q.src = Rect(0, 0, 40, 3); q.dest = Rect(0, 0, 40, 3); q.toTarget = placed(4, Affine::translation(250, 0)); q.color = {255, 128, 0, 230}; return q; }()}},
        {"stacked list", 24, 20,
         {quad(T(0, 0) * S(3.5f, 4.1f)), quad(T(5, 5) * rotation(12) * S(1.5f, 1.5f), colour({255, 255, 255, 140})),
          quad(T(10, 10) * S(1.2f, 1.2f), blendOf(fw::kBlendErase)), quad(T(2, 8) * S(2, 2), blendOf(fw::kBlendInvert))}},
    };
    // A reference to the static table, so callers may keep it or pointers into it.
    return cases;
}

// Random combinations of everything the table covers one at a time: sizes,
// sub-rectangles reaching past the picture, flips, turns, tints and blends.
inline const std::vector<Case>& randomQuads() {
    // Filled completely before the first quad takes an address. Adding a picture later could move
    // the others in memory and leave the quads pointing at nothing.
    static std::vector<Image> textures;
    static const std::vector<Case> cases = [] {
        std::vector<Case> out;
        // The seed is fixed so that a failing quad can be found again by its number. Each value
        // depends on how many were drawn before it, so an added or removed draw changes the quads
        // that follow.
        fw::Random rnd(20240611);
        // Stretches a unit value over a to b: 0.25 between -180 and 180 gives -180 + 360 * 0.25 =
        // -90.
        auto uni = [&](float a, float b) { return a + (b - a) * rnd.unit(); };
        // Sides run from 1 to 9 texels, so pictures one texel wide or tall turn up too, where
        // there is no neighbour to blend with on that axis.
        for (int k = 0; k < 6; ++k) textures.push_back(makeTexture(1 + static_cast<int>(rnd.next() % 9), 1 + static_cast<int>(rnd.next() % 9)));
        const BlendFunc blends[] = {fw::kBlendNormal, fw::kBlendErase, fw::kBlendInvert, fw::kBlendAdditive,
                                    {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}, {BlendFactor::One, BlendFactor::One}};
        for (int i = 0; i < 300; ++i) {
            // Both are at least 1, so no target is empty. The smallest ones leave much of a quad
            // cut off.
            const int w = 1 + static_cast<int>(rnd.next() % 40), h = 1 + static_cast<int>(rnd.next() % 30);
            DrawQuad q;
            // About one quad in six skips this and keeps no image, which makes it a solid quad
            // like those in the table.
            if (rnd.next() % 6 != 0) {
                const Image& t = textures[rnd.next() % textures.size()];
                q.image = &t;
                // The rectangle may begin a texel before the picture and run well past its end.
                // For a width of 4 it starts between -1 and 3.5 and is 0.2 to 5 wide, so it can
                // reach 8.5 or miss the picture altogether.
                q.src = Rect(uni(-1, t.width - 0.5f), uni(-1, t.height - 0.5f), uni(0.2f, t.width + 1.f), uni(0.2f, t.height + 1.f));
            }
            // Chosen apart from src, so the texture is stretched unevenly. Sides down to 0.1 give
            // quads smaller than a pixel, and a corner away from the origin makes turns swing the
            // quad around.
            q.dest = Rect(uni(-5, 5), uni(-5, 5), uni(0.1f, 12), uni(0.1f, 12));
            // A third of the quads get an angle of exactly 0, which the random range would hardly
            // ever hit, so that unturned quads are well covered too.
            const float turn = rnd.next() % 3 == 0 ? 0.f : uni(-180, 180);
            // Uses this case's own height for the flip. The origin may lie up to 10 pixels outside
            // the target on each side, so some quads are cut off and some miss it.
            q.toTarget = placed(static_cast<float>(h), Affine::translation(uni(-10, w + 10.f), uni(-10, h + 10.f)) * rotation(turn) *
                                                           Affine::scaling(uni(0.2f, 6), uni(0.2f, 6)));
            q.flipX = rnd.next() % 2, q.flipY = rnd.next() % 2;
            // The casts keep the low eight bits of each number. Alpha is 255 in about two quads of
            // three and an arbitrary byte in the others, so both opaque and faded tints are
            // common.
            q.color = {static_cast<std::uint8_t>(rnd.next()), static_cast<std::uint8_t>(rnd.next()),
                       static_cast<std::uint8_t>(rnd.next()), static_cast<std::uint8_t>(rnd.next() % 3 ? 255 : rnd.next())};
            q.blend = blends[rnd.next() % std::size(blends)];
            // The index in the name tells which quad failed. The quad is copied into the case, but
            // its image still points into textures.
            out.push_back({"random quad " + std::to_string(i), w, h, {q}});
        }
        return out;
    }();
    return cases;
}

}  // namespace render_cases
