// What a drawing backend has to do: fill a target picture with a list of
// textured quads. The scene graph produces the list; backends know nothing of
// nodes, so a GPU backend can be added beside the software one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fw/image.h"
#include "fw/types.h"

namespace fw {

// Target pixels [x0, x1) x [y0, y1), origin top left.
struct PixelClip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool operator==(const PixelClip&) const = default;
};

// The largest rectangle of `shape`'s proportions inside w x h pixels, centred,
// in whole pixels: where the director puts the design space in a fill frame,
// and the view a letterboxing host shows, so that the two agree to the pixel.
inline PixelClip fitInside(int w, int h, Size shape) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (!(shape.width > 0) || !(shape.height > 0)) return {0, 0, w, h};
    const double scale = std::min(w / static_cast<double>(shape.width), h / static_cast<double>(shape.height));
    const int rw = std::clamp(static_cast<int>(std::lround(shape.width * scale)), 1, w);
    const int rh = std::clamp(static_cast<int>(std::lround(shape.height * scale)), 1, h);
    const int x = (w - rw) / 2, y = (h - rh) / 2;
    return {x, y, x + rw, y + rh};
}

struct DrawQuad {
    // Texture to sample; null fills `dest` with `color` (premultiplied by its alpha).
    const Image* image = nullptr;
    // Which content of `image` the quad samples: its texture's version, which
    // changes with every change of the texels. 0 (unknown) never matches, so a
    // quad without one always counts as a new drawing.
    std::uint64_t imageVersion = 0;
    // Texels to sample, in the image's pixels (origin top left).
    Rect src;
    // Where the texels land, in the quad's local points (origin bottom left, y up):
    // the top-left texel of `src` maps to the top-left corner of `dest`.
    Rect dest;
    bool flipX = false;  // mirror `src` left to right inside `dest`
    bool flipY = false;  // mirror `src` top to bottom inside `dest`
    // Local points to target pixels (origin top left, y down); includes the view
    // mapping from design points to the frame.
    Affine toTarget;
    // Tint in rgb, opacity in a; both multiply the premultiplied texel.
    Color4B color{255, 255, 255, 255};
    BlendFunc blend = kBlendNormal;
    // When set, the quad changes no pixel outside `clip` (a frame larger than
    // the design space keeps what is parked just outside it unseen).
    bool clipped = false;
    PixelClip clip;
};

// Quads moved by whole pixels (what RenderBackend::drawAt's origin does).
void moveQuads(std::span<DrawQuad> quads, int dx, int dy);

// How the software renderer draws a quad (a GPU backend should look the same):
// - Texels are filtered bilinearly, clamped to the texels `src` touches.
// - An axis-aligned quad covers the pixels whose centres lie inside it (left
//   and top edges inclusive), so neighbouring quads tile with no seam and no
//   pixel drawn twice. A rotated or sheared quad gets antialiased edges: each
//   pixel's coverage comes from its distance to the four edges.
// - The colour channels blend as src * S + dst * D with the quad's factors. The
//   alpha channel does the same, except when a factor reads colour (DstColor,
//   OneMinusDstColor, OneMinusSrcColor): then alpha composes as source over,
//   so a colour filter like the inverting lens keeps what it covers opaque.
// - Quads with non-finite numbers, invalid blend factors or a picture whose
//   buffer does not match its size are skipped with a log line; empty ones
//   (zero size, zero opacity under a blend that would not change anything)
//   are skipped silently.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the quads in order into target, blending with what is there.
    virtual void draw(std::span<const DrawQuad> quads, Image& target) = 0;
    // The same for quads whose toTarget and clip lead to pixels `origin` short
    // of the target's (their pixel (x, y) is the target's (x + originX,
    // y + originY)): a design space centred in a larger frame. The software
    // renderer draws such a quad's pixels exactly as at the origin; this
    // default moves the quads and draws them.
    virtual void drawAt(std::span<const DrawQuad> quads, Image& target, int originX, int originY);
    virtual void clear(Image& target, Color4B color) = 0;
    // A whole frame: target filled with `clearColour`, then the quads drawn as
    // drawAt draws them. The default does just that; the software renderer
    // clears inside its bands, or not at all when the first quad hides it.
    virtual void drawCleared(std::span<const DrawQuad> quads, Image& target, Color4B clearColour, int originX = 0,
                             int originY = 0);
    // Bytes the backend keeps of pictures already resampled to the size they
    // are drawn at (see makeSoftwareRenderer).
    virtual std::size_t preparedBytes() const { return 0; }
    // The scene has changed: what the next frame (drawCleared) does not draw
    // the way it was kept need not be kept any longer.
    virtual void sceneChanged() {}
};

// When the frame is not the design size nearly every sprite is stretched, and
// filtering it again every frame is most of the work. So a stretched
// axis-aligned sprite is kept as it came out of the filter, keyed by its
// picture, imageVersion and every sample position, and later frames that
// sample it the same way copy those pixels 1:1. A picture is the same to the
// bit with or without them, so a frame still depends on its draw list alone.
// Kept copies are those of sprites drawn in the last few draws, within
// `preparedBudget` bytes (0: none). The default holds the large pictures of a
// scene at 1080 x 2340: it halves a scene's frame there, while a larger budget
// mostly buys memory and a slower first frame after a scene change.
inline constexpr std::size_t kDefaultPreparedBudget = std::size_t{24} << 20;

// Draws in horizontal bands on `threads` threads (the caller's among them);
// 0 means one per processor this process may use, at most four. The picture
// is the same to the bit whatever the count.
std::unique_ptr<RenderBackend> makeSoftwareRenderer(int threads = 0,
                                                    std::size_t preparedBudget = kDefaultPreparedBudget);

}  // namespace fw
