// Sprites: a texture (or part of one) drawn as a quad.
#pragma once

#include <string>

#include "fw/node.h"
#include "fw/texture.h"

namespace fw {

class Sprite : public Node {
public:
    // A missing or damaged picture gives an empty sprite that draws nothing.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* create();
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* texture);

    // Swaps the picture but keeps the sprite's rectangle, and so its size.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // The file name this sprite's picture came from (empty when none).
    const std::string& getTextureFile() const { return file_; }
    void setTextureFile(std::string f) { file_ = std::move(f); }
    // Shows a whole picture, taking its size (frame animations do this).
    void setDisplayFrame(Texture* texture, const std::string& file);
    void setTextureRect(const Rect& pixels);
    const Rect& getTextureRect() const { return rect_; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    // A background: where the frame is larger than the design space (fill),
    // its bleed picture ("NAME_bleed.png" for "NAME.png", the same art carried
    // on around it) is drawn first, unclipped, over its content rectangle
    // widened by kBleedX on the left and right and kBleedY above and below.
    void setBleeds(bool on) { bleeds_ = on; }
    // A background with no bleed of its own (a picture the player saved)
    // borrows another's: `file` is drawn as its bleed instead.
    void setBleedPicture(std::string file) {
        bleedPicture_ = std::move(file);
        bleeds_ = true;
        bleedLooked_ = false;
    }
    bool isBleeding() const { return bleeds_; }
    static constexpr float kBleedX = 128.f, kBleedY = 384.f;
    // "NAME_bleed.png" for "NAME.png"; empty for a name without ".png".
    static std::string bleedFileFor(const std::string& file);

    void draw(DrawContext& ctx, const Affine& toTarget, float opacity) override;

    // Appends the quad for a sub-rectangle of this sprite (in its content
    // points); the progress timer draws through this.
    void drawPart(DrawContext& ctx, const Affine& toTarget, float opacity, const Rect& part) const;

protected:
    void drawBleed(DrawContext& ctx, const Affine& toTarget, float opacity);
    // Place, tint, opacity and blend of one of this sprite's quads.
    void paint(DrawQuad& q, const Affine& toTarget, float opacity) const;

    Ref<Texture> texture_;
    std::string file_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = kBlendNormal;
    bool bleeds_ = false;
    // The bleed picture, looked up when first drawn and again when the picture changes.
    bool bleedLooked_ = false;
    std::string bleedFor_;
    std::string bleedPicture_;
    Ref<Texture> bleed_;
};

}  // namespace fw
