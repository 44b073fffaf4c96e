#include "span_ops.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#define FW_RENDER_SSE2 1
#else
#define FW_RENDER_SSE2 0
#endif

// SSSE3 is not part of the x86-64 baseline, so its kernels are compiled for it
// one function at a time and only called after the processor says it has it.
#if FW_RENDER_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define FW_RENDER_SSSE3 1
#define FW_SSSE3 __attribute__((target("ssse3")))
#else
#define FW_RENDER_SSSE3 0
#endif

namespace fw::detail {

namespace {

SimdLevel detectSimd() {
#if FW_RENDER_SSSE3
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
#endif
    return FW_RENDER_SSE2 ? SimdLevel::Sse2 : SimdLevel::Scalar;
}

const SimdLevel gBest = detectSimd();
std::atomic<int> gLevel{static_cast<int>(gBest)};

inline SimdLevel level() { return static_cast<SimdLevel>(gLevel.load(std::memory_order_relaxed)); }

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
    return 0;
}

// l + (r - l) * w / 128, rounded, per channel; the same arithmetic as the SIMD lanes.
inline int lerp7(int l, int r, int w) { return l + (((r - l) * w + 64) >> 7); }

inline Px lerpPx(Px l, Px r, int w) {
    Px out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<Px>(lerp7(static_cast<int>(chan(l, c)), static_cast<int>(chan(r, c)), w)) << (8 * c);
    return out;
}

inline Px scalePx(Px p, unsigned k) {
    return makePx(div255(chan(p, 0) * k), div255(chan(p, 1) * k), div255(chan(p, 2) * k), div255(chan(p, 3) * k));
}

inline Px normalScalar(Px s, Px d) {
    const unsigned ia = 255 - alphaOf(s);
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min(255u, chan(s, c) + div255(chan(d, c) * ia)) << (8 * c);
    return out;
}

inline Px eraseScalar(Px s, Px d) { return scalePx(d, 255 - alphaOf(s)); }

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

inline Px lerpTowards(Px d, Px b, unsigned coverage) {
    Px out = 0;
    for (int c = 0; c < 4; ++c) out |= div255(chan(d, c) * (255 - coverage) + chan(b, c) * coverage) << (8 * c);
    return out;
}

// Scalar kernels: the loop tails of the SIMD versions and the whole job without SIMD.
template <BlendKind K>
void blendTail(std::uint8_t* dst, const std::uint8_t* src, int from, int n, const Modulate& m) {
    const bool mod = !m.identity();
    for (int i = from; i < n; ++i) {
        Px s = loadPx(src + i * 4);
        if (s == 0) continue;
        if (mod) s = modulatePixel(s, m);
        const Px d = loadPx(dst + i * 4);
        if constexpr (K == BlendKind::Normal) storePx(dst + i * 4, alphaOf(s) == 255 ? s : normalScalar(s, d));
        else if constexpr (K == BlendKind::Erase) storePx(dst + i * 4, eraseScalar(s, d));
        else if constexpr (K == BlendKind::Plus) storePx(dst + i * 4, plusScalar(s, d));
        else storePx(dst + i * 4, additiveScalar(s, d));
    }
}

void filterRowScalar(const std::uint8_t* row, const std::int32_t* offsets, const std::int16_t* weights, int from,
                     int n, std::int16_t* out) {
    for (int i = from; i < n; ++i) {
        const std::uint8_t* p = row + offsets[i];
        const int w = weights[i * 4];
        for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<std::int16_t>(lerp7(p[c], p[4 + c], w));
    }
}

void mixRowsScalar(const std::int16_t* h0, const std::int16_t* h1, int wy, int from, int n, Px* out) {
    for (int i = from; i < n; ++i) {
        Px p = 0;
        for (int c = 0; c < 4; ++c)
            p |= static_cast<Px>(std::clamp(lerp7(h0[i * 4 + c], h1[i * 4 + c], wy), 0, 255)) << (8 * c);
        out[i] = p;
    }
}

#if FW_RENDER_SSE2
inline __m128i load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline __m128i loadu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void storeu(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 16-bit lanes holding x <= 255*255: rounded x / 255.
inline __m128i div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
}

// Two unpacked pixels -> each one's alpha in all four of its lanes.
inline __m128i alphaLanes(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

// a + (b - a) * w / 128 in signed 16-bit lanes, rounded like lerp7.
inline __m128i lerp7x8(__m128i a, __m128i b, __m128i w) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), w), _mm_set1_epi16(64));
    return _mm_add_epi16(a, _mm_srai_epi16(t, 7));
}

inline bool allZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

inline bool allOpaque(__m128i v) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, amask), amask)) == 0xFFFF;
}

inline __m128i channelVector(unsigned r, unsigned g, unsigned b, unsigned a) {
    return _mm_set_epi16(static_cast<short>(a), static_cast<short>(b), static_cast<short>(g), static_cast<short>(r),
                         static_cast<short>(a), static_cast<short>(b), static_cast<short>(g), static_cast<short>(r));
}

int blendNormalSse2(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    if (m.identity()) {
        for (; i + 4 <= n; i += 4) {
            const __m128i s = loadu(src + i * 4);
            // Opaque texels are copied; clear ones leave the target alone.
            if (allOpaque(s)) {
                storeu(dst + i * 4, s);
                continue;
            }
            if (allZero(s)) continue;
            const __m128i d = loadu(dst + i * 4);
            const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, alphaLanes(slo))));
            const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, alphaLanes(shi))));
            storeu(dst + i * 4, _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
        }
    } else {
        const __m128i mv = channelVector(m.r, m.g, m.b, m.a);
        for (; i + 4 <= n; i += 4) {
            const __m128i s = loadu(src + i * 4);
            if (allZero(s)) continue;
            const __m128i slo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mv));
            const __m128i shi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mv));
            const __m128i d = loadu(dst + i * 4);
            const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, alphaLanes(slo))));
            const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, alphaLanes(shi))));
            storeu(dst + i * 4, _mm_packus_epi16(_mm_add_epi16(lo, slo), _mm_add_epi16(hi, shi)));
        }
    }
    return i;
}

int blendEraseSse2(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i ma = _mm_set1_epi16(static_cast<short>(m.a));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = loadu(src + i * 4);
        if (allZero(s)) continue;
        // Only the (faded) alpha of the brush matters to an eraser.
        const __m128i alo = div255x8(_mm_mullo_epi16(alphaLanes(_mm_unpacklo_epi8(s, zero)), ma));
        const __m128i ahi = div255x8(_mm_mullo_epi16(alphaLanes(_mm_unpackhi_epi8(s, zero)), ma));
        const __m128i d = loadu(dst + i * 4);
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, alo)));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, ahi)));
        storeu(dst + i * 4, _mm_packus_epi16(lo, hi));
    }
    return i;
}

int blendAdditiveSse2(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i mv = channelVector(m.r, m.g, m.b, m.a);
    const bool mod = !m.identity();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = loadu(src + i * 4);
        if (allZero(s)) continue;
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        if (mod) {
            slo = div255x8(_mm_mullo_epi16(slo, mv));
            shi = div255x8(_mm_mullo_epi16(shi, mv));
        }
        const __m128i lo = div255x8(_mm_mullo_epi16(slo, alphaLanes(slo)));
        const __m128i hi = div255x8(_mm_mullo_epi16(shi, alphaLanes(shi)));
        storeu(dst + i * 4, _mm_adds_epu8(_mm_packus_epi16(lo, hi), loadu(dst + i * 4)));
    }
    return i;
}

int blendPlusSse2(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    if (m.identity()) {
        for (; i + 4 <= n; i += 4) storeu(dst + i * 4, _mm_adds_epu8(loadu(src + i * 4), loadu(dst + i * 4)));
        return i;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i mv = channelVector(m.r, m.g, m.b, m.a);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = loadu(src + i * 4);
        if (allZero(s)) continue;
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mv));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mv));
        storeu(dst + i * 4, _mm_adds_epu8(_mm_packus_epi16(lo, hi), loadu(dst + i * 4)));
    }
    return i;
}

// The X-ray lens: colour s * (1 - d), alpha as source over.
int blendInvertSse2(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i mv = channelVector(m.r, m.g, m.b, m.a);
    const __m128i alphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const bool mod = !m.identity();
    auto half = [&](__m128i s, __m128i d) {
        if (mod) s = div255x8(_mm_mullo_epi16(s, mv));
        const __m128i colour = div255x8(_mm_mullo_epi16(s, _mm_sub_epi16(c255, d)));
        const __m128i over = _mm_add_epi16(s, div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(c255, alphaLanes(s)))));
        return _mm_or_si128(_mm_andnot_si128(alphaMask, colour), _mm_and_si128(alphaMask, over));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = loadu(src + i * 4), d = loadu(dst + i * 4);
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        storeu(dst + i * 4, _mm_packus_epi16(lo, hi));
    }
    return i;
}

int filterRowSse2(const std::uint8_t* row, const std::int32_t* offsets, const std::int16_t* weights, int n,
                  std::int16_t* out) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_unpacklo_epi8(load64(row + offsets[i]), zero);      // left, right of column i
        const __m128i b = _mm_unpacklo_epi8(load64(row + offsets[i + 1]), zero);  // and of column i + 1
        storeu(out + i * 4, lerp7x8(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), loadu(weights + i * 4)));
    }
    return i;
}

int mixRowsSse2(const std::int16_t* h0, const std::int16_t* h1, int wy, int n, Px* out) {
    int i = 0;
    if (wy == 0) {
        for (; i + 4 <= n; i += 4) storeu(out + i, _mm_packus_epi16(loadu(h0 + i * 4), loadu(h0 + i * 4 + 8)));
        return i;
    }
    const __m128i w = _mm_set1_epi16(static_cast<short>(wy));
    for (; i + 4 <= n; i += 4) {
        const __m128i lo = lerp7x8(loadu(h0 + i * 4), loadu(h1 + i * 4), w);
        const __m128i hi = lerp7x8(loadu(h0 + i * 4 + 8), loadu(h1 + i * 4 + 8), w);
        storeu(out + i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

// Texel positions of four neighbouring pixels: byte offsets of each pixel's
// top-left texel and its two 7-bit weights.
struct Quad4 {
    __m128i offsets, wx, wy;
};

struct AffineSetup {
    __m128 sx, sy, bx, by, minX, maxX, minY, maxY;
    __m128i lastX, lastY, rowStep;
    AffineSetup(const TexView& t, double fx, double fy, double dx, double dy) {
        // Positions in 1/128 texel; the +0.5 that rounds to the nearest 1/128 is
        // folded into the start and the bounds.
        sx = _mm_set1_ps(static_cast<float>(dx * 128));
        sy = _mm_set1_ps(static_cast<float>(dy * 128));
        bx = _mm_set1_ps(static_cast<float>(fx * 128 + 0.5));
        by = _mm_set1_ps(static_cast<float>(fy * 128 + 0.5));
        minX = _mm_set1_ps(t.x0 * 128.f + 0.5f), maxX = _mm_set1_ps(t.x1 * 128.f + 0.5f);
        minY = _mm_set1_ps(t.y0 * 128.f + 0.5f), maxY = _mm_set1_ps(t.y1 * 128.f + 0.5f);
        lastX = _mm_set1_epi32(t.x1 - 1), lastY = _mm_set1_epi32(t.y1 - 1);
        rowStep = _mm_set1_epi32((t.width << 16) | 1);  // index = x + y * width, by madd
    }
    Quad4 at(__m128 k) const {
        const __m128 px = _mm_min_ps(_mm_max_ps(_mm_add_ps(bx, _mm_mul_ps(k, sx)), minX), maxX);
        const __m128 py = _mm_min_ps(_mm_max_ps(_mm_add_ps(by, _mm_mul_ps(k, sy)), minY), maxY);
        const __m128i vx = _mm_cvttps_epi32(px), vy = _mm_cvttps_epi32(py);
        // Pairs start left of the last texel, with the weight reaching 128 there.
        __m128i ix = _mm_srai_epi32(vx, 7), iy = _mm_srai_epi32(vy, 7);
        ix = _mm_add_epi32(ix, _mm_cmpgt_epi32(ix, lastX));
        iy = _mm_add_epi32(iy, _mm_cmpgt_epi32(iy, lastY));
        const __m128i index = _mm_madd_epi16(_mm_or_si128(ix, _mm_slli_epi32(iy, 16)), rowStep);
        return {_mm_slli_epi32(index, 2), _mm_sub_epi32(vx, _mm_slli_epi32(ix, 7)), _mm_sub_epi32(vy, _mm_slli_epi32(iy, 7))};
    }
};

void storeResult(Px* out, int i, int n, __m128i result) {
    if (i + 4 <= n) {
        storeu(out + i, result);
        return;
    }
    alignas(16) Px tail[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(tail), result);
    std::copy(tail, tail + (n - i), out + i);
}

void sampleAffineSse2(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
    const AffineSetup setup(t, fx, fy, dx, dy);
    const __m128i zero = _mm_setzero_si128();
    const std::uint8_t* base = t.pixels;
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    alignas(16) std::int32_t off[4];
    __m128 k = _mm_set_ps(3, 2, 1, 0);
    for (int i = 0; i < n; i += 4, k = _mm_add_ps(k, _mm_set1_ps(4))) {
        const Quad4 q = setup.at(k);
        _mm_store_si128(reinterpret_cast<__m128i*>(off), q.offsets);
        // Each weight doubled into both halves of a 32-bit lane, so one shuffle spreads it.
        const __m128i wx = _mm_or_si128(q.wx, _mm_slli_epi32(q.wx, 16));
        const __m128i wy = _mm_or_si128(q.wy, _mm_slli_epi32(q.wy, 16));
        auto column = [&](int j, __m128i wyv) {
            const std::uint8_t* p = base + off[j];
            return lerp7x8(_mm_unpacklo_epi8(load64(p), zero), _mm_unpacklo_epi8(load64(p + stride), zero), wyv);
        };
        const __m128i v0 = column(0, _mm_shuffle_epi32(wy, 0x00)), v1 = column(1, _mm_shuffle_epi32(wy, 0x55));
        const __m128i v2 = column(2, _mm_shuffle_epi32(wy, 0xAA)), v3 = column(3, _mm_shuffle_epi32(wy, 0xFF));
        const __m128i o01 = lerp7x8(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1), _mm_shuffle_epi32(wx, 0x50));
        const __m128i o23 = lerp7x8(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3), _mm_shuffle_epi32(wx, 0xFA));
        storeResult(out, i, n, _mm_packus_epi16(o01, o23));
    }
}
#endif  // FW_RENDER_SSE2

#if FW_RENDER_SSSE3
// With pmulhrsw a rounded a + (b - a) * w / 128 is one multiply: the weight goes
// in as w << 8, and 128 (which does not fit) as 32767, which rounds the same.
FW_SSSE3 inline __m128i lerpRs(__m128i a, __m128i b, __m128i w8) {
    return _mm_add_epi16(a, _mm_mulhrs_epi16(_mm_sub_epi16(b, a), w8));
}

FW_SSSE3 inline __m128i weightRs(__m128i w) {
    return _mm_add_epi16(_mm_slli_epi16(w, 8), _mm_cmpeq_epi16(w, _mm_set1_epi16(128)));
}

// Rounded x * f / 255 for 16-bit lanes x <= 255, with fh = f * 257 / 2.
FW_SSSE3 inline __m128i mulDiv255Rs(__m128i x, __m128i fh) { return _mm_mulhrs_epi16(x, fh); }

// dst = s + dst * (1 - s.alpha) for four premultiplied pixels.
FW_SSSE3 inline void overSsse3(__m128i s, std::uint8_t* d8) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(-1);
    // Each pixel's alpha byte into both bytes of its four 16-bit lanes: a * 257.
    const __m128i alphaLo = _mm_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m128i alphaHi = _mm_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15);
    const __m128i d = loadu(d8);
    // (255 - a) * 257 / 2 as the factor: d * (255 - a) / 255 in one multiply.
    const __m128i flo = _mm_srli_epi16(_mm_xor_si128(_mm_shuffle_epi8(s, alphaLo), ones), 1);
    const __m128i fhi = _mm_srli_epi16(_mm_xor_si128(_mm_shuffle_epi8(s, alphaHi), ones), 1);
    const __m128i lo = mulDiv255Rs(_mm_unpacklo_epi8(d, zero), flo);
    const __m128i hi = mulDiv255Rs(_mm_unpackhi_epi8(d, zero), fhi);
    storeu(d8, _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
}

FW_SSSE3 int blendNormalSsse3(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    if (m.identity()) {
        for (; i + 4 <= n; i += 4) {
            const __m128i s = loadu(src + i * 4);
            if (allOpaque(s)) {
                storeu(dst + i * 4, s);
                continue;
            }
            if (allZero(s)) continue;
            overSsse3(s, dst + i * 4);
        }
    } else {
        // f * 257 / 2, with 255 (which would need 32768) as 32767: the same for x <= 255.
        auto half = [](unsigned f) { return std::min(32767u, (f * 257 + 1) / 2); };
        const __m128i mv = channelVector(half(m.r), half(m.g), half(m.b), half(m.a));
        for (; i + 4 <= n; i += 4) {
            const __m128i s = loadu(src + i * 4);
            if (allZero(s)) continue;
            const __m128i lo = mulDiv255Rs(_mm_unpacklo_epi8(s, zero), mv);
            const __m128i hi = mulDiv255Rs(_mm_unpackhi_epi8(s, zero), mv);
            overSsse3(_mm_packus_epi16(lo, hi), dst + i * 4);
        }
    }
    return i;
}

FW_SSSE3 int filterRowSsse3(const std::uint8_t* row, const std::int32_t* offsets, const std::int16_t* weights, int n,
                            std::int16_t* out) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_unpacklo_epi8(load64(row + offsets[i]), zero);
        const __m128i b = _mm_unpacklo_epi8(load64(row + offsets[i + 1]), zero);
        storeu(out + i * 4, lerpRs(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), weightRs(loadu(weights + i * 4))));
    }
    return i;
}

FW_SSSE3 int mixRowsSsse3(const std::int16_t* h0, const std::int16_t* h1, int wy, int n, Px* out) {
    if (wy == 0) return mixRowsSse2(h0, h1, wy, n, out);
    int i = 0;
    const __m128i w = weightRs(_mm_set1_epi16(static_cast<short>(wy)));
    for (; i + 4 <= n; i += 4) {
        const __m128i lo = lerpRs(loadu(h0 + i * 4), loadu(h1 + i * 4), w);
        const __m128i hi = lerpRs(loadu(h0 + i * 4 + 8), loadu(h1 + i * 4 + 8), w);
        storeu(out + i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

// A texel pair and the pair below it, mixed vertically.
FW_SSSE3 inline __m128i columnRs(const std::uint8_t* p, std::size_t stride, __m128i w8) {
    const __m128i zero = _mm_setzero_si128();
    return lerpRs(_mm_unpacklo_epi8(load64(p), zero), _mm_unpacklo_epi8(load64(p + stride), zero), w8);
}

// Spreads the packed weights (wx0..3, wy0..3, as w << 8) to the lanes each
// step needs, mixes the four texel pairs vertically and then horizontally.
FW_SSSE3 inline __m128i bilinear4Rs(const std::uint8_t* base, std::size_t stride, const std::int32_t* off, __m128i w) {
    const __m128i wy0 = _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9);
    const __m128i wy1 = _mm_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m128i wy2 = _mm_setr_epi8(12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m128i wy3 = _mm_setr_epi8(14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m128i wx01 = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
    const __m128i wx23 = _mm_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
    const __m128i v0 = columnRs(base + off[0], stride, _mm_shuffle_epi8(w, wy0));
    const __m128i v1 = columnRs(base + off[1], stride, _mm_shuffle_epi8(w, wy1));
    const __m128i v2 = columnRs(base + off[2], stride, _mm_shuffle_epi8(w, wy2));
    const __m128i v3 = columnRs(base + off[3], stride, _mm_shuffle_epi8(w, wy3));
    const __m128i o01 = lerpRs(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1), _mm_shuffle_epi8(w, wx01));
    const __m128i o23 = lerpRs(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3), _mm_shuffle_epi8(w, wx23));
    return _mm_packus_epi16(o01, o23);
}

FW_SSSE3 void sampleClampedSsse3(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
    const AffineSetup setup(t, fx, fy, dx, dy);
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    alignas(16) std::int32_t off[4];
    __m128 k = _mm_set_ps(3, 2, 1, 0);
    for (int i = 0; i < n; i += 4, k = _mm_add_ps(k, _mm_set1_ps(4))) {
        const Quad4 q = setup.at(k);
        _mm_store_si128(reinterpret_cast<__m128i*>(off), q.offsets);
        // Weights as w << 8, saturating 128 << 8 to 32767.
        const __m128i w = _mm_packs_epi32(_mm_slli_epi32(q.wx, 8), _mm_slli_epi32(q.wy, 8));
        storeResult(out, i, n, bilinear4Rs(t.pixels, stride, off, w));
    }
}

// Samples whose pairs all lie inside the texture: no clamping, and positions
// step in 16.16 fixed point (re-anchored every block so the steps' rounding
// cannot drift). n is a multiple of 4.
FW_SSSE3 void sampleInsideSsse3(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    const __m128i rowStep = _mm_set1_epi32((t.width << 16) | 1);
    const __m128i weightBits = _mm_set1_epi32(0x7F00);
    constexpr int kBlock = 256;
    // The extra 1/256 texel makes the truncation below round to the nearest 1/128.
    fx += 1.0 / 256, fy += 1.0 / 256;
    alignas(16) std::int32_t off[4];
    for (int b = 0; b < n; b += kBlock) {
        auto fixed = [](double v) { return static_cast<int>(v * 65536 + 0.5); };
        const double x = fx + b * dx, y = fy + b * dy;
        __m128i px = _mm_setr_epi32(fixed(x), fixed(x + dx), fixed(x + 2 * dx), fixed(x + 3 * dx));
        __m128i py = _mm_setr_epi32(fixed(y), fixed(y + dy), fixed(y + 2 * dy), fixed(y + 3 * dy));
        const __m128i sx = _mm_set1_epi32(static_cast<int>(std::lround(4 * dx * 65536)));
        const __m128i sy = _mm_set1_epi32(static_cast<int>(std::lround(4 * dy * 65536)));
        const int end = std::min(n, b + kBlock);
        for (int i = b; i < end; i += 4, px = _mm_add_epi32(px, sx), py = _mm_add_epi32(py, sy)) {
            const __m128i ix = _mm_srai_epi32(px, 16), iy = _mm_srai_epi32(py, 16);
            const __m128i index = _mm_madd_epi16(_mm_or_si128(ix, _mm_slli_epi32(iy, 16)), rowStep);
            _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_slli_epi32(index, 2));
            // The 7 bits below the texel index, already shifted up by 8 for pmulhrsw.
            const __m128i w = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(px, 1), weightBits),
                                              _mm_and_si128(_mm_srli_epi32(py, 1), weightBits));
            storeu(out + i, bilinear4Rs(t.pixels, stride, off, w));
        }
    }
}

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

FW_SSSE3 void sampleAffineSsse3(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
    int from = 0, to = n;
    insideRange(fx, dx, t.x0, t.x1, n, from, to);
    insideRange(fy, dy, t.y0, t.y1, n, from, to);
    to = from + std::max(0, (to - from) & ~3);
    if (to - from < 16) {
        sampleClampedSsse3(t, fx, fy, dx, dy, n, out);
        return;
    }
    sampleClampedSsse3(t, fx, fy, dx, dy, from, out);
    sampleInsideSsse3(t, fx + from * dx, fy + from * dy, dx, dy, to - from, out + from);
    sampleClampedSsse3(t, fx + to * dx, fy + to * dy, dx, dy, n - to, out + to);
}
#endif  // FW_RENDER_SSSE3

void blendNormal(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
#if FW_RENDER_SSSE3
    if (level() >= SimdLevel::Ssse3) i = blendNormalSsse3(dst, src, n, m);
    else
#endif
#if FW_RENDER_SSE2
        if (level() >= SimdLevel::Sse2) i = blendNormalSse2(dst, src, n, m);
#endif
    blendTail<BlendKind::Normal>(dst, src, i, n, m);
}

void blendErase(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
#if FW_RENDER_SSE2
    if (level() >= SimdLevel::Sse2) i = blendEraseSse2(dst, src, n, m);
#endif
    blendTail<BlendKind::Erase>(dst, src, i, n, m);
}

void blendAdditive(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
#if FW_RENDER_SSE2
    if (level() >= SimdLevel::Sse2) i = blendAdditiveSse2(dst, src, n, m);
#endif
    blendTail<BlendKind::Additive>(dst, src, i, n, m);
}

void blendPlus(std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    int i = 0;
#if FW_RENDER_SSE2
    if (level() >= SimdLevel::Sse2) i = blendPlusSse2(dst, src, n, m);
#endif
    blendTail<BlendKind::Plus>(dst, src, i, n, m);
}

}  // namespace

SimdLevel bestSimdLevel() { return gBest; }
SimdLevel simdLevel() { return level(); }
void setSimdLevel(SimdLevel l) { gLevel.store(static_cast<int>(std::min(l, gBest)), std::memory_order_relaxed); }

Px modulatePixel(Px p, const Modulate& m) {
    return makePx(div255(chan(p, 0) * m.r), div255(chan(p, 1) * m.g), div255(chan(p, 2) * m.b),
                  div255(chan(p, 3) * m.a));
}

Px fadePx(Px p, unsigned k) {
    if (k >= 255) return p;
#if FW_RENDER_SSE2
    const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
    const __m128i r = div255x8(_mm_mullo_epi16(v, _mm_set1_epi16(static_cast<short>(k))));
    return static_cast<Px>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
#else
    return scalePx(p, k);
#endif
}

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
    return out | (std::min(255u, a) << 24);
}

Px blendPixelCovered(BlendKind kind, BlendFunc f, Px s, Px d, unsigned coverage) {
    // For these two, fading the source by the coverage is the same as moving
    // towards the blended colour, and cheaper.
    if (kind == BlendKind::Normal) return normalScalar(scalePx(s, coverage), d);
    if (kind == BlendKind::Erase) return eraseScalar(scalePx(s, coverage), d);
    const Px b = kind == BlendKind::Additive ? additiveScalar(s, d)
                 : kind == BlendKind::Plus   ? plusScalar(s, d)
                                             : blendPixel(f, s, d);
    return coverage >= 255 ? b : lerpTowards(d, b, coverage);
}

void blendSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    switch (kind) {
        case BlendKind::Normal: blendNormal(dst, src, n, m); return;
        case BlendKind::Erase: blendErase(dst, src, n, m); return;
        case BlendKind::Additive: blendAdditive(dst, src, n, m); return;
        case BlendKind::Plus: blendPlus(dst, src, n, m); return;
        case BlendKind::Invert:
        case BlendKind::Generic: {
            const bool mod = !m.identity();
            int i = 0;
#if FW_RENDER_SSE2
            if (kind == BlendKind::Invert && level() >= SimdLevel::Sse2) i = blendInvertSse2(dst, src, n, m);
#endif
            for (; i < n; ++i) {
                Px s = loadPx(src + i * 4);
                if (mod) s = modulatePixel(s, m);
                storePx(dst + i * 4, blendPixel(f, s, loadPx(dst + i * 4)));
            }
            return;
        }
    }
}

void blendSolidSpan(BlendKind kind, BlendFunc f, std::uint8_t* dst, Px src, int n) {
    if (kind == BlendKind::Normal && alphaOf(src) == 255) {
        for (int i = 0; i < n; ++i) storePx(dst + i * 4, src);
        return;
    }
    constexpr int kRun = 64;
    Px run[kRun];
    std::fill(run, run + kRun, src);
    for (int i = 0; i < n; i += kRun)
        blendSpan(kind, f, dst + i * 4, reinterpret_cast<const std::uint8_t*>(run), std::min(kRun, n - i), Modulate{});
}

Tap tapFor(double pos, int lo, int hi) {
    const int v = static_cast<int>(pos * 128 + 0.5);  // pos >= lo >= 0, so truncation rounds
    int index = v >> 7;
    if (index > hi - 1) index = std::max(lo, hi - 1);
    return {index, std::min(128, v - index * 128)};
}

Px sampleBilinear(const TexView& t, double fx, double fy) {
    fx = std::clamp(fx, static_cast<double>(t.x0), static_cast<double>(t.x1));
    fy = std::clamp(fy, static_cast<double>(t.y0), static_cast<double>(t.y1));
    const Tap tx = tapFor(fx, t.x0, t.x1), ty = tapFor(fy, t.y0, t.y1);
    const int ix1 = std::min(tx.index + 1, t.x1), iy1 = std::min(ty.index + 1, t.y1);
    const std::uint8_t* r0 = t.row(ty.index);
    const std::uint8_t* r1 = t.row(iy1);
    const Px l = lerpPx(loadPx(r0 + tx.index * 4), loadPx(r1 + tx.index * 4), ty.weight);
    const Px r = lerpPx(loadPx(r0 + ix1 * 4), loadPx(r1 + ix1 * 4), ty.weight);
    return lerpPx(l, r, tx.weight);
}

void filterRow(const std::uint8_t* row, const std::int32_t* offsets, const std::int16_t* weights, int n,
               std::int16_t* out) {
    int i = 0;
#if FW_RENDER_SSSE3
    if (level() >= SimdLevel::Ssse3) i = filterRowSsse3(row, offsets, weights, n, out);
    else
#endif
#if FW_RENDER_SSE2
        if (level() >= SimdLevel::Sse2) i = filterRowSse2(row, offsets, weights, n, out);
#endif
    filterRowScalar(row, offsets, weights, i, n, out);
}

void mixRows(const std::int16_t* h0, const std::int16_t* h1, int wy, int n, Px* out) {
    int i = 0;
#if FW_RENDER_SSSE3
    if (level() >= SimdLevel::Ssse3) i = mixRowsSsse3(h0, h1, wy, n, out);
    else
#endif
#if FW_RENDER_SSE2
        if (level() >= SimdLevel::Sse2) i = mixRowsSse2(h0, h1, wy, n, out);
#endif
    mixRowsScalar(h0, h1, wy, i, n, out);
}

void sampleAffineSpan(const TexView& t, double fx, double fy, double dx, double dy, int n, Px* out) {
#if FW_RENDER_SSSE3
    if (level() >= SimdLevel::Ssse3) return sampleAffineSsse3(t, fx, fy, dx, dy, n, out);
#endif
#if FW_RENDER_SSE2
    if (level() >= SimdLevel::Sse2) return sampleAffineSse2(t, fx, fy, dx, dy, n, out);
#endif
    for (int i = 0; i < n; ++i) out[i] = sampleBilinear(t, fx + i * dx, fy + i * dy);
}

}  // namespace fw::detail
