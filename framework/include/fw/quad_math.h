// The double-precision geometry every drawing backend sets its quads up with,
// so the software and GPU renderers place and reject quads the same way.
#pragma once

#include <algorithm>
#include <cmath>

#include "fw/types.h"

namespace fw::detail {

inline constexpr double kMaxTexelCoord = 1 << 20;  // keeps texel positions far from float and int limits

struct Map {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty

    Map operator*(const Map& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    double det() const { return a * d - b * c; }
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
               std::isfinite(ty);
    }
};

// A map whose shear is rounding noise against its scale (a quarter turn's
// sine and cosine, say) is made exactly axis-aligned, and says so: both
// renderers must agree on which quads take their axis-aligned path.
inline bool snapAxisAligned(Map& m) {
    const double scale = std::max(std::fabs(m.a) + std::fabs(m.c), std::fabs(m.b) + std::fabs(m.d));
    const bool aligned = std::fabs(m.b) <= 1e-7 * scale && std::fabs(m.c) <= 1e-7 * scale;
    if (aligned) m.b = m.c = 0;
    return aligned;
}

inline bool finiteRect(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// floor/ceil results clamped into [lo, hi] before the conversion, so huge or
// infinite values cannot overflow an int.
inline int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;  // also catches NaN
    if (v > hi) return hi;
    return static_cast<int>(v);
}

// The texels a source rectangle touches in a w x h picture: [x0, x1] x [y0, y1],
// none when x1 < x0 or y1 < y0.
struct TexelSpan {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};
inline TexelSpan texelsTouched(const Rect& r, int w, int h) {
    return {std::max(0, static_cast<int>(std::floor(r.minX()))), std::min(w - 1, static_cast<int>(std::ceil(r.maxX())) - 1),
            std::max(0, static_cast<int>(std::floor(r.minY()))), std::min(h - 1, static_cast<int>(std::ceil(r.maxY())) - 1)};
}

// Texel space to a quad's local points (y up): the top-left texel of `src`
// lands on the top-left corner of `dest`, mirrored inside it by the flips.
inline Map sourceToLocal(const Rect& src, const Rect& dest, bool flipX, bool flipY) {
    Map local;
    const double kx = static_cast<double>(dest.size.width) / src.size.width;
    const double ky = static_cast<double>(dest.size.height) / src.size.height;
    if (flipX) local.a = -kx, local.tx = dest.maxX() + kx * src.minX();
    else local.a = kx, local.tx = dest.minX() - kx * src.minX();
    if (flipY) local.d = ky, local.ty = dest.minY() - ky * src.minY();
    else local.d = -ky, local.ty = dest.maxY() + ky * src.minY();
    return local;
}

}  // namespace fw::detail
