#include "span_ops.h"

#include <algorithm>
#include <cmath>

#include "span_affine.h"
#include "span_simd.h"

namespace fw::detail {

namespace {

// Picks the pairs whose alpha blendPixel composes as source over instead of by the factors.
bool isColourFactor(BlendFactor f) {
    return f == BlendFactor::DstColor || f == BlendFactor::OneMinusDstColor || f == BlendFactor::OneMinusSrcColor;
}

unsigned factorValue(BlendFactor f, Px s, Px d, int ch) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcAlpha: return alphaOf(s);
        case BlendFactor::OneMinusSrcAlpha: return 255 - alphaOf(s);
        case BlendFactor::DstColor: return chan(d, ch);
        case BlendFactor::OneMinusDstColor: return 255 - chan(d, ch);
        case BlendFactor::OneMinusSrcColor: return 255 - chan(s, ch);
    }
    // A value outside the enum ends up here and acts as Zero.
    return 0;
}

// l + (r - l) * w / 128, rounded, per channel; the same arithmetic as the SIMD lanes.
inline int lerp7(int l, int r, int w) { return l + (((r - l) * w + 64) >> 7); }

// A weight of 0..128 keeps each result between its two inputs, so no channel can spill into the
// next when the bytes are joined. From 10 to 20 at weight 64: (10 * 64 + 64) >> 7 = 5, giving 15.
inline Px lerpPx(Px l, Px r, int w) {
    Px out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<Px>(lerp7(static_cast<int>(chan(l, c)), static_cast<int>(chan(r, c)), w)) << (8 * c);
    return out;
}

inline Px scalePx(Px p, unsigned k) {
    return makePx(div255(chan(p, 0) * k), div255(chan(p, 1) * k), div255(chan(p, 2) * k), div255(chan(p, 3) * k));
}

// The clamp matters when a colour channel exceeds its alpha, which a tint can cause; an unclamped
// sum would carry into the neighbouring channel.
inline Px normalScalar(Px s, Px d) {
    const unsigned ia = 255 - alphaOf(s);
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min(255u, chan(s, c) + div255(chan(d, c) * ia)) << (8 * c);
    return out;
}

// The normal blend in the vector lanes' arithmetic, for the spans they share.
inline Px normalLanes(Px s, Px d) {
    const unsigned q = inverseAlphaFactor(alphaOf(s));
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min(255u, chan(s, c) + mulLane(chan(d, c), q)) << (8 * c);
    return out;
}

// Tint and opacity in the vector lanes' arithmetic, the factors made once a span.
struct LaneModulate {
    unsigned q[4];
    explicit LaneModulate(const Modulate& m) : q{laneFactor(m.r), laneFactor(m.g), laneFactor(m.b), laneFactor(m.a)} {}
    Px operator()(Px p) const {
        return makePx(mulLane(chan(p, 0), q[0]), mulLane(chan(p, 1), q[1]), mulLane(chan(p, 2), q[2]),
                      mulLane(chan(p, 3), q[3]));
    }
};

inline Px eraseScalar(Px s, Px d) { return scalePx(d, 255 - alphaOf(s)); }

// Alpha is scaled by itself too: a source alpha of 128 adds only 64 to the target's alpha.
inline Px additiveScalar(Px s, Px d) {
    const unsigned sa = alphaOf(s);
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min(255u, chan(d, c) + div255(chan(s, c) * sa)) << (8 * c);
    return out;
}

// Saturating per-channel sum, alpha included.
inline Px plusScalar(Px s, Px d) {
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min(255u, chan(s, c) + chan(d, c)) << (8 * c);
    return out;
}

// The lens in the same arithmetic as its vector kernel.
inline Px invertScalar(Px s, Px d) {
    const unsigned ia = 255 - alphaOf(s);
    Px out = 0;
    for (int c = 0; c < 3; ++c)
        out |= std::min(255u, div255(chan(s, c) * (255 - chan(d, c))) + div255(chan(d, c) * ia)) << (8 * c);
    return out | (alphaOf(s) + div255(alphaOf(d) * ia)) << 24;
}

// The two coverages sum to 255, so the total stays within div255's range.
inline Px lerpTowards(Px d, Px b, unsigned coverage) {
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= div255(chan(d, c) * (255 - coverage) + chan(b, c) * coverage) << (8 * c);
    return out;
}

// The plain blends, for processors without vectors, in the lanes'
// arithmetic. The eraser's lanes fade the brush's alpha exactly, as
// modulatePixel does.
template <BlendKind K>
void blendPlain(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    const bool mod = !m.identity();
    const LaneModulate lanes(m);
    for (int i = 0; i < n; ++i) {
        Px s = loadPx(src + i * 4);
        if (s == 0) continue;
        if (mod) s = K == BlendKind::Erase ? modulatePixel(s, m) : lanes(s);
        const Px d = loadPx(dst + i * 4);
        if constexpr (K == BlendKind::Normal) storePx(dst + i * 4, alphaOf(s) == 255 ? s : normalLanes(s, d));
        else if constexpr (K == BlendKind::Erase) storePx(dst + i * 4, eraseScalar(s, d));
        else if constexpr (K == BlendKind::Plus) storePx(dst + i * 4, plusScalar(s, d));
        else if constexpr (K == BlendKind::Invert) storePx(dst + i * 4, invertScalar(s, d));
        else storePx(dst + i * 4, additiveScalar(s, d));
    }
}

void filterRowScalar(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int from, int n,
                     Px* out) {
    for (int i = from; i < n; ++i) {
        // Reads the texel at index[i] and the one after it, so index[i] + 1 must still be in the
        // row.
        const std::uint8_t* p = row + static_cast<std::size_t>(index[i]) * 4;
        out[i] = lerpPx(loadPx(p), loadPx(p + 4), weights[i]);
    }
}

void mixRowsScalar(const Px* h0, const Px* h1, int wy, int from, int n, Px* out) {
    for (int i = from; i < n; ++i) out[i] = lerpPx(h0[i], h1[i], wy);
}

}  // namespace

Px modulatePixel(Px p, const Modulate& m) {
    return makePx(div255(chan(p, 0) * m.r), div255(chan(p, 1) * m.g), div255(chan(p, 2) * m.b),
                  div255(chan(p, 3) * m.a));
}

Px fadePx(Px p, unsigned k) { return k >= 255 ? p : scalePx(p, k); }

// OneMinusSrcColor serves as the upper bound, so a factor placed after it in the enum would be
// rejected.
bool validBlend(BlendFunc f) {
    return static_cast<unsigned>(f.src) <= static_cast<unsigned>(BlendFactor::OneMinusSrcColor) &&
           static_cast<unsigned>(f.dst) <= static_cast<unsigned>(BlendFactor::OneMinusSrcColor);
}

BlendKind classifyBlend(BlendFunc f) {
    if (f == kBlendNormal) return BlendKind::Normal;
    if (f == kBlendErase) return BlendKind::Erase;
    if (f == kBlendAdditive) return BlendKind::Additive;
    if (f == BlendFunc{BlendFactor::One, BlendFactor::One}) return BlendKind::Plus;
    if (f == kBlendInvert) return BlendKind::Invert;
    return BlendKind::Generic;
}

bool transparentIsNoop(BlendFunc f) {
    // With a zero source the result is dst * D, and the colour-filter alpha rule keeps dst alpha.
    return f.dst == BlendFactor::One || f.dst == BlendFactor::OneMinusSrcAlpha ||
           f.dst == BlendFactor::OneMinusSrcColor;
}

Px blendPixel(BlendFunc f, Px s, Px d) {
    Px out = 0;
    for (int c = 0; c < 3; ++c) {
        // The sum can reach twice 255 * 255, beyond div255's range, hence the true division;
        // adding 127 rounds to nearest. One/One with 200 and 100 gives 300, clamped to 255.
        const unsigned v = (chan(s, c) * factorValue(f.src, s, d, c) + chan(d, c) * factorValue(f.dst, s, d, c) + 127) / 255;
        out |= std::min(255u, v) << (8 * c);
    }
    unsigned a;
    if (isColourFactor(f.src) || isColourFactor(f.dst)) {
        // A colour filter such as the inverting lens must not punch holes in the
        // alpha of what it covers, so alpha composes as source over.
        a = alphaOf(s) + div255(alphaOf(d) * (255 - alphaOf(s)));
    } else {
        a = (alphaOf(s) * factorValue(f.src, s, d, 3) + alphaOf(d) * factorValue(f.dst, s, d, 3) + 127) / 255;
    }
    // Without the clamp an alpha of 300 would lose its top bit in the shift and become 44.
    return out | (std::min(255u, a) << 24);
}

Px blendPixelCovered(BlendKind kind, BlendFunc f, Px s, Px d, unsigned coverage) {
    // For these two, fading the source by the coverage is the same as moving
    // towards the blended colour, and cheaper.
    if (kind == BlendKind::Normal) return normalScalar(scalePx(s, coverage), d);
    if (kind == BlendKind::Erase) return eraseScalar(scalePx(s, coverage), d);
    const Px b = kind == BlendKind::Additive ? additiveScalar(s, d)
                 : kind == BlendKind::Plus   ? plusScalar(s, d)
                 : kind == BlendKind::Invert ? invertScalar(s, d)
                                             : blendPixel(f, s, d);
    return coverage >= 255 ? b : lerpTowards(d, b, coverage);
}

void blendPlainSpan(BlendKind kind, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    switch (kind) {
        case BlendKind::Normal: blendPlain<BlendKind::Normal>(dst, src, n, m); return;
        case BlendKind::Erase: blendPlain<BlendKind::Erase>(dst, src, n, m); return;
        case BlendKind::Additive: blendPlain<BlendKind::Additive>(dst, src, n, m); return;
        case BlendKind::Plus: blendPlain<BlendKind::Plus>(dst, src, n, m); return;
        case BlendKind::Invert: blendPlain<BlendKind::Invert>(dst, src, n, m); return;
        case BlendKind::Generic: return;
    }
}

void blendSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    if (n <= 0 || (!simd::portable() && simd::blendSpan(kind, dst, src, n, m))) return;
    if (kind != BlendKind::Generic) {
        blendPlainSpan(kind, dst, src, n, m);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const Px s = m.identity() ? loadPx(src + i * 4) : modulatePixel(loadPx(src + i * 4), m);
        storePx(dst + i * 4, blendPixel(f, s, loadPx(dst + i * 4)));
    }
}

void blendRows(BlendKind kind, BlendFunc f, const SpanRows& r, const Modulate& m) {
    if (r.rows <= 0 || (!simd::portable() && simd::blendRows(kind, r, m))) return;
    for (int j = 0; j < r.rows; ++j) {
        std::uint8_t* dst = r.dst + j * r.dstStride;
        if (!r.spans) {
            blendSpan(kind, f, dst, r.src + j * r.srcStride, r.n, m);
            continue;
        }
        const std::int32_t* at = r.spans + 3 * static_cast<std::ptrdiff_t>(j);
        blendSpan(kind, f, dst + static_cast<std::ptrdiff_t>(at[0]) * 4, r.src + static_cast<std::ptrdiff_t>(at[2]) * 4,
                  at[1] - at[0], m);
    }
}

void blendPieces(BlendKind kind, BlendFunc f, const BlendPiece* pieces, std::size_t count, const Modulate& m) {
    if (count == 0 || (!simd::portable() && simd::blendPieces(kind, pieces, count, m))) return;
    for (std::size_t i = 0; i < count; ++i) blendSpan(kind, f, pieces[i].dst, pieces[i].src, pieces[i].n, m);
}

void blendSolidSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, Px src, int n) {
    // An opaque source replaces the target, so dst need not be read.
    if (kind == BlendKind::Normal && alphaOf(src) == 255) {
        for (int i = 0; i < n; ++i) storePx(dst + i * 4, src);
        return;
    }
    // The colour is repeated in a small stack buffer so blendSpan can be reused: n = 150 becomes
    // runs of 64, 64 and 22. The source is already modulated, hence the identity Modulate.
    constexpr int kRun = 64;
    Px run[kRun];
    std::fill(run, run + kRun, src);
    for (int i = 0; i < n; i += kRun)
        blendSpan(kind, f, dst + i * 4, reinterpret_cast<const std::uint8_t*>(run), std::min(kRun, n - i), Modulate{});
}

namespace {
inline Tap tapAt(double pos, int lo, int hi) {
    const int v = static_cast<int>(pos * 128 + 0.5);  // pos >= lo >= 0, so truncation rounds
    int index = v >> 7;
    if (index > hi - 1) index = std::max(lo, hi - 1);
    return {index, std::min(128, v - index * 128)};
}
}  // namespace

Tap tapFor(double pos, int lo, int hi) { return tapAt(pos, lo, hi); }

Px sampleBilinear(const TexView& t, double fx, double fy) {
    fx = std::clamp(fx, static_cast<double>(t.x0), static_cast<double>(t.x1));
    fy = std::clamp(fy, static_cast<double>(t.y0), static_cast<double>(t.y1));
    const Tap tx = tapFor(fx, t.x0, t.x1), ty = tapFor(fy, t.y0, t.y1);
    // In a view one texel wide or high the neighbour would lie outside it, so the same texel is
    // read twice.
    const int ix1 = std::min(tx.index + 1, t.x1), iy1 = std::min(ty.index + 1, t.y1);
    const std::uint8_t* r0 = t.row(ty.index);
    const std::uint8_t* r1 = t.row(iy1);
    // Mixes down first, then across, as the affine vector kernel does. Each step rounds, so
    // swapping them could change a result by a level.
    const Px l = lerpPx(loadPx(r0 + tx.index * 4), loadPx(r1 + tx.index * 4), ty.weight);
    const Px r = lerpPx(loadPx(r0 + ix1 * 4), loadPx(r1 + ix1 * 4), ty.weight);
    return lerpPx(l, r, tx.weight);
}

void filterRow(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int n, Px* out) {
    const int i = simd::portable() ? 0 : simd::filterRow(row, index, weights, n, out);
    filterRowScalar(row, index, weights, i, n, out);
}

// A wy of 0 yields h0 exactly and 128 yields h1 exactly.
void mixRows(const Px* h0, const Px* h1, int wy, int n, Px* out) {
    const int i = simd::portable() ? 0 : simd::mixRows(h0, h1, wy, n, out);
    mixRowsScalar(h0, h1, wy, i, n, out);
}

namespace {

// Pixels i of [0, n) whose rounded sample position f + i * d + 1/256 lies in
// [lo, hi), with room to spare for the rounding of the fixed-point steps
// (under 0.001 texel per block) and one pixel off each end.
void insideRange(double f, double d, int lo, int hi, int n, int& from, int& to) {
    constexpr double kSlack = 1.0 / 512;
    f += 1.0 / 256;
    const double l = lo + kSlack, h = hi - kSlack;
    double a = -1e18, b = 1e18;  // real i with l <= f + i d < h
    if (d > 0) a = (l - f) / d, b = (h - f) / d;
    else if (d < 0) a = (h - f) / d, b = (l - f) / d;
    else if (!(f >= l && f < h)) a = 1, b = 0;
    from = std::max(from, static_cast<int>(std::clamp(std::ceil(a) + 1, -1.0, n + 1.0)));
    to = std::min(to, static_cast<int>(std::clamp(std::floor(b) - 1, -1.0, n + 1.0)) + 1);
}

// One pixel from its top-left texel's byte offset and its weights, down first, then across.
Px bilinearAt(const TexView& t, std::int32_t offset, int wx, int wy) {
    const std::uint8_t* p0 = t.pixels + offset;
    const std::uint8_t* p1 = p0 + static_cast<std::size_t>(t.width) * 4;
    return lerpPx(lerpPx(loadPx(p0), loadPx(p1), wy), lerpPx(loadPx(p0 + 4), loadPx(p1 + 4), wy), wx);
}

}  // namespace

void affineInsideRun(const TexView& t, double fx, double fy, double dx, double dy, int n, int& from, int& to) {
    // 16.16 fixed point holds positions under 32768 texels and a block's
    // steps under 64 texels each; beyond that the clamped path takes it all.
    if (!(std::fabs(dx) < 64 && std::fabs(dy) < 64) || t.x1 >= 32767 || t.y1 >= 32767) {
        from = to = 0;
        return;
    }
    from = 0, to = n;
    insideRange(fx, dx, t.x0, t.x1, n, from, to);
    insideRange(fy, dy, t.y0, t.y1, n, from, to);
    to = from + std::max(0, (to - from) & ~3);
    if (to - from < 16) from = to = 0;
}

void affineClampedTaps(const TexView& t, double fx, double fy, double dx, double dy, int first, int count,
                       std::int32_t* offset, std::int32_t* wx, std::int32_t* wy) {
    const double x0 = t.x0, x1 = t.x1, y0 = t.y0, y1 = t.y1;
    for (int j = 0; j < count; ++j) {
        const int k = first + j;
        const Tap tx = tapAt(std::clamp(fx + k * dx, x0, x1), t.x0, t.x1);
        const Tap ty = tapAt(std::clamp(fy + k * dy, y0, y1), t.y0, t.y1);
        offset[j] = (ty.index * t.width + tx.index) * 4;
        wx[j] = tx.weight, wy[j] = ty.weight;
    }
}

std::int32_t affineFixedStart(double f, double d, int i) {
    // The extra 1/256 texel makes truncating to 1/128 round to the nearest.
    return static_cast<std::int32_t>((f + i * d + 1.0 / 256) * 65536 + 0.5);
}
std::int32_t affineFixedStep(double d) { return static_cast<std::int32_t>(std::lround(d * 65536)); }

void sampleAffineSpan(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
    sampleAffineRange(t, fx, fy, dx, dy, n, 0, n, out);
}

void sampleAffineRange(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end,
                       Px* out) {
    first = std::max(first, 0), end = std::min(end, n);
    if (!simd::portable()) {
        simd::sampleAffine(t, fx, fy, dx, dy, n, first, end, out);
        return;
    }
    int from, to;
    affineInsideRun(t, fx, fy, dx, dy, n, from, to);
    auto clamped = [&](int a, int b) {
        for (int k = a; k < b; ++k) {
            std::int32_t offset, wx, wy;
            affineClampedTaps(t, fx, fy, dx, dy, k, 1, &offset, &wx, &wy);
            out[k] = bilinearAt(t, offset, wx, wy);
        }
    };
    clamped(first, std::min(end, from));
    const std::int32_t sx = affineFixedStep(dx), sy = affineFixedStep(dy);
    const int runEnd = std::min(end, to) - from;
    for (int i = std::max(first, from) - from; i < runEnd;) {
        const int b = i - i % kAffineBlock, blockEnd = std::min(runEnd, b + kAffineBlock);
        std::int32_t px = affineFixedStart(fx, dx, from + b) + (i - b) * sx;
        std::int32_t py = affineFixedStart(fy, dy, from + b) + (i - b) * sy;
        for (; i < blockEnd; ++i, px += sx, py += sy)
            out[from + i] = bilinearAt(t, ((py >> 16) * t.width + (px >> 16)) * 4, (px >> 9) & 0x7F, (py >> 9) & 0x7F);
    }
    clamped(std::max(first, to), end);
}

unsigned edgeCoverage(const double* a, const double* b, double xc) {
    double cov = 1;
    for (int k = 0; k < 4; ++k) {
        const double d = kFusedCoverage ? std::fma(a[k], xc, 0.5) + b[k] : 0.5 + a[k] * xc + b[k];
        cov *= std::clamp(d, 0.0, 1.0);
    }
    return static_cast<unsigned>(kFusedCoverage ? std::fma(cov, 255.0, 0.5) : cov * 255 + 0.5);
}

void drawAffineRow(const TexView& t, const AffineRow& row, BlendKind kind, const Modulate& m, std::uint8_t* dst,
                   Px* scratch) {
    const int first = std::max(row.first, 0), end = std::min(row.end, row.n);
    if (end <= first) return;
    if (!simd::portable()) {
        simd::drawAffineRow(t, row, kind, m, dst, scratch);
        return;
    }
    sampleAffineRange(t, row.fx, row.fy, row.dx, row.dy, row.n, first, end, scratch);
    auto fade = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            scratch[k] = fadePx(scratch[k], edgeCoverage(row.edgeA, row.edgeB, row.x0 + k + 0.5));
    };
    fade(first, std::min(row.inner0, end));
    fade(std::max(row.inner1, first), end);
    blendSpan(kind, kind == BlendKind::Erase ? kBlendErase : kBlendNormal, dst + first * 4,
              reinterpret_cast<const std::uint8_t*>(scratch + first), end - first, m);
}

}  // namespace fw::detail
