/*
 * Builds the fixed frames that the compared renderers draw, and converts pixels between our byte
 * order and ARGB words. The pictures are generated by formula on first use and kept; makeFrame
 * lays them out as quads that only point at them. Layout is done in design points from fixed
 * seeds, and the target size enters only through the view matrix. texelToPixel and the two ARGB
 * functions let another library draw those quads and hand its picture back.
 */
#include "draw_lists.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "fw/random.h"

namespace bench {

namespace {

constexpr float kDesignW = 768, kDesignH = 1024;

// The seed shifts red and blue only, and sums past 255 wrap: with seed 3 at x = 600 of 768, red is
// 199 + 120 = 319, stored as 63.
fw::Image makeOpaque(int w, int h, unsigned seed) {
    fw::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>((x * 255 / w + seed * 40) & 255);
            p[1] = static_cast<std::uint8_t>((y * 255 / h) ^ (x & 31));
            p[2] = static_cast<std::uint8_t>(((x + y) / 3 + seed * 90) & 255);
            p[3] = 255;
        }
    return img;
}

// A rounded blob: opaque middle, soft translucent rim, clear corners, like game art.
fw::Image makeBlob(int w, int h, unsigned seed) {
    fw::Image img(w, h);
    const float cx = w * 0.5f, cy = h * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            // r is 1 on the ellipse touching the picture's edges. Coverage stays 1 up to r = 5/6,
            // then falls linearly to 0 at r = 1; at r = 11/12 it is about a half.
            const float cover = std::clamp((1.0f - r) * 6.0f, 0.0f, 1.0f);
            const auto a = static_cast<unsigned>(cover * 255 + 0.5f);
            std::uint8_t* p = img.row(y) + x * 4;
            const unsigned r8 = (seed * 70 + x) & 255, g8 = (seed * 30 + y) & 255, b8 = (seed * 110 + x + y) & 255;
            // Colour is stored premultiplied, so no channel exceeds alpha: 200 at alpha 128
            // becomes 100.
            p[0] = static_cast<std::uint8_t>(r8 * a / 255);
            p[1] = static_cast<std::uint8_t>(g8 * a / 255);
            p[2] = static_cast<std::uint8_t>(b8 * a / 255);
            p[3] = static_cast<std::uint8_t>(a);
        }
    return img;
}

struct Textures {
    fw::Image background = makeOpaque(768, 1024, 0);
    fw::Image poster = makeOpaque(768, 1024, 3);
    fw::Image large[5] = {makeBlob(480, 655, 1), makeBlob(480, 655, 2), makeBlob(480, 655, 3), makeBlob(480, 655, 4),
                          makeBlob(480, 655, 5)};
    fw::Image small[4] = {makeBlob(100, 100, 6), makeBlob(100, 100, 7), makeBlob(100, 100, 8), makeBlob(100, 100, 9)};
    fw::Image spark = makeBlob(64, 64, 10);
};

// Must stay in place once built: quads keep raw pointers into it, and sprite uses the addresses as
// versions.
const Textures& textures() {
    static const auto t = std::make_unique<Textures>();
    return *t;
}

// A sprite as the scene graph hands it over: whole picture, node transform
// (position, rotation in degrees, scale) about the picture's centre.
fw::DrawQuad sprite(const fw::Image& img, const fw::Affine& view, float x, float y, float rotation, float scale,
                    std::uint8_t opacity) {
    fw::DrawQuad q;
    q.image = &img;
    // These pictures never change, so their address serves as their version.
    q.imageVersion = reinterpret_cast<std::uintptr_t>(&img);
    q.src = fw::Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
    q.dest = q.src;
    // Negated because degrees count clockwise on screen while design space has y up.
    const float r = -fw::degToRad(rotation), c = std::cos(r), s = std::sin(r);
    const fw::Affine node = fw::Affine::translation(x, y) * fw::Affine{c, s, -s, c, 0, 0} *
                            fw::Affine::scaling(scale, scale) *
                            fw::Affine::translation(-img.width * 0.5f, -img.height * 0.5f);
    q.toTarget = view * node;
    q.color = {255, 255, 255, opacity};
    return q;
}

}  // namespace

const char* listName(List list) {
    switch (list) {
        case List::Standard: return "a";
        case List::WithRotated: return "b";
        case List::RotatedOnly: return "rotated";
        case List::Particles: return "particles";
        case List::ParticlesPlus: return "particles+";
    }
    return "?";
}

Frame makeFrame(List list, int width, int height) {
    const Textures& t = textures();
    Frame f;
    f.width = width, f.height = height;
    // Flips y as well as scaling: design y = 1024 lands on row 0. At 1080 x 2340 the factors are
    // about 1.41 and 2.29, so even unturned sprites are stretched, and unevenly.
    const fw::Affine view{width / kDesignW, 0, 0, -height / kDesignH, 0, static_cast<float>(height)};
    if (list == List::Particles || list == List::ParticlesPlus) {
        // Both particle lists start from the same seed, so they differ in blend alone.
        fw::Random rnd(7);
        for (int i = 0; i < 160; ++i) {
            // Centres keep at least 100 points from the edges; the largest spark, 1.29 * 64 = 83
            // points wide, reaches about 58 when turned, so none is cut off.
            const float x = 100 + static_cast<float>(rnd.next() % 568), y = 100 + static_cast<float>(rnd.next() % 824);
            const float size = 0.3f + (rnd.next() % 100) / 100.f;
            fw::DrawQuad q = sprite(t.spark, view, x, y, static_cast<float>(rnd.next() % 360), size,
                                    static_cast<std::uint8_t>(120 + rnd.next() % 136));
            q.color.r = static_cast<std::uint8_t>(155 + rnd.next() % 101);
            q.color.g = static_cast<std::uint8_t>(rnd.next() % 256);
            if (list == List::ParticlesPlus) q.blend = {fw::BlendFactor::One, fw::BlendFactor::One};
            f.quads.push_back(q);
        }
        return f;
    }
    if (list == List::RotatedOnly) {
        f.quads.push_back(sprite(t.poster, view, 384, 512, 10, 1, 255));
        return f;
    }
    f.quads.push_back(sprite(t.background, view, 384, 512, 0, 1, 255));
    // The half points make up for the odd height of 655: 347.5 - 327.5 = 20, a whole row at 768 x
    // 1024.
    const float largeAt[5][2] = {{260, 347.5f}, {508, 607.5f}, {340, 657.5f}, {490, 367.5f}, {390, 507.5f}};
    for (int i = 0; i < 5; ++i) f.quads.push_back(sprite(t.large[i], view, largeAt[i][0], largeAt[i][1], 0, 1, 200));
    fw::Random rnd(42);
    for (int i = 0; i < 60; ++i) {
        // Whole design points, so that at 768 x 1024 the plain ones map texel to pixel.
        const float x = 50 + static_cast<float>(rnd.next() % 668), y = 50 + static_cast<float>(rnd.next() % 924);
        // The picture goes by i % 4 and the kind (plain, scaled, turned) by i % 3, so each of the
        // twelve pairs comes up five times.
        const fw::Image& img = t.small[i % 4];
        if (i % 3 == 0) f.quads.push_back(sprite(img, view, x, y, 0, 1, 255));
        else if (i % 3 == 1) f.quads.push_back(sprite(img, view, x, y, 0, 0.6f + (rnd.next() % 90) / 100.f, 255));
        else f.quads.push_back(sprite(img, view, x, y, 10.f + static_cast<float>(rnd.next() % 340), 1, 255));
    }
    // Appended last, so that the quads before it match the Standard list; the summary's "b - a"
    // rests on that.
    if (list == List::WithRotated) f.quads.push_back(sprite(t.poster, view, 384, 512, 10, 1, 255));
    return f;
}

// The flip here and the one in the view cancel out, so a plain sprite at 768 x 1024 gets a = d =
// 1. Divides by the source size, which must not be zero.
fw::Affine texelToPixel(const fw::DrawQuad& q) {
    // No flips in these lists: texel (u, v) lands at local (u, h - v).
    const float kx = q.dest.size.width / q.src.size.width, ky = q.dest.size.height / q.src.size.height;
    const fw::Affine local{kx, 0, 0, -ky, q.dest.minX() - kx * q.src.minX(), q.dest.maxY() + ky * q.src.minY()};
    return q.toTarget * local;
}

// Channels only change place and stay premultiplied: bytes 10 20 30 40 (hex) become 40102030.
std::vector<std::uint32_t> toArgb(const fw::Image& img) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(img.width) * img.height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = img.pixels.data() + i * 4;
        out[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return out;
}

// The inverse of toArgb; `words` must hold width * height words with no padding between rows.
fw::Image fromArgb(const std::uint32_t* words, int width, int height) {
    fw::Image img(width, height);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        const std::uint32_t v = words[i];
        std::uint8_t* p = img.pixels.data() + i * 4;
        p[0] = static_cast<std::uint8_t>(v >> 16), p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v), p[3] = static_cast<std::uint8_t>(v >> 24);
    }
    return img;
}

}  // namespace bench
