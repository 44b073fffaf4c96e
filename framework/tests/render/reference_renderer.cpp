/*
 * Draws quads one after another into an 8-bit target, slowly and without shortcuts. For each quad,
 * drawOne either turns it away or works out its corners, inverse map and texel range once, then
 * visits every target pixel: coverage first, then the sampled or solid source, then the blend with
 * what the target already holds. Colours in between are premultiplied doubles from 0 to 1, but
 * each quad writes bytes back, so the next one reads rounded values and the list order matters.
 */
#include "reference_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace reference {

namespace {

using fw::BlendFactor;

struct Rgba {
    double c[4];  // premultiplied, 0..1
};

Rgba readPixel(const fw::Image& img, int x, int y) {
    const std::uint8_t* p = img.row(y) + x * 4;
    return {{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0}};
}

bool isColour(BlendFactor f) {
    return f == BlendFactor::DstColor || f == BlendFactor::OneMinusDstColor || f == BlendFactor::OneMinusSrcColor;
}

double factor(BlendFactor f, const Rgba& s, const Rgba& d, int ch) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 1;
        case BlendFactor::SrcAlpha: return s.c[3];
        case BlendFactor::OneMinusSrcAlpha: return 1 - s.c[3];
        case BlendFactor::DstColor: return d.c[ch];
        case BlendFactor::OneMinusDstColor: return 1 - d.c[ch];
        case BlendFactor::OneMinusSrcColor: return 1 - s.c[ch];
    }
    // Reached by a value outside the cases above, which then counts as Zero.
    return 0;
}

Rgba blend(fw::BlendFunc f, const Rgba& s, const Rgba& d) {
    Rgba out{};
    for (int ch = 0; ch < 3; ++ch)
        out.c[ch] = std::min(1.0, s.c[ch] * factor(f.src, s, d, ch) + d.c[ch] * factor(f.dst, s, d, ch));
    // A factor that differs per channel has no meaning for alpha, so alpha follows source-over
    // instead. Opaque on opaque then stays opaque, 1 + 1 * (1 - 1) = 1, whatever happens to the
    // colours.
    if (isColour(f.src) || isColour(f.dst)) out.c[3] = s.c[3] + d.c[3] * (1 - s.c[3]);
    else out.c[3] = std::min(1.0, s.c[3] * factor(f.src, s, d, 3) + d.c[3] * factor(f.dst, s, d, 3));
    return out;
}

struct Pt {
    double x, y;
};

Pt apply(const fw::Affine& t, Pt p) { return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty}; }

bool finite(const fw::Affine& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool finite(const fw::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

Rgba bilinear(const fw::Image& img, double u, double v, int x0, int x1, int y0, int y1) {
    // Texel centres sit at half coordinates, hence the shift: u = 2.25 gives fx = 1.75, so texel 1
    // weighs 0.25 and texel 2 weighs 0.75. The clamp repeats the edge texel and keeps texels
    // outside x0..x1 out of the mix.
    const double fx = std::clamp(u - 0.5, double(x0), double(x1));
    const double fy = std::clamp(v - 0.5, double(y0), double(y1));
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const int ix1 = std::min(ix + 1, x1), iy1 = std::min(iy + 1, y1);
    const double wx = fx - ix, wy = fy - iy;
    const Rgba a = readPixel(img, ix, iy), b = readPixel(img, ix1, iy), c = readPixel(img, ix, iy1),
               d = readPixel(img, ix1, iy1);
    Rgba out{};
    for (int ch = 0; ch < 4; ++ch)
        out.c[ch] = (a.c[ch] * (1 - wx) + b.c[ch] * wx) * (1 - wy) + (c.c[ch] * (1 - wx) + d.c[ch] * wx) * wy;
    return out;
}

void drawOne(const fw::DrawQuad& q, fw::Image& target, std::vector<bool>* touched) {
    const fw::Affine& t = q.toTarget;
    if (!finite(t) || !finite(q.dest) || (q.image && !finite(q.src))) return;
    const fw::Rect& dest = q.dest;
    if (!(dest.size.width > 0 && dest.size.height > 0)) return;
    if (q.image && !(q.src.size.width > 0 && q.src.size.height > 0)) return;
    // Formed in double, where the product of two finite floats cannot overflow. At zero the map
    // has no inverse to sample through.
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!(det != 0) || !std::isfinite(det)) return;

    // Corners of dest on the target, in order around the quad.
    const std::array<Pt, 4> corner = {apply(t, {dest.minX(), dest.maxY()}), apply(t, {dest.maxX(), dest.maxY()}),
                                      apply(t, {dest.maxX(), dest.minY()}), apply(t, {dest.minX(), dest.minY()})};
    const double span = std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
    // The limit is relative to the scale, so a half turn whose float sine comes out near 9e-8
    // still counts as upright. A quarter turn has b and c at full size and takes the antialiased
    // branch.
    const bool axisAligned = std::fabs(t.b) <= 1e-7 * span && std::fabs(t.c) <= 1e-7 * span;
    double xmin = corner[0].x, xmax = xmin, ymin = corner[0].y, ymax = ymin;
    for (const Pt& p : corner) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    // Orientation of the corner loop, so that "inside" is positive for every edge.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const Pt& a = corner[i];
        const Pt& b = corner[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    const double orient = area > 0 ? 1 : -1;

    // Target pixel -> local point.
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);

    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (q.image) {
        // Texels the source touches, even in part: minX 1.5 with width 3.25 ends at 4.75 and gives
        // 1..4. A source wholly off the picture ends with x1 < x0 and draws nothing.
        x0 = std::max(0, int(std::floor(q.src.minX())));
        x1 = std::min(q.image->width - 1, int(std::ceil(q.src.maxX())) - 1);
        y0 = std::max(0, int(std::floor(q.src.minY())));
        y1 = std::min(q.image->height - 1, int(std::ceil(q.src.maxY())) - 1);
        if (x1 < x0 || y1 < y0) return;
    }

    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const Pt p{x + 0.5, y + 0.5};
            double cov = 1;
            if (axisAligned) {
                // Half-open on pixel centres: edges at 3.3 and 10.3 take pixels 3 to 9. A centre
                // exactly on an edge shared by two quads belongs to one of them only.
                cov = (p.x >= xmin && p.x < xmax && p.y >= ymin && p.y < ymax) ? 1 : 0;
            } else {
                for (int i = 0; i < 4; ++i) {
                    const Pt& a = corner[i];
                    const Pt& b = corner[(i + 1) % 4];
                    const double len = std::hypot(b.x - a.x, b.y - a.y);
                    // A corner repeated: the quad has collapsed and covers nothing.
                    if (len == 0) {
                        cov = 0;
                        break;
                    }
                    // Signed distance in pixels from the edge to the pixel centre, positive
                    // inside. A centre on an edge gets 0.5 from it, and one on a square corner
                    // 0.25 from the product.
                    const double dist = orient * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
                    cov *= std::clamp(0.5 + dist, 0.0, 1.0);
                }
            }
            if (!(cov > 0)) continue;  // also a quad squashed to nothing by rounding
            Rgba s{};
            if (q.image) {
                const Pt local{ia * p.x + ic * p.y + itx, ib * p.x + id * p.y + ity};
                double fx = (local.x - dest.minX()) / dest.size.width;
                // Local y points up while image rows run down, so the first row lies at
                // dest.maxY().
                double fy = (dest.maxY() - local.y) / dest.size.height;
                if (q.flipX) fx = 1 - fx;
                if (q.flipY) fy = 1 - fy;
                const double u = q.src.minX() + fx * q.src.size.width, v = q.src.minY() + fy * q.src.size.height;
                s = bilinear(*q.image, u, v, x0, x1, y0, y1);
                // Texels are premultiplied but the quad's colour is not: red, green and blue take
                // tint and opacity, alpha takes opacity alone.
                const double op = q.color.a / 255.0;
                s.c[0] *= q.color.r / 255.0 * op;
                s.c[1] *= q.color.g / 255.0 * op;
                s.c[2] *= q.color.b / 255.0 * op;
                s.c[3] *= op;
            } else {
                const double a = q.color.a / 255.0;
                s = {{q.color.r / 255.0 * a, q.color.g / 255.0 * a, q.color.b / 255.0 * a, a}};
            }
            const Rgba d = readPixel(target, x, y);
            const Rgba b = blend(q.blend, s, d);
            std::uint8_t* out = target.row(y) + x * 4;
            for (int ch = 0; ch < 4; ++ch) {
                // Coverage mixes the finished blend with the old pixel instead of scaling the
                // source. For DstColor, Zero with source 0.5 on 0.8 at half coverage this gives
                // 0.6; a scaled source would give 0.2.
                const double v = d.c[ch] + (b.c[ch] - d.c[ch]) * cov;
                out[ch] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            }
            // Set even if the source is fully transparent and the bytes stay the same.
            if (touched) (*touched)[static_cast<std::size_t>(y) * target.width + x] = true;
        }
    }
}

}  // namespace

void draw(std::span<const fw::DrawQuad> quads, fw::Image& target, std::vector<bool>* touched) {
    if (touched) touched->assign(static_cast<std::size_t>(target.width) * target.height, false);
    for (const fw::DrawQuad& q : quads) drawOne(q, target, touched);
}

}  // namespace reference
