/*
 * Draws nodes into a texture that can be shown or saved. Between begin and end, drawNode only
 * collects quads, and end hands them to the renderer in one go. clear works on the image at once,
 * so it comes before whatever is still collected. begin itself leaves the earlier picture in
 * place.
 */
#include "fw/render_texture.h"

#include <algorithm>

#include "fw/director.h"
#include "fw/log.h"

namespace fw {

RenderTexture* RenderTexture::create(int w, int h) { return makeAutoreleased<RenderTexture>(w, h); }

bool RenderTexture::init(int w, int h) {
    // Zero and negative sizes become 1, so there is always an image to draw on.
    w = std::clamp(w, 1, kMaxImageSide);
    h = std::clamp(h, 1, kMaxImageSide);
    return initWithTexture(Texture::createWithImage(Image(w, h), {}));
}

void RenderTexture::begin() {
    if (drawing_) log("canvas: begin while already drawing");
    drawing_ = true;
    // A second begin without end drops the quads collected so far.
    pending_.clear();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    if (!drawing_) {
        log("canvas: drawNode outside begin/end ignored");
        return;
    }
    const Image& img = texture_->image();
    // Canvas points to canvas pixels, y flipped; the node brings its own
    // transform (a scene its banner scale) through its visit.
    const Affine toCanvas{1.f, 0.f, 0.f, -1.f, 0.f, static_cast<float>(img.height)};
    Affine parent = toCanvas;
    // A node in a tree appears where its ancestors place it; its own transform is left out here,
    // since visit applies it.
    if (Node* p = node->getParent()) parent = toCanvas * p->nodeToWorldTransform();
    DrawContext ctx;
    ctx.quads = &pending_;
    ctx.target = Size(static_cast<float>(img.width), static_cast<float>(img.height));
    // Quads keep plain pointers to images, so the pictures drawn must live until end.
    node->visit(ctx, parent, 1.f);
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Director::shared().renderer().draw(pending_, texture_->mutableImage());
    pending_.clear();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    const float aa = std::clamp(a, 0.f, 1.f);
    // Colour is stored multiplied by alpha: (1, 0, 0, 0.5) becomes (128, 0, 0, 128).
    Director::shared().renderer().clear(texture_->mutableImage(), Color4B{ch(r * aa), ch(g * aa), ch(b * aa), ch(aa)});
}

bool RenderTexture::saveToFile(const std::string& name, bool withAlpha) {
    const std::string path = FileUtils::shared().writableFile(name);
    if (!savePngFile(path, texture_->image(), withAlpha)) {
        log("canvas: could not save \"%s\"", path.c_str());
        return false;
    }
    return true;
}

}  // namespace fw
