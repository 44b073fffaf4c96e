/*
 * Shows a rectangle of a texture as a node and, for backgrounds, a wider bleed picture behind it.
 * rect_ is the part in texels and size_ the box it fills; setTextureRect sets both together. draw
 * lays the bleed down first and then the picture through drawPart, which maps box to texels, cuts
 * off what the texture lacks and queues a quad. paint gives both the same tint, opacity and blend.
 * Without a texture nothing is drawn.
 */
#include "fw/log.h"
#include "fw/sprite.h"

#include <algorithm>

#include "fw/render_backend.h"

namespace fw {

// Returns a sprite even when the picture can't be loaded: it keeps the file name and has no
// texture.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->initWithFile(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    s->initWithTexture(texture);
    s->autorelease();
    return s;
}

Sprite* Sprite::create() { return makeAutoreleased<Sprite>(); }

bool Sprite::init() {
    anchor_ = {0.5f, 0.5f};
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    init();
    file_ = file;
    if (Texture* t = TextureCache::shared().addImage(file)) initWithTexture(t);
    // initWithTexture has replaced file_ with the texture's own name, so the requested one is put
    // back.
    file_ = file;
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    init();
    texture_ = texture;
    if (texture) {
        file_ = texture->name();
        setTextureRect(Rect(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh())));
    }
    return true;
}

// Swaps the picture but keeps a rectangle that already has a size, unlike setDisplayFrame, which
// takes on the size of each new texture.
void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    file_ = texture ? texture->name() : std::string();
    // A sprite that had no picture takes the new one's size.
    if (texture && (rect_.size.width <= 0 || rect_.size.height <= 0))
        setTextureRect(Rect(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh())));
}

void Sprite::setDisplayFrame(Texture* texture, const std::string& file) {
    texture_ = texture;
    file_ = file;
    if (texture)
        setTextureRect(Rect(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh())));
}

void Sprite::setTextureRect(const Rect& pixels) {
    rect_ = pixels;
    size_ = pixels.size;
}

void Sprite::draw(DrawContext& ctx, const Affine& toTarget, float opacity) {
    if (bleeds_ && ctx.bleeds) drawBleed(ctx, toTarget, opacity);
    drawPart(ctx, toTarget, opacity, Rect(0, 0, size_.width, size_.height));
}

void Sprite::paint(DrawQuad& q, const Affine& toTarget, float opacity) const {
    q.toTarget = toTarget;
    const float a = std::clamp(opacity, 0.f, 1.f) * 255.f;
    // The alpha of color_ is not used; opacity alone decides it.
    q.color = Color4B{color_.r, color_.g, color_.b, static_cast<std::uint8_t>(a + 0.5f)};
    q.blend = blend_;
}

std::string Sprite::bleedFileFor(const std::string& file) {
    constexpr std::string_view ext = ".png";
    // The name needs something before the extension: "room.png" gives "room_bleed.png", while
    // ".png" alone gives an empty string.
    if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) return {};
    return file.substr(0, file.size() - ext.size()) + "_bleed.png";
}

void Sprite::drawBleed(DrawContext& ctx, const Affine& toTarget, float opacity) {
    if (!ctx.quads || !texture_ || opacity <= 0.f || size_.width <= 0 || size_.height <= 0) return;
    // A frame of the design space's own shape has no room around it to fill.
    if (!ctx.roomAroundClip()) return;
    const Rect widened(-kBleedX, -kBleedY, size_.width + 2 * kBleedX, size_.height + 2 * kBleedY);
    if (!ctx.onTarget(toTarget.applyToRect(widened))) return;
    // The bleed follows the picture shown now (a patient's room swaps it).
    if (!bleedLooked_ || bleedFor_ != file_) {
        // Remembered even when the search fails, so a missing picture is not looked up again on
        // each frame; a change of file_ triggers a new search.
        bleedLooked_ = true;
        bleedFor_ = file_;
        bleed_ = nullptr;
        const std::string want = bleedPicture_.empty() ? bleedFileFor(file_) : bleedPicture_;
        if (want.empty()) {
            logOnce("bleed-name:" + file_, "background \"%s\" is no .png picture: no bleed drawn", file_.c_str());
        } else if (Texture* t = TextureCache::shared().addImage(want)) {
            bleed_ = t;
        } else {
            logOnce("bleed:" + want, "background \"%s\" has no bleed picture \"%s\": drawn without", file_.c_str(),
                    want.c_str());
        }
    }
    if (!bleed_) return;
    const Image& img = bleed_->image();
    if (img.empty()) return;
    DrawQuad q;
    q.dest = widened;
    q.image = &img;
    q.imageVersion = bleed_->version();
    // Stretched over the widened rectangle whatever its pixel size.
    q.src = Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
    q.flipX = flipX_;
    q.flipY = flipY_;
    paint(q, toTarget, opacity);
    // The bleed belongs outside the normal clip, so it carries its own limits and is pushed
    // directly; ctx.add would cut it back to the clip.
    q.clipped = ctx.bleedClipped;
    q.clip = ctx.bleedClip;
    ctx.quads->push_back(q);
}

void Sprite::drawPart(DrawContext& ctx, const Affine& toTarget, float opacity, const Rect& part) const {
    if (!texture_ || !ctx.quads || opacity <= 0.f) return;
    const int texW = texture_->pixelsWide(), texH = texture_->pixelsHigh();
    if (texW <= 0 || texH <= 0 || size_.width <= 0 || size_.height <= 0 || part.size.width <= 0 || part.size.height <= 0) return;
    // Map the part of the content box to texels; flipping mirrors the part too.
    const float sx = rect_.size.width / size_.width;
    const float sy = rect_.size.height / size_.height;
    float px = part.origin.x, py = part.origin.y;
    // In a box 100 wide, the part from 0 to 30 shows the texels of 70 to 100 when flipped.
    if (flipX_) px = size_.width - part.maxX();
    if (flipY_) py = size_.height - part.maxY();
    // Boxes count y upwards and textures downwards. At scale 1 in a box 100 high, the bottom 25
    // units have py = 0 and start at texel row 100 - 0 - 25 = 75.
    Rect src(rect_.origin.x + px * sx, rect_.origin.y + (size_.height - py - part.size.height) * sy,
             part.size.width * sx, part.size.height * sy);
    Rect dest = part;
    // A texture smaller than the rectangle (a swapped picture) is only drawn where it has texels.
    const float x0 = std::max(src.minX(), 0.f), y0 = std::max(src.minY(), 0.f);
    const float x1 = std::min(src.maxX(), static_cast<float>(texW));
    const float y1 = std::min(src.maxY(), static_cast<float>(texH));
    if (x1 <= x0 || y1 <= y0) return;
    if (x0 != src.minX() || y0 != src.minY() || x1 != src.maxX() || y1 != src.maxY()) {
        // Shrinks dest by the same share as src, so the remaining texels keep their scale. With a
        // rectangle of 100 by 100 on a texture 80 wide and 60 high, dr is 20 and db is 40: the
        // picture fills x from 0 to 80 and y from 40 to 100. Flipping moves the gap to the
        // opposite side, hence the swaps.
        const float kx = dest.size.width / src.size.width, ky = dest.size.height / src.size.height;
        float dl = (x0 - src.minX()) * kx, dr = (src.maxX() - x1) * kx;
        if (flipX_) std::swap(dl, dr);
        float dt = (y0 - src.minY()) * ky, db = (src.maxY() - y1) * ky;
        if (flipY_) std::swap(dt, db);
        dest = Rect(dest.origin.x + dl, dest.origin.y + db, dest.size.width - dl - dr, dest.size.height - dt - db);
        src = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Pictures waiting off the target (hidden far away, say) keep waiting.
    if (!ctx.canShow(toTarget.applyToRect(dest))) return;
    const Image& img = texture_->image();
    if (img.empty()) return;
    DrawQuad q;
    q.image = &img;
    q.imageVersion = texture_->version();
    q.src = src;
    q.dest = dest;
    q.flipX = flipX_;
    q.flipY = flipY_;
    paint(q, toTarget, opacity);
    ctx.add(q);
}

}  // namespace fw
