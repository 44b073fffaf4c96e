// The span kernels over Highway; see span_simd.h. This file is compiled once
// per instruction set: foreach_target.h includes it again for each.
//
// Pixels stay packed as 32-bit words. For arithmetic a vector of them is seen
// as 16-bit lanes and split into its even channels (red, blue: word & 0x00FF00FF)
// and odd ones (green, alpha: word >> 8 & 0x00FF00FF), so every product of two
// channels fits a lane and nothing has to be shuffled across the vector; the
// two halves are packed back with a shift and an or.

#include "span_targets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "span_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "span_simd.h"

HWY_BEFORE_NAMESPACE();
namespace fw::detail::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// Highway's one-lane fallback (for processors without SSE4) cannot split
// pixels into channel lanes; the plain kernels do all the work there.
bool BlendSpanV(BlendKind, std::uint8_t*, const std::uint8_t*, int, const Modulate&) { return false; }
bool BlendRowsV(BlendKind, const SpanRows&, const Modulate&) { return false; }
bool BlendPiecesV(BlendKind, const BlendPiece*, std::size_t, const Modulate&) { return false; }
int FilterRowV(const std::uint8_t*, const std::int32_t*, const std::int32_t*, int, Px*) { return 0; }
int MixRowsV(const Px*, const Px*, int, int, Px*) { return 0; }
#else

#if HWY_TARGET == HWY_AVX3
// The filtering spans gain nothing from 512-bit vectors: AVX-512 runs them
// 256 bits wide. The blends (DB below) take the whole 512.
using D32 = hn::CappedTag<std::uint32_t, 8>;
#else
using D32 = hn::ScalableTag<std::uint32_t>;
#endif
using D16 = hn::Repartition<std::uint16_t, D32>;
using DI16 = hn::Repartition<std::int16_t, D32>;
using D8 = hn::Repartition<std::uint8_t, D32>;
using DI32 = hn::RebindToSigned<D32>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using DI64 = hn::RebindToSigned<D64>;
using DF = hn::Rebind<float, D32>;
using V32 = hn::Vec<D32>;
using V16 = hn::Vec<D16>;
using VI16 = hn::Vec<DI16>;
using VI32 = hn::Vec<DI32>;
using V64 = hn::Vec<D64>;
using DHI32 = hn::Half<DI32>;
using VHI32 = hn::Vec<DHI32>;

inline V32 load(const Px* p) { return hn::LoadU(D32(), p); }

// The helpers below take vectors of any width: the blends' as well as D32's.
template <class V>
using D16Of = hn::Repartition<std::uint16_t, hn::DFromV<V>>;
template <class V>
using D32Of = hn::Repartition<std::uint32_t, hn::DFromV<V>>;
template <class V>
using D8Of = hn::Repartition<std::uint8_t, hn::DFromV<V>>;

template <class D>
inline hn::Vec<D> loadV(D d, const std::uint8_t* p) {
    return hn::BitCast(d, hn::LoadU(hn::Repartition<std::uint8_t, D>(), p));
}
template <class V>
inline void storeV(V v, std::uint8_t* p) {
    hn::StoreU(hn::BitCast(D8Of<V>(), v), D8Of<V>(), p);
}
template <class V>
inline V saturatedAdd(V a, V b) {
    return hn::BitCast(hn::DFromV<V>(), hn::SaturatedAdd(hn::BitCast(D8Of<V>(), a), hn::BitCast(D8Of<V>(), b)));
}

template <class V>
inline hn::Vec<D16Of<V>> evenOf(V v) {
    return hn::BitCast(D16Of<V>(), hn::And(v, hn::Set(hn::DFromV<V>(), 0x00FF00FFu)));
}
template <class V>
inline hn::Vec<D16Of<V>> oddOf(V v) {
    return hn::BitCast(D16Of<V>(), hn::And(hn::ShiftRight<8>(v), hn::Set(hn::DFromV<V>(), 0x00FF00FFu)));
}
template <class V16>
inline hn::Vec<D32Of<V16>> pack(V16 even, V16 odd) {
    return hn::BitCast(D32Of<V16>(), hn::Or(even, hn::ShiftLeft<8>(odd)));
}

// Rounded x / 255 for x <= 255 * 255, the same as div255.
template <class V16>
inline V16 div255(V16 x) {
    const hn::DFromV<V16> d;
    return hn::MulHigh(hn::Add(x, hn::Set(d, 128)), hn::Set(d, 257));
}

// A per-pixel value (below 65536, one per 32-bit lane) into both 16-bit lanes of its word.
template <class V>
inline hn::Vec<D16Of<V>> spread(V v) {
    return hn::BitCast(D16Of<V>(), hn::Or(v, hn::ShiftLeft<16>(v)));
}
template <class V>
inline hn::Vec<D16Of<V>> alphaLanes(V px) {
    return spread(hn::ShiftRight<24>(px));
}

// x * f / 255 as one fixed-point multiply, q = laneFactor(f): mulLane per lane.
template <class V16>
inline V16 mulQ(V16 x, V16 q) {
    const hn::Repartition<std::int16_t, hn::DFromV<V16>> di16;
    return hn::BitCast(hn::DFromV<V16>(), hn::MulFixedPoint15(hn::BitCast(di16, x), hn::BitCast(di16, q)));
}
inline std::uint32_t qFactor(unsigned f) { return laneFactor(f); }

// Per pixel, inverseAlphaFactor(alpha) in all four lanes: alpha's byte copied
// into every byte of its word is alpha * 257 in each 16-bit lane.
template <class V>
inline hn::Vec<D16Of<V>> inverseAlphaQ(V px) {
    const D8Of<V> d8;
    alignas(16) static constexpr std::uint8_t kAlphaBytes[16] = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    const auto a257 = hn::BitCast(D16Of<V>(), hn::TableLookupBytes(hn::BitCast(d8, px), hn::LoadDup128(d8, kAlphaBytes)));
    return hn::ShiftRight<1>(hn::Xor(a257, hn::Set(D16Of<V>(), 0xFFFF)));
}

// Tint and opacity as fixed-point factors, for the even and the odd channels.
template <class D>
struct Factors {
    using V = hn::Vec<D>;
    using V16 = hn::Vec<hn::Repartition<std::uint16_t, D>>;
    V16 even, odd;
    explicit Factors(const Modulate& m)
        : even(hn::BitCast(hn::Repartition<std::uint16_t, D>(), hn::Set(D(), qFactor(m.r) | (qFactor(m.b) << 16)))),
          odd(hn::BitCast(hn::Repartition<std::uint16_t, D>(), hn::Set(D(), qFactor(m.g) | (qFactor(m.a) << 16)))) {}
    V apply(V px) const { return pack(mulQ(evenOf(px), even), mulQ(oddOf(px), odd)); }
};

// Every channel times k / 255 (k per lane), rounded exactly.
template <class V>
inline V scale(V px, hn::Vec<D16Of<V>> k) {
    return pack(div255(hn::Mul(evenOf(px), k)), div255(hn::Mul(oddOf(px), k)));
}

template <class V>
inline bool allZero(V v) {
    const hn::DFromV<V> d;
    return hn::AllTrue(d, hn::Eq(v, hn::Zero(d)));
}
template <class V>
inline bool allOpaque(V v) {
    const hn::DFromV<V> d;
    const V a = hn::Set(d, 0xFF000000u);
    return hn::AllTrue(d, hn::Eq(hn::And(v, a), a));
}

// A bilinear weight w (0..128, per 32-bit lane) as the fixed-point factor
// that makes a + (b - a) * w / 128, rounded as lerp7, one multiply: w << 8,
// with 128 as 32767, which rounds the same for |b - a| <= 255.
inline VI32 weightQ(VI32 w) { return hn::Min(hn::ShiftLeft<8>(w), hn::Set(DI32(), 32767)); }
inline VI16 weightLanes(VI32 w) { return hn::BitCast(DI16(), spread(hn::BitCast(D32(), weightQ(w)))); }

inline V16 lerpLanes(V16 a, V16 b, VI16 q) {
    const auto la = hn::BitCast(DI16(), a);
    return hn::BitCast(D16(), hn::Add(la, hn::MulFixedPoint15(hn::Sub(hn::BitCast(DI16(), b), la), q)));
}
// l + (r - l) * w / 128 per channel, exactly as lerpPx.
inline V32 lerp(V32 l, V32 r, VI16 q) {
    return pack(lerpLanes(evenOf(l), evenOf(r), q), lerpLanes(oddOf(l), oddOf(r), q));
}

// Texel pairs (a texel and its right neighbour in one 64-bit lane), one for
// each 64-bit lane, by their left texels' indices. Plain 64-bit loads put
// together in registers: on the processors this runs on they beat gathers.
template <class D = D64>
inline hn::Vec<D> pairsAt(const std::uint8_t* row, const std::int32_t* index) {
    using D8x8 = hn::CappedTag<std::uint8_t, 8>;
    using D64x1 = hn::Repartition<std::uint64_t, D8x8>;
    auto one = [&](int j) { return hn::BitCast(D64x1(), hn::LoadU(D8x8(), row + static_cast<std::ptrdiff_t>(index[j]) * 4)); };
    constexpr std::size_t kPairs = hn::MaxLanes(D());
    static_assert(kPairs == 2 || kPairs == 4, "vectors of 128 or 256 bits");
    if constexpr (kPairs == 2) {
        return hn::Combine(D(), one(1), one(0));
    } else {
        const hn::Half<D> dh;
        return hn::Combine(D(), hn::Combine(dh, one(3), one(2)), hn::Combine(dh, one(1), one(0)));
    }
}

// Per-pixel fixed-point weights (one 32-bit lane each) of one half of a
// vector, spread over all four 16-bit lanes of the pixel's 64-bit lane.
inline VI16 pairWeights(VHI32 q) {
    const D8 d8;
    // The weight's two low bytes into every 16-bit lane of its 64-bit lane.
    alignas(16) static constexpr std::uint8_t kLowLane[16] = {0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9};
    const auto wide = hn::BitCast(d8, hn::PromoteTo(DI64(), q));
    return hn::BitCast(DI16(), hn::TableLookupBytes(wide, hn::LoadDup128(d8, kLowLane)));
}

// Mixes each pair's two texels by wx; the pixel ends up in the low half of
// its 64-bit lane. `even` and `odd` are the pairs' channel lanes.
inline V64 mixPairs(V16 even, V16 odd, VI16 wx) {
    auto right = [](V16 v) { return hn::BitCast(D16(), hn::ShiftRight<32>(hn::BitCast(D64(), v))); };
    return hn::BitCast(D64(), pack(lerpLanes(even, right(even), wx), lerpLanes(odd, right(odd), wx)));
}
// The low halves of two vectors of 64-bit lanes as one vector of pixels, in order.
inline V32 lowHalves(V64 lo, V64 hi) { return hn::ConcatEven(D32(), hn::BitCast(D32(), hi), hn::BitCast(D32(), lo)); }

// The blends at the processor's full width. A span is whole vectors and then
// one more for what is left, loaded and stored under a mask where the
// processor has them and through a buffer where not, so no pixel goes through
// the plain loop. Each pixel's result depends on its own source and target
// alone, so however a span is cut up its pixels come out the same.
namespace blend {

using DB = hn::ScalableTag<std::uint32_t>;
using VB = hn::Vec<DB>;

// Source over: s + d * (255 - sa) / 255 per channel, rounded as mulLane, saturating.
inline VB over(VB s, VB d) {
    const auto q = inverseAlphaQ(s);
    return saturatedAdd(pack(mulQ(evenOf(d), q), mulQ(oddOf(d), q)), s);
}

// Pixels [0, n): op(s, d) is a vector's result. With kSkipClear a vector whose
// source is all clear is left alone, with kCopyOpaque one that is all opaque
// is copied: what op makes of them, for less.
template <bool kSkipClear, bool kCopyOpaque, class Op>
HWY_INLINE void span(std::uint8_t* dst, const std::uint8_t* src, int n, const Op& op, [[maybe_unused]] BlendKind kind,
                     [[maybe_unused]] const Modulate& m) {
    const DB d;
    const int N = static_cast<int>(hn::Lanes(d));
    int i = 0;
    for (; i + N <= n; i += N) {
        const VB s = loadV(d, src + i * 4);
        if (kCopyOpaque && allOpaque(s)) {
            storeV(s, dst + i * 4);
            continue;
        }
        if (kSkipClear && allZero(s)) continue;
        storeV(op(s, loadV(d, dst + i * 4)), dst + i * 4);
    }
    const int left = n - i;
    if (left <= 0) return;
    std::uint8_t* to = dst + i * 4;
    const std::uint8_t* from = src + i * 4;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2
    // Masked loads and stores of whole pixels touch nothing past the span.
    const auto mask = hn::FirstN(d, static_cast<std::size_t>(left));
    const VB s = hn::MaskedLoad(mask, d, reinterpret_cast<const std::uint32_t*>(from));
    if (kSkipClear && allZero(s)) return;
    const VB t = hn::MaskedLoad(mask, d, reinterpret_cast<const std::uint32_t*>(to));
    hn::BlendedStore(op(s, t), mask, d, reinterpret_cast<std::uint32_t*>(to));
#else
    // Elsewhere a masked store writes the whole vector back: the plain kernel
    // does the last few pixels.
    blendPlainSpan(kind, to, from, left, m);
#endif
}

// The X-ray lens: colour s * (1 - d) + d * (1 - sa), each product rounded on its
// own, alpha as source over.
inline VB invert(VB s, VB d) {
    const auto c255 = hn::Set(D16Of<VB>(), 255);
    const auto alphaLane = hn::MaskFromVec(hn::BitCast(D16Of<VB>(), hn::Set(DB(), 0xFFFF0000u)));
    const auto de = evenOf(d), dodd = oddOf(d), so = oddOf(s);
    const auto ia = hn::Sub(c255, alphaLanes(s));
    const auto even = hn::Min(c255, hn::Add(div255(hn::Mul(evenOf(s), hn::Sub(c255, de))), div255(hn::Mul(de, ia))));
    const auto colour = hn::Min(c255, hn::Add(div255(hn::Mul(so, hn::Sub(c255, dodd))), div255(hn::Mul(dodd, ia))));
    const auto alpha = hn::Add(so, div255(hn::Mul(dodd, ia)));
    return pack(even, hn::IfThenElse(alphaLane, alpha, colour));
}

// Calls go(kernel) with kernel(dst, src, n) the span kernel of the kind under
// m; false, with no call, for kinds without one.
template <class Go>
bool withKernel(BlendKind kind, const Modulate& m, const Go& go) {
    using Yes = std::true_type;
    using No = std::false_type;
    // go(kernel) with the span kernel blending a vector by op.
    auto with = [&](auto skipClear, auto copyOpaque, const auto& op) {
        go([&](std::uint8_t* d, const std::uint8_t* s, int n) {
            span<decltype(skipClear)::value, decltype(copyOpaque)::value>(d, s, n, op, kind, m);
        });
    };
    const bool mod = !m.identity();
    switch (kind) {
        case BlendKind::Normal:
            // Opaque texels are copied; clear ones leave the target alone.
            if (!mod) {
                with(Yes(), Yes(), [](VB a, VB b) { return over(a, b); });
            } else {
                const Factors<DB> f(m);
                with(Yes(), No(), [&](VB a, VB b) { return over(f.apply(a), b); });
            }
            return true;
        case BlendKind::Erase: {
            // Only the (faded) alpha of the brush matters to an eraser.
            const auto c255 = hn::Set(D16Of<VB>(), 255), ma = hn::Set(D16Of<VB>(), static_cast<std::uint16_t>(m.a));
            with(Yes(), No(), [&](VB a, VB b) { return scale(b, hn::Sub(c255, div255(hn::Mul(alphaLanes(a), ma)))); });
            return true;
        }
        case BlendKind::Additive:
            if (!mod) {
                with(Yes(), No(), [](VB a, VB b) { return saturatedAdd(scale(a, alphaLanes(a)), b); });
            } else {
                const Factors<DB> f(m);
                with(Yes(), No(), [&](VB a, VB b) {
                    const VB t = f.apply(a);
                    return saturatedAdd(scale(t, alphaLanes(t)), b);
                });
            }
            return true;
        case BlendKind::Plus:
            if (!mod) {
                with(No(), No(), [](VB a, VB b) { return saturatedAdd(a, b); });
            } else {
                const Factors<DB> f(m);
                with(Yes(), No(), [&](VB a, VB b) { return saturatedAdd(f.apply(a), b); });
            }
            return true;
        case BlendKind::Invert:
            if (!mod) {
                with(No(), No(), [](VB a, VB b) { return invert(a, b); });
            } else {
                const Factors<DB> f(m);
                with(No(), No(), [&](VB a, VB b) { return invert(f.apply(a), b); });
            }
            return true;
        case BlendKind::Generic: return false;
    }
    return false;
}

}  // namespace blend

bool BlendSpanV(BlendKind kind, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    return blend::withKernel(kind, m, [&](const auto& kernel) { kernel(dst, src, n); });
}

bool BlendRowsV(BlendKind kind, const SpanRows& r, const Modulate& m) {
    return blend::withKernel(kind, m, [&](const auto& kernel) {
        for (int j = 0; j < r.rows; ++j) {
            std::uint8_t* dst = r.dst + j * r.dstStride;
            if (!r.spans) {
                kernel(dst, r.src + j * r.srcStride, r.n);
                continue;
            }
            const std::int32_t* at = r.spans + 3 * static_cast<std::ptrdiff_t>(j);
            if (at[1] > at[0]) kernel(dst + static_cast<std::ptrdiff_t>(at[0]) * 4, r.src + static_cast<std::ptrdiff_t>(at[2]) * 4, at[1] - at[0]);
        }
    });
}

bool BlendPiecesV(BlendKind kind, const BlendPiece* pieces, std::size_t count, const Modulate& m) {
    return blend::withKernel(kind, m, [&](const auto& kernel) {
        for (std::size_t i = 0; i < count; ++i) kernel(pieces[i].dst, pieces[i].src, pieces[i].n);
    });
}

int FilterRowV(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int n, Px* out) {
    const int N = static_cast<int>(hn::Lanes(D32()));
    const DI32 di;
    const DHI32 dh;
    int i = 0;
    for (; i + N <= n; i += N) {
        const VI32 q = weightQ(hn::LoadU(di, weights + i));
        auto half = [&](const std::int32_t* at, VHI32 qHalf) {
            const V32 p = hn::BitCast(D32(), pairsAt(row, at));
            return mixPairs(evenOf(p), oddOf(p), pairWeights(qHalf));
        };
        const V64 lo = half(index + i, hn::LowerHalf(dh, q));
        const V64 hi = half(index + i + N / 2, hn::UpperHalf(dh, q));
        hn::StoreU(lowHalves(lo, hi), D32(), out + i);
    }
    return i;
}

int MixRowsV(const Px* h0, const Px* h1, int wy, int n, Px* out) {
    const int N = static_cast<int>(hn::Lanes(D32()));
    const VI16 q = weightLanes(hn::Set(DI32(), wy));
    int i = 0;
    for (; i + N <= n; i += N) hn::StoreU(lerp(load(h0 + i), load(h1 + i), q), D32(), out + i);
    return i;
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace fw::detail::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fw::detail::simd {

namespace {

// The portable kernels' name, and whether they are in use.
const std::string kPortable = "portable";

struct Choice {
    std::string name;
    bool portable = false;
};

#if defined(HWY_COMPILE_ONLY_STATIC)
#define FW_SIMD_CALL(f) HWY_STATIC_DISPATCH(f)
const char* staticName() { return hwy::TargetName(HWY_STATIC_TARGET); }
Choice& choice() {
    static Choice c{staticName(), false};
    return c;
}
#else
HWY_EXPORT(BlendSpanV);
HWY_EXPORT(BlendRowsV);
HWY_EXPORT(BlendPiecesV);
HWY_EXPORT(FilterRowV);
HWY_EXPORT(MixRowsV);
#define FW_SIMD_CALL(f) HWY_DYNAMIC_DISPATCH(f)

// Targets with real vector kernels that this processor runs, best first, with
// any test choice lifted.
std::vector<std::int64_t> vectorTargets() {
    hwy::SetSupportedTargetsForTest(0);
    std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::erase_if(targets, [](std::int64_t t) { return t == HWY_SCALAR || t == HWY_EMU128; });
    return targets;
}

Choice& choice() {
    static Choice c = [] {
        const std::vector<std::int64_t> targets = vectorTargets();
        return targets.empty() ? Choice{kPortable, true} : Choice{hwy::TargetName(targets.front()), false};
    }();
    return c;
}
#endif

}  // namespace

std::vector<std::string> kernelSets() {
    std::vector<std::string> names{kPortable};
#if defined(HWY_COMPILE_ONLY_STATIC)
    names.push_back(staticName());
#else
    const std::string current = choice().name;
    const std::vector<std::int64_t> targets = vectorTargets();
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) names.push_back(hwy::TargetName(*it));
    useKernelSet(current);
#endif
    return names;
}

bool useKernelSet(const std::string& name) {
    // The first choice is made before any pinning below: making it lifts
    // every pin, and a first call here would lose its own.
    Choice& c = choice();
    if (name == kPortable) {
        c.portable = true;
        c.name = name;
        return true;
    }
#if defined(HWY_COMPILE_ONLY_STATIC)
    if (name != staticName()) return false;
#else
    const std::vector<std::int64_t> targets = vectorTargets();
    const auto wanted = std::find_if(targets.begin(), targets.end(), [&](std::int64_t t) { return name == hwy::TargetName(t); });
    if (wanted == targets.end()) {
        useKernelSet(c.name);  // back to what was in use
        return false;
    }
    // The best target is Highway's own pick; anything else is pinned, and
    // Highway picks again on the next call.
    if (wanted != targets.begin()) hwy::SetSupportedTargetsForTest(*wanted);
#endif
    c.portable = false;
    c.name = name;
    return true;
}

const std::string& kernelSet() { return choice().name; }
bool portable() { return choice().portable; }

bool blendSpan(BlendKind kind, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m) {
    return FW_SIMD_CALL(BlendSpanV)(kind, dst, src, n, m);
}
bool blendRows(BlendKind kind, const SpanRows& rows, const Modulate& m) { return FW_SIMD_CALL(BlendRowsV)(kind, rows, m); }
bool blendPieces(BlendKind kind, const BlendPiece* pieces, std::size_t count, const Modulate& m) {
    return FW_SIMD_CALL(BlendPiecesV)(kind, pieces, count, m);
}
int filterRow(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int n, Px* out) {
    return FW_SIMD_CALL(FilterRowV)(row, index, weights, n, out);
}
int mixRows(const Px* h0, const Px* h1, int wy, int n, Px* out) { return FW_SIMD_CALL(MixRowsV)(h0, h1, wy, n, out); }

}  // namespace fw::detail::simd
#endif  // HWY_ONCE
