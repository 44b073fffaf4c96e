// The per-pixel work of the software renderer, one row span at a time:
// sampling texels into a buffer, then blending the buffer (times tint and
// opacity) into the target row. Geometry lives in software_renderer.cpp;
// nothing here knows about quads.
//
// Bilinear weights are 7-bit (0..128) and every product is rounded, so a
// sample is within about one level of the exact filter. The vector kernels
// (span_simd.h) do the same arithmetic; these functions pick them when the
// processor has them and finish each span's tail.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "fw/types.h"

namespace fw::detail {

static_assert(std::endian::native == std::endian::little,
              "pixels are handled as 32-bit words with red in the low byte");

// One premultiplied RGBA pixel as a word: red in bits 0-7, alpha in bits 24-31.
using Px = std::uint32_t;

inline Px loadPx(const std::uint8_t* p) {
    Px v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storePx(std::uint8_t* p, Px v) { std::memcpy(p, &v, 4); }
inline unsigned chan(Px v, int i) { return (v >> (8 * i)) & 0xFFu; }
inline unsigned alphaOf(Px v) { return v >> 24; }
inline Px makePx(unsigned r, unsigned g, unsigned b, unsigned a) { return r | (g << 8) | (b << 16) | (a << 24); }

// Rounded x / 255 for 0 <= x <= 255 * 255.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// x * f / 255 the way the vector lanes do it where exact rounding buys nothing
// visible: one rounded 15-bit fixed-point multiply, x <= 255 and q =
// laneFactor(f) (f = 255 as 32767), now and then a level off div255. The plain
// kernels that stand in for vector ones use it too, so every set agrees.
inline unsigned laneFactor(unsigned f) { return std::min(32767u, (f * 257 + 1) / 2); }
inline unsigned mulLane(unsigned x, unsigned q) { return (x * q + 0x4000) >> 15; }
// (255 - alpha) * 257 / 2 rounded down: what the normal blend's lanes make of
// the source's alpha in a single byte operation.
inline unsigned inverseAlphaFactor(unsigned alpha) { return ((255 - alpha) * 257) >> 1; }

// Tint and opacity folded into one factor per channel (0..255).
struct Modulate {
    unsigned r = 255, g = 255, b = 255, a = 255;
    bool identity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

Px modulatePixel(Px p, const Modulate& m);
// All four channels times k / 255.
Px fadePx(Px p, unsigned k);

// The blend pairs that get a hand-written loop; everything else goes through
// the general per-channel formula.
// Additive is source alpha / one; Plus is one / one, which particles become once
// their premultiplied texels already carry the alpha.
enum class BlendKind : std::uint8_t { Normal, Erase, Additive, Plus, Invert, Generic };

// False for factor values outside the enum (corrupt data).
bool validBlend(BlendFunc f);
BlendKind classifyBlend(BlendFunc f);
// True when a fully transparent source pixel leaves the destination as it is,
// so transparent texels and zero opacity can be skipped.
bool transparentIsNoop(BlendFunc f);

// The general formula on one pixel.
Px blendPixel(BlendFunc f, Px src, Px dst);
// One pixel partly covered: dst moves towards blend(src, dst) by coverage (0..255).
Px blendPixelCovered(BlendKind kind, BlendFunc f, Px src, Px dst, unsigned coverage);

// dst[i] = blend(src[i] * m, dst[i]) for n pixels (dst is a row of the target,
// src a texture row or a sample buffer). Every kernel set gives the same bits:
// the normal blend and the tint of the normal, additive, one-one and
// inverting blends round as the vector lanes do (mulLane), not as div255.
void blendSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m);
// The same with one (already modulated) source colour for the whole span.
void blendSolidSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, Px src, int n);

// The plain kernel of a kind but the general one (which does nothing here),
// in the vector lanes' arithmetic: for the last few pixels of a span where
// the vectors cannot go.
void blendPlainSpan(BlendKind kind, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m);

// Rows of one blend, so that a quad's rows cost one call. Row j blends n
// pixels of src + j * srcStride onto dst + j * dstStride (strides in bytes);
// with spans (three numbers a row: first pixel, end pixel, where the row's
// pixels start in src, counted in pixels) only that row's pixels [first, end),
// whose source lies one after the other in src.
struct SpanRows {
    std::uint8_t* dst = nullptr;
    std::ptrdiff_t dstStride = 0;
    const std::uint8_t* src = nullptr;
    std::ptrdiff_t srcStride = 0;
    int n = 0, rows = 0;
    const std::int32_t* spans = nullptr;
};
// Each row exactly as blendSpan would draw it.
void blendRows(BlendKind kind, BlendFunc f, const SpanRows& rows, const Modulate& m);
// The same as a list of pieces, each n pixels of src onto dst, for rows cut up.
struct BlendPiece {
    std::uint8_t* dst;
    const std::uint8_t* src;
    int n;
};
void blendPieces(BlendKind kind, BlendFunc f, const BlendPiece* pieces, std::size_t count, const Modulate& m);

// A texture as the samplers see it: texel indices are clamped to [x0, x1] x
// [y0, y1], the texels the quad's source rectangle touches.
struct TexView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;  // texels per row
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    const std::uint8_t* row(int y) const { return pixels + static_cast<std::size_t>(y) * width * 4; }
};

// A bilinear weight (0..128) and the texel before it, for a sample position
// (minus half a texel) already clamped to [lo, hi]. At hi the pair starts one
// texel early with the full weight on its second texel, so both texels of the
// pair always exist (when hi > lo).
struct Tap {
    int index;
    int weight;
};
Tap tapFor(double pos, int lo, int hi);

// One sample, any texture size; pos as for tapFor.
Px sampleBilinear(const TexView& t, double fx, double fy);

// Axis-aligned scaling in two passes. First each source row the span needs is
// filtered horizontally through a column table: the left texel of each pair
// (an index into the row) and its weight (0..128). Needs x1 > x0.
void filterRow(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int n, Px* out);
// Then rows are mixed vertically: out = h0 + (h1 - h0) * wy / 128, per channel.
void mixRows(const Px* h0, const Px* h1, int wy, int n, Px* out);

// Samples along a row of the target at texel positions (fx + i*dx, fy + i*dy),
// minus half a texel, not yet clamped. Needs x1 > x0 and y1 > y0.
void sampleAffineSpan(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out);
// Only pixels [first, end) of that span, each exactly as the whole span's; out
// is still the span's pixel 0, and a few pixels beside the range may be
// written too (out has room for all n).
void sampleAffineRange(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end,
                       Px* out);

// How every kernel set places those samples, so that all of them take the
// same texels and weights. The pixels [from, to) of the span whose pairs lie
// inside the view with room to spare step in 16.16 fixed point (a multiple
// of 4 pixels, at least 16; else from == to == 0); the others are clamped one
// by one in double precision.
void affineInsideRun(const TexView& t, double fx, double fy, double dx, double dy, int n, int& from, int& to);
// Pixels [first, first + count) clamped: each one's top-left texel as a byte
// offset into the texture and its weights (0..128) across and down.
void affineClampedTaps(const TexView& t, double fx, double fy, double dx, double dy, int first, int count,
                       std::int32_t* offset, std::int32_t* wx, std::int32_t* wy);
// Inside the run, its pixel i (counted from the run's first, pixel `from` of
// the span) sits at affineFixedStart(f, d, from + b) + (i - b) * step, b being i
// rounded down to a block of kAffineBlock: re-anchored every block, so the
// steps' rounding cannot drift, and the same whatever the vector width. The
// texel is the position's whole part, the weight its next 7 bits.
inline constexpr int kAffineBlock = 256;
std::int32_t affineFixedStart(double f, double d, int i);
std::int32_t affineFixedStep(double d);

// How much of the pixel centred at x = xc lies inside a rotated quad, 0..255:
// the product of its four edges' distances to the centre (a[k] * xc + b[k]
// pixels, positive inside) shifted by half a pixel and clamped to [0, 1].
unsigned edgeCoverage(const double* a, const double* b, double xc);
// ARM compilers fuse a multiply with the add after it wherever they may, and
// the coverage was first worked out where they did: on ARM its two
// multiply-adds stay fused, so that ARM pictures stay as they were.
#if defined(__aarch64__)
inline constexpr bool kFusedCoverage = true;
#else
inline constexpr bool kFusedCoverage = false;
#endif

// One row of a rotated or sheared quad: the span's n samples placed as
// sampleAffineRange places them, pixels [first, end) drawn, those outside
// [inner0, inner1) faded by their coverage (pixel k's centre at x0 + k + 0.5,
// x0 whole), then blended.
struct AffineRow {
    double fx = 0, fy = 0, dx = 0, dy = 0;
    int n = 0, first = 0, end = 0, inner0 = 0, inner1 = 0;
    int x0 = 0;
    const double* edgeA = nullptr;
    const double* edgeB = nullptr;
};
// Draws the row into dst (the span's pixel 0) with the normal blend or the
// eraser (kind), times m. scratch holds n pixels.
void drawAffineRow(const TexView& t, const AffineRow& row, BlendKind kind, const Modulate& m, std::uint8_t* dst,
                   Px* scratch);

}  // namespace fw::detail
