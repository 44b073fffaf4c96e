// A canvas: an off-screen picture that nodes are drawn into and that is shown
// like a sprite. What is drawn stays until it is cleared.
#pragma once

#include <string>
#include <vector>

#include "fw/render_backend.h"
#include "fw/sprite.h"

namespace fw {

class RenderTexture : public Sprite {
public:
    // Size in points (one pixel per point).
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws a node, with its own transform, into the canvas (between begin and end).
    void drawNode(Node* node);
    void end();
    void clear(float r, float g, float b, float a);

    // Saves the canvas as a PNG in the writable folder; false (and a log line) on failure.
    bool saveToFile(const std::string& name, bool withAlpha = true);
    Image& image() { return texture_->mutableImage(); }
    bool isDrawing() const { return drawing_; }

private:
    std::vector<DrawQuad> pending_;
    bool drawing_ = false;
};

}  // namespace fw
