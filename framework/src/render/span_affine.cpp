// Rotated and sheared rows over Highway; see span_affine.h. Compiled once per
// instruction set, as span_simd.cpp is, and for the same sets.
//
// A vector of N pixels is worked on as two halves of N/2 64-bit lanes, one
// pixel each: a lane holds the pixel's texel pair (left and right texel) of
// one source row, split into its even channels (red, blue) and odd ones
// (green, alpha) as 16-bit lanes, so mixing down and then across is a
// multiply per step and the pixel ends up in the lane's low half.
//
// Every pixel comes out exactly as the plain code makes it: positions inside
// the picture in the same 16.16 steps re-anchored every kAffineBlock pixels,
// clamped ones and the edges' coverage in the same double arithmetic (fused
// multiply-adds only where edgeCoverage has them), and the blends in the
// lanes' rounding.

#include "span_targets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "span_affine.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

#include "span_affine.h"
#include "span_simd.h"

HWY_BEFORE_NAMESPACE();
namespace fw::detail::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// No vector kernels without SSE4: the portable ones are in use there, and
// these are never called.
void SampleAffineRowV(const TexView&, double, double, double, double, int, int, int, Px*) {}
void DrawAffineRowV(const TexView&, const AffineRow&, BlendKind, const Modulate&, std::uint8_t*, Px*) {}
#else

using D32 = hn::ScalableTag<std::uint32_t>;
using DI32 = hn::RebindToSigned<D32>;
using D16 = hn::Repartition<std::uint16_t, D32>;
using DI16 = hn::Repartition<std::int16_t, D32>;
using D8 = hn::Repartition<std::uint8_t, D32>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using DI64 = hn::Repartition<std::int64_t, D32>;
using DF = hn::Repartition<double, D32>;  // one double per pixel of a half
using DH = hn::Rebind<std::int32_t, DF>;  // a half's pixels as 32-bit lanes
using V32 = hn::Vec<D32>;
using VI32 = hn::Vec<DI32>;
using V16 = hn::Vec<D16>;
using VI16 = hn::Vec<DI16>;
using V64 = hn::Vec<D64>;
using VF = hn::Vec<DF>;

constexpr int kMaxLanes = HWY_MAX_BYTES / 4;

// What a row does with each vector of samples is called from several places
// of the walk below; it must be inlined into all of them.
#define FW_INLINE_LAMBDA __attribute__((always_inline))

inline V16 evenOf(V32 v) { return hn::BitCast(D16(), hn::And(v, hn::Set(D32(), 0x00FF00FFu))); }
inline V16 oddOf(V32 v) { return hn::ShiftRight<8>(hn::BitCast(D16(), v)); }
inline V32 pack(V16 even, V16 odd) { return hn::BitCast(D32(), hn::Or(even, hn::ShiftLeft<8>(odd))); }
// Rounded x / 255 for x <= 255 * 255 (div255).
inline V16 div255(V16 x) { return hn::MulHigh(hn::Add(x, hn::Set(D16(), 128)), hn::Set(D16(), 257)); }
// x * q / 32768 rounded (mulLane), lane by lane.
inline V16 mulQ(V16 x, V16 q) {
    return hn::BitCast(D16(), hn::MulFixedPoint15(hn::BitCast(DI16(), x), hn::BitCast(DI16(), q)));
}
// A value per pixel (below 65536) in both 16-bit lanes of its word.
inline V16 spread(V32 v) { return hn::BitCast(D16(), hn::Or(v, hn::ShiftLeft<16>(v))); }
// Every channel times k / 255 (k per 16-bit lane), rounded exactly.
inline V32 scale(V32 px, V16 k) { return pack(div255(hn::Mul(evenOf(px), k)), div255(hn::Mul(oddOf(px), k))); }

// a + (b - a) * w / 128 rounded as lerp7, q being w << 8 (128 as 32767).
inline VI16 lerp(VI16 a, VI16 b, VI16 q) { return hn::Add(a, hn::MulFixedPoint15(hn::Sub(b, a), q)); }

// Each pixel's byte offset of its top-left texel and its two weights as
// fixed-point factors, one 32-bit lane per pixel.
struct Taps {
    VI32 offset, qx, qy;
};

// The 16-bit factor of pixel j of a half in all four 16-bit lanes of lane j.
inline VI16 widen(hn::Vec<DH> q) {
    alignas(16) static constexpr std::uint8_t kLow[16] = {0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9};
    const auto wide = hn::BitCast(D8(), hn::PromoteTo(DI64(), q));
    return hn::BitCast(DI16(), hn::TableLookupBytes(wide, hn::LoadDup128(D8(), kLow)));
}

// Texel pairs (8 bytes each) at byte offsets o[0..], one per 64-bit lane.
// On x86 each is broadcast straight from memory and blended into place,
// which keeps them off the shuffle unit that the mixing below needs.
template <std::size_t H>
HWY_INLINE V64 pairsAt(const std::uint8_t* p, const std::size_t* o) {
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
    auto at = [&](int j) {
        long long v;
        std::memcpy(&v, p + o[j], 8);
        return v;
    };
    auto four = [&](int j) {
        __m256i v = _mm256_castsi128_si256(_mm_cvtsi64_si128(at(j)));
        v = _mm256_blend_epi32(v, _mm256_set1_epi64x(at(j + 1)), 0x0C);
        v = _mm256_blend_epi32(v, _mm256_set1_epi64x(at(j + 2)), 0x30);
        return _mm256_blend_epi32(v, _mm256_set1_epi64x(at(j + 3)), 0xC0);
    };
    // Chosen by the preprocessor: clang checks both arms of an `if constexpr`
    // here, and a 512-bit value cannot make AVX2's vector.
#if HWY_TARGET == HWY_AVX3
    static_assert(H == 8, "512-bit vectors");
    return V64{_mm512_inserti64x4(_mm512_castsi256_si512(four(0)), four(4), 1)};
#else
    static_assert(H == 4, "256-bit vectors");
    return V64{four(0)};
#endif
#else
    HWY_ALIGN std::uint64_t lanes[H];
    for (std::size_t j = 0; j < H; ++j) std::memcpy(&lanes[j], p + o[j], 8);
    return hn::Load(D64(), lanes);
#endif
}

// Gathering a vector's texel pairs by their 32-bit offsets beats putting it
// together from loads of its own with AVX-512 (the full-screen rotated
// sprite 7 % faster) and loses with AVX2 (30 % slower): measured on AMD's
// Zen 5.
#if HWY_TARGET == HWY_AVX3
constexpr bool kGatherPairs = true;
#else
constexpr bool kGatherPairs = false;
#endif

#if HWY_TARGET == HWY_AVX2
constexpr bool kWidePairs = true;
#else
constexpr bool kWidePairs = false;
#endif

// The texel pairs at one half's offsets: gathered where that pays, else
// through pairsAt.
HWY_INLINE V64 gatherPairs(const std::uint8_t* p, hn::Vec<DH> offset) {
#if HWY_TARGET == HWY_AVX3
    if constexpr (kGatherPairs) return V64{_mm512_i32gather_epi64(offset.raw, p, 1)};
#endif
    constexpr std::size_t H = hn::MaxLanes(D64());
    HWY_ALIGN std::int32_t off[H];
    hn::Store(offset, DH(), off);
    std::size_t o[H];
    for (std::size_t j = 0; j < H; ++j) o[j] = static_cast<std::size_t>(off[j]);
    return pairsAt<H>(p, o);
}

#if HWY_TARGET == HWY_AVX2
// With AVX2 the inside run is mixed from texel pairs widened to 16-bit lanes
// in 128-bit blocks, two pixels a block, the weights broadcast from their
// lanes: on Zen 5 the full-screen rotated sprite is 2 to 4 % faster than
// with the split channels below. With SSE4 this way is 10 % slower.
namespace wide {

// Pixel c's texel pair, and pixel c + 4's in the upper block, as 16-bit lanes.
inline VI16 pairs(const std::uint8_t* base, const std::int32_t* off, int c) {
    const hn::Full64<std::uint8_t> d8x8;
    const auto both = hn::Combine(hn::Full128<std::uint8_t>(), hn::LoadU(d8x8, base + off[c + 4]),
                                  hn::LoadU(d8x8, base + off[c]));
    return hn::BitCast(DI16(), hn::PromoteTo(D16(), both));
}

// The pixels of one vector from the byte offsets of their top-left texels and
// their weights: down first, then across.
inline V32 bilinear(const TexView& t, const std::int32_t* off, VI32 qx, VI32 qy) {
    const D64 d64;
    const D8 d8;
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    const VI16 wy = hn::BitCast(DI16(), qy);  // per block, weight j in 16-bit lane 2j
    auto column = [&](int c, VI16 w) { return lerp(pairs(t.pixels, off, c), pairs(t.pixels + stride, off, c), w); };
    const VI16 v0 = column(0, hn::Broadcast<0>(wy)), v1 = column(1, hn::Broadcast<2>(wy));
    const VI16 v2 = column(2, hn::Broadcast<4>(wy)), v3 = column(3, hn::Broadcast<6>(wy));
    alignas(16) static constexpr std::uint8_t kFirstTwo[16] = {0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5};
    alignas(16) static constexpr std::uint8_t kLastTwo[16] = {8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13};
    const auto wxBytes = hn::BitCast(d8, qx);
    const VI16 wx01 = hn::BitCast(DI16(), hn::TableLookupBytes(wxBytes, hn::LoadDup128(d8, kFirstTwo)));
    const VI16 wx23 = hn::BitCast(DI16(), hn::TableLookupBytes(wxBytes, hn::LoadDup128(d8, kLastTwo)));
    // Left texels of two pixels in one vector, right texels in another.
    auto across = [&](VI16 a, VI16 b, VI16 w) {
        const auto l = hn::InterleaveLower(d64, hn::BitCast(d64, a), hn::BitCast(d64, b));
        const auto r = hn::InterleaveUpper(d64, hn::BitCast(d64, a), hn::BitCast(d64, b));
        return hn::DemoteTo(hn::Rebind<std::uint8_t, DI16>(), lerp(hn::BitCast(DI16(), l), hn::BitCast(DI16(), r), w));
    };
    const auto d01 = across(v0, v1, wx01), d23 = across(v2, v3, wx23);
    // Blocks hold pixels 0 1 | 4 5 and 2 3 | 6 7; put them in order.
    const hn::Full128<std::uint64_t> dh64;
    const hn::Full128<std::uint8_t> dh8;
    const auto lo = hn::InterleaveLower(dh64, hn::BitCast(dh64, d01), hn::BitCast(dh64, d23));
    const auto hi = hn::InterleaveUpper(dh64, hn::BitCast(dh64, d01), hn::BitCast(dh64, d23));
    return hn::BitCast(D32(), hn::Combine(d8, hn::BitCast(dh8, hi), hn::BitCast(dh8, lo)));
}

}  // namespace wide
#endif

// One half's pixels (in the low halves of its 64-bit lanes) from the texel
// pairs of both rows: mixed down, then across.
inline V64 mixHalf(V64 top, V64 bottom, hn::Vec<DH> qx, hn::Vec<DH> qy) {
    const D64 d64;
    const VI16 wy = widen(qy), wx = widen(qx);
    auto channels = [&](V16 t, V16 b) {
        const VI16 down = lerp(hn::BitCast(DI16(), t), hn::BitCast(DI16(), b), wy);
        const VI16 right = hn::BitCast(DI16(), hn::ShiftRight<32>(hn::BitCast(d64, down)));
        return hn::BitCast(D16(), lerp(down, right, wx));
    };
    const V32 t = hn::BitCast(D32(), top), b = hn::BitCast(D32(), bottom);
    return hn::BitCast(d64, pack(channels(evenOf(t), evenOf(b)), channels(oddOf(t), oddOf(b))));
}

// The pixels of one vector from the byte offsets of their top-left texels and their weights.
HWY_INLINE V32 bilinearAt(const TexView& t, const std::size_t* o, VI32 qx, VI32 qy) {
    constexpr std::size_t H = hn::MaxLanes(D64());
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    const V64 lo = mixHalf(pairsAt<H>(t.pixels, o), pairsAt<H>(t.pixels + stride, o), hn::LowerHalf(DH(), qx),
                           hn::LowerHalf(DH(), qy));
    const V64 hi = mixHalf(pairsAt<H>(t.pixels, o + H), pairsAt<H>(t.pixels + stride, o + H), hn::UpperHalf(DH(), qx),
                           hn::UpperHalf(DH(), qy));
    return hn::ConcatEven(D32(), hn::BitCast(D32(), hi), hn::BitCast(D32(), lo));
}

HWY_INLINE V32 bilinear(const TexView& t, const Taps& taps) {
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    auto half = [&](hn::Vec<DH> offset, hn::Vec<DH> qx, hn::Vec<DH> qy) {
        return mixHalf(gatherPairs(t.pixels, offset), gatherPairs(t.pixels + stride, offset), qx, qy);
    };
    const V64 lo = half(hn::LowerHalf(DH(), taps.offset), hn::LowerHalf(DH(), taps.qx), hn::LowerHalf(DH(), taps.qy));
    const V64 hi = half(hn::UpperHalf(DH(), taps.offset), hn::UpperHalf(DH(), taps.qx), hn::UpperHalf(DH(), taps.qy));
    return hn::ConcatEven(D32(), hn::BitCast(D32(), hi), hn::BitCast(D32(), lo));
}

// The vector's pixels k.. as affineClampedTaps makes them: positions in
// double precision, clamped to the view.
struct Clamped {
    VF fx, fy, dx, dy, x0, x1, y0, y1;
    VI32 lastX, lastY, width;
    Clamped(const TexView& t, double fx_, double fy_, double dx_, double dy_)
        : fx(hn::Set(DF(), fx_)), fy(hn::Set(DF(), fy_)), dx(hn::Set(DF(), dx_)), dy(hn::Set(DF(), dy_)),
          x0(hn::Set(DF(), t.x0)), x1(hn::Set(DF(), t.x1)), y0(hn::Set(DF(), t.y0)), y1(hn::Set(DF(), t.y1)),
          lastX(hn::Set(DI32(), std::max(t.x0, t.x1 - 1))), lastY(hn::Set(DI32(), std::max(t.y0, t.y1 - 1))),
          width(hn::Set(DI32(), t.width)) {}

    // pos * 128 + 1/2 truncated, for the pixels of one half.
    static hn::Vec<DH> fixed7(VF f, VF d, VF lo, VF hi, int k) {
        const DF df;
        const VF pos = hn::Min(hn::Max(hn::Add(f, hn::Mul(hn::Iota(df, static_cast<double>(k)), d)), lo), hi);
        return hn::DemoteTo(DH(), hn::Add(hn::Mul(pos, hn::Set(df, 128.0)), hn::Set(df, 0.5)));
    }
    // The texel before the position, clamped as tapFor clamps it.
    static VI32 index(VI32 v, VI32 last) { return hn::Min(hn::ShiftRight<7>(v), last); }
    // Its weight as the fixed-point factor w << 8, 128 as 32767.
    static VI32 weight(VI32 v, VI32 index) {
        const VI32 w = hn::Min(hn::Sub(v, hn::ShiftLeft<7>(index)), hn::Set(DI32(), 128));
        return hn::Min(hn::ShiftLeft<8>(w), hn::Set(DI32(), 32767));
    }
    Taps at(int k) const {
        const int H = static_cast<int>(hn::Lanes(DF()));
        const VI32 vx = hn::Combine(DI32(), fixed7(fx, dx, x0, x1, k + H), fixed7(fx, dx, x0, x1, k));
        const VI32 vy = hn::Combine(DI32(), fixed7(fy, dy, y0, y1, k + H), fixed7(fy, dy, y0, y1, k));
        const VI32 ix = index(vx, lastX), iy = index(vy, lastY);
        return {hn::ShiftLeft<2>(hn::Add(hn::Mul(iy, width), ix)), weight(vx, ix), weight(vy, iy)};
    }
};

// Taps of positions in 16.16 fixed point.
inline Taps fixedTaps(VI32 px, VI32 py, VI32 width) {
    const VI32 bits = hn::Set(DI32(), 0x7F00);  // the 7 bits below the texel, as w << 8
    return {hn::ShiftLeft<2>(hn::Add(hn::ShiftRight<16>(px), hn::Mul(hn::ShiftRight<16>(py), width))),
            hn::And(hn::ShiftRight<1>(px), bits), hn::And(hn::ShiftRight<1>(py), bits)};
}

inline Taps select(hn::Mask<DI32> inside, const Taps& a, const Taps& b) {
    return {hn::IfThenElse(inside, a.offset, b.offset), hn::IfThenElse(inside, a.qx, b.qx),
            hn::IfThenElse(inside, a.qy, b.qy)};
}

// Walks the pixels [first, end) of a span a vector at a time from first, and
// hands each vector's samples (and where it starts) to `use`; lanes outside
// [first, end) hold samples of their own positions. Inside the run [from, to)
// positions step in 16.16 fixed point in registers, re-anchored at every
// block as the plain code does; only lanes outside it are clamped, so a short
// row pays for its ends' double arithmetic in one vector each.
template <class Use>
HWY_INLINE void forEachVector(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end,
                              Use&& use) {
    const DI32 di;
    constexpr int N = static_cast<int>(hn::MaxLanes(DI32()));
    int from, to;
    affineInsideRun(t, fx, fy, dx, dy, n, from, to);
    const Clamped clamped(t, fx, fy, dx, dy);
    // A run longer than a block has its vectors lined up with it, so that
    // none of them straddles a block's edge; a shorter one is walked from
    // first, which saves a vector at its start more often than not.
    int k = first;
    if (to - from > kAffineBlock) k -= ((first - from) % N + N) % N;
    for (; k < end && (to <= from || k + N <= from); k += N) use(k, bilinear(t, clamped.at(k)));
    if (k < end && k < to) {
        const std::int32_t stepX = affineFixedStep(dx), stepY = affineFixedStep(dy);
        const VI32 width = hn::Set(di, t.width), lane = hn::Iota(di, 0);
        const VI32 sx = hn::Set(di, stepX * N), sy = hn::Set(di, stepY * N);
        const VI32 lx = hn::Mul(lane, hn::Set(di, stepX)), ly = hn::Mul(lane, hn::Set(di, stepY));
        // Lanes of the vector at k placed from the anchor of the run's block b
        // (right for the lanes in that block).
        auto anchored = [&](int b, VI32& px, VI32& py) FW_INLINE_LAMBDA {
            const int i = k - from;
            px = hn::Add(hn::Set(di, affineFixedStart(fx, dx, from + b) + (i - b) * stepX), lx);
            py = hn::Add(hn::Set(di, affineFixedStart(fy, dy, from + b) + (i - b) * stepY), ly);
        };
        while (k < end && k < to) {
            const int b = std::max(k - from, 0) - std::max(k - from, 0) % kAffineBlock;
            VI32 px, py;
            anchored(b, px, py);
            const int stop = std::min({end, to - N + 1, from + b + kAffineBlock - N + 1});
            if (k >= from && k < stop) {
                // Whole vectors inside the run and its block.
                if constexpr (kGatherPairs) {
                    for (; k < stop; k += N, px = hn::Add(px, sx), py = hn::Add(py, sy)) use(k, bilinear(t, fixedTaps(px, py, width)));
                } else if constexpr (kWidePairs) {
#if HWY_TARGET == HWY_AVX2
                    // Here the offsets go through memory: stepping them in
                    // scalar registers is slower with these loads.
                    HWY_ALIGN std::int32_t off[kMaxLanes];
                    for (; k < stop; k += N, px = hn::Add(px, sx), py = hn::Add(py, sy)) {
                        const Taps taps = fixedTaps(px, py, width);
                        hn::Store(taps.offset, di, off);
                        use(k, wide::bilinear(t, off, taps.qx, taps.qy));
                    }
#endif
                } else {
                    // The same positions in scalar registers give the texels'
                    // offsets, which the vector unit then needs no shuffles to use.
                    std::uint32_t x = static_cast<std::uint32_t>(hn::GetLane(px)), y = static_cast<std::uint32_t>(hn::GetLane(py));
                    for (; k < stop; k += N, px = hn::Add(px, sx), py = hn::Add(py, sy)) {
                        std::size_t o[kMaxLanes];
                        for (int j = 0; j < N; ++j, x += static_cast<std::uint32_t>(stepX), y += static_cast<std::uint32_t>(stepY))
                            o[j] = (static_cast<std::size_t>(y >> 16) * static_cast<std::size_t>(t.width) + (x >> 16)) * 4;
                        const Taps taps = fixedTaps(px, py, width);
                        use(k, bilinearAt(t, o, taps.qx, taps.qy));
                    }
                }
                // The vector where the run ends goes on from these positions
                // if it is still in their block.
                if (k >= end || k >= to || k - from >= b + kAffineBlock) continue;
            }
            // A vector across an end of the run or the edge of a block.
            const int i = k - from;
            const VI32 at = hn::Add(lane, hn::Set(di, k));
            if (i + N > b + kAffineBlock) {
                VI32 qx, qy;
                anchored(b + kAffineBlock, qx, qy);
                const auto next = hn::Gt(at, hn::Set(di, from + b + kAffineBlock - 1));
                px = hn::IfThenElse(next, qx, px), py = hn::IfThenElse(next, qy, py);
            }
            Taps taps = fixedTaps(px, py, width);
            if (k < from || k + N > to) {
                const auto inside = hn::And(hn::Gt(at, hn::Set(di, from - 1)), hn::Lt(at, hn::Set(di, to)));
                taps = select(inside, taps, clamped.at(k));
            }
            use(k, bilinear(t, taps));
            k += N;
        }
    }
    for (; k < end; k += N) use(k, bilinear(t, clamped.at(k)));
}

// Coverage (0..255) of the vector's pixels k.. as edgeCoverage, fully covered
// lanes (those of [inner0, inner1)) at 255.
inline V16 coverageAt(const AffineRow& row, int k) {
    const DF df;
    const int H = static_cast<int>(hn::Lanes(df));
    auto half = [&](int at) {
        const VF xc = hn::Add(hn::Iota(df, static_cast<double>(row.x0 + at)), hn::Set(df, 0.5));
        VF cov = hn::Set(df, 1.0);
        for (int e = 0; e < 4; ++e) {
            const VF a = hn::Set(df, row.edgeA[e]), b = hn::Set(df, row.edgeB[e]), half = hn::Set(df, 0.5);
            const VF d = kFusedCoverage ? hn::Add(hn::MulAdd(a, xc, half), b) : hn::Add(hn::Add(half, hn::Mul(a, xc)), b);
            cov = hn::Mul(cov, hn::Min(hn::Max(d, hn::Zero(df)), hn::Set(df, 1.0)));
        }
        const VF k255 = hn::Set(df, 255.0), half = hn::Set(df, 0.5);
        return hn::DemoteTo(DH(), kFusedCoverage ? hn::MulAdd(cov, k255, half) : hn::Add(hn::Mul(cov, k255), half));
    };
    const VI32 cov = hn::Combine(DI32(), half(k + H), half(k));
    const VI32 at = hn::Add(hn::Iota(DI32(), 0), hn::Set(DI32(), k));
    const auto inner = hn::And(hn::Gt(at, hn::Set(DI32(), row.inner0 - 1)), hn::Lt(at, hn::Set(DI32(), row.inner1)));
    return spread(hn::BitCast(D32(), hn::IfThenElse(inner, hn::Set(DI32(), 255), cov)));
}

// The blends of a faded sample s over d, in the lanes' arithmetic (span_simd.cpp's kernels).
struct Blend {
    BlendKind kind;
    bool identity;
    V16 evenQ, oddQ, eraseA;
    Blend(BlendKind k, const Modulate& m)
        : kind(k), identity(m.identity()),
          evenQ(hn::BitCast(D16(), hn::Set(D32(), laneFactor(m.r) | (laneFactor(m.b) << 16)))),
          oddQ(hn::BitCast(D16(), hn::Set(D32(), laneFactor(m.g) | (laneFactor(m.a) << 16)))),
          eraseA(hn::Set(D16(), static_cast<std::uint16_t>(m.a))) {}

    // True when the source leaves the target as it is.
    static bool clear(V32 s) { return hn::AllTrue(D32(), hn::Eq(s, hn::Zero(D32()))); }
    // The source as it lands, when it hides what is under it whatever that is.
    bool covers(V32 s) const {
        const V32 a = hn::Set(D32(), 0xFF000000u);
        return kind == BlendKind::Normal && identity && hn::AllTrue(D32(), hn::Eq(hn::And(s, a), a));
    }
    V32 over(V32 s, V32 d) const {
        if (kind == BlendKind::Erase) {
            // Only the (faded) alpha of the brush matters to an eraser.
            const V16 alpha = spread(hn::ShiftRight<24>(s));
            return scale(d, hn::Sub(hn::Set(D16(), 255), div255(hn::Mul(alpha, eraseA))));
        }
        if (!identity) s = pack(mulQ(evenOf(s), evenQ), mulQ(oddOf(s), oddQ));
        // (255 - alpha) * 257 / 2 in every lane: alpha's byte in all four bytes, inverted, halved.
        alignas(16) static constexpr std::uint8_t kAlpha[16] = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
        const V16 a257 = hn::BitCast(D16(), hn::TableLookupBytes(hn::BitCast(D8(), s), hn::LoadDup128(D8(), kAlpha)));
        const V16 q = hn::ShiftRight<1>(hn::Xor(a257, hn::Set(D16(), 0xFFFF)));
        const V32 under = pack(mulQ(evenOf(d), q), mulQ(oddOf(d), q));
        return hn::BitCast(D32(), hn::SaturatedAdd(hn::BitCast(D8(), under), hn::BitCast(D8(), s)));
    }
};

void SampleAffineRowV(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end,
                      Px* out) {
    const int N = static_cast<int>(hn::Lanes(D32()));
    forEachVector(t, fx, fy, dx, dy, n, first, end, [&](int k, V32 px) FW_INLINE_LAMBDA {
        if (k >= 0 && k + N <= n) {
            hn::StoreU(px, D32(), out + k);
            return;
        }
        HWY_ALIGN Px lanes[kMaxLanes];
        hn::Store(px, D32(), lanes);
        const int a = std::max(k, 0), b = std::min(k + N, n);
        std::copy(lanes + (a - k), lanes + (b - k), out + a);
    });
}

void DrawAffineRowV(const TexView& t, const AffineRow& row, BlendKind kind, const Modulate& m, std::uint8_t* dst,
                    Px* scratch) {
    const int N = static_cast<int>(hn::Lanes(D32()));
    const int first = std::max(row.first, 0), end = std::min(row.end, row.n);
    // Sampling and blending in two tight loops over a row that stays in the
    // cache beats one loop doing both: together they hold more constants
    // than there are registers.
    SampleAffineRowV(t, row.fx, row.fy, row.dx, row.dy, row.n, first, end, scratch);
    const Blend blend(kind, m);
    auto draw = [&](int k, V32 px, std::uint8_t* at) FW_INLINE_LAMBDA {
        if (k < row.inner0 || k + N > row.inner1) px = scale(px, coverageAt(row, k));
        if (blend.covers(px)) hn::StoreU(hn::BitCast(D8(), px), D8(), at);
        else if (!Blend::clear(px)) hn::StoreU(hn::BitCast(D8(), blend.over(px, hn::BitCast(D32(), hn::LoadU(D8(), at)))), D8(), at);
    };
    int k = first;
    for (; k + N <= end; k += N) draw(k, hn::LoadU(D32(), scratch + k), dst + static_cast<std::ptrdiff_t>(k) * 4);
    if (k < end) {
        // The last few pixels through a vector of their own, so that nothing
        // beyond them is read or written.
        HWY_ALIGN Px src[kMaxLanes] = {}, under[kMaxLanes] = {};
        const std::size_t bytes = static_cast<std::size_t>(end - k) * 4;
        std::memcpy(src, scratch + k, bytes);
        std::memcpy(under, dst + static_cast<std::ptrdiff_t>(k) * 4, bytes);
        draw(k, hn::Load(D32(), src), reinterpret_cast<std::uint8_t*>(under));
        std::memcpy(dst + static_cast<std::ptrdiff_t>(k) * 4, under, bytes);
    }
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace fw::detail::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fw::detail::simd {

#if defined(HWY_COMPILE_ONLY_STATIC)
#define FW_AFFINE_CALL(f) HWY_STATIC_DISPATCH(f)
#else
HWY_EXPORT(SampleAffineRowV);
HWY_EXPORT(DrawAffineRowV);
#define FW_AFFINE_CALL(f) HWY_DYNAMIC_DISPATCH(f)
#endif

void sampleAffine(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end, Px* out) {
    FW_AFFINE_CALL(SampleAffineRowV)(t, fx, fy, dx, dy, n, first, end, out);
}

void drawAffineRow(const TexView& t, const AffineRow& row, BlendKind kind, const Modulate& m, std::uint8_t* dst,
                   Px* scratch) {
    FW_AFFINE_CALL(DrawAffineRowV)(t, row, kind, m, dst, scratch);
}

}  // namespace fw::detail::simd
#endif  // HWY_ONCE
