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

    void draw(DrawContext& ctx, const Affine& toTarget, float opacity) override;

    // Appends the quad for a sub-rectangle of this sprite (in its content
    // points); the progress timer draws through this.
    void drawPart(DrawContext& ctx, const Affine& toTarget, float opacity, const Rect& part) const;

protected:
    Ref<Texture> texture_;
    std::string file_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = kBlendNormal;
};

}  // namespace fw
