// The GPU module: draws the frame's quad list with OpenGL ES 3.0 / WebGL 2, beside the software renderer.
// Depends on: render (and core), OpenGL ES 3 (GLESv2) and, on the desktop, EGL.
//
// What it draws is what the software renderer draws (fw/render_backend.h): the geometry is
// set up on the CPU as the software renderer sets it up, and the fragment shader samples with
// texelFetch in the software renderer's own integer arithmetic (7-bit bilinear weights, its
// rounding, tint, opacity and coverage). Where GL cannot follow it to the bit:
// - The sample position is computed per fragment in single precision, so a bilinear weight can
//   land one 1/128 step apart where the position sits on a rounding edge (a level, seldom).
// - The blend is GL's fixed-function blend: a result adding two rounded products (the lens,
//   src alpha / one minus src alpha, screen) is rounded by the driver its own way, a level off
//   now and then; blends of one product (normal, erase, additive, one/one, multiply) agree.
// - On the soft edge of a rotated quad under a blend that is not a plain fade, software moves
//   the destination by the coverage towards the blended colour; GL fades the source by the
//   coverage first (by its square root where source alpha is also a factor). The same except
//   where an additive blend saturates: there GL adds more, by at most 64 levels (c * (s + d - 1)).
// Measured under Mesa's llvmpipe: a level at most on every reference case but those edges.
// A picture over the texture limit makes drawToFramebuffer give up the frame (the caller draws
// it in software) and draw() draw it in software. Pictures, canvases, snapshots and shots stay
// on the software renderer: only the frame is drawn here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fw/render_backend.h"

namespace fw {

struct GpuFrameStats {
    int drawCalls = 0;        // glDraw* calls in the last frame
    int textureSwitches = 0;  // glBindTexture calls that changed the bound texture
                              // (of the unit the draws sample; uploads bind on another)
    int runs = 0;             // distinct consecutive texture-and-blend(-and-clip) runs in the list
    std::size_t bytesUploaded = 0;  // texel bytes sent with glTex(Sub)Image2D
                                    // (pictures only, not draw()'s copy of its target)
    std::size_t quads = 0;
    // Wall time the renderer spent on its own before the draw calls: checking the
    // quads, building their instances, hashing changed pictures' rows and uploading them.
    double prepareMs = 0;
};

// Knobs for tests; a real host takes the defaults.
struct GlRendererOptions {
    // When > 0, textures larger than this on a side are treated as over the GPU's limit
    // (the real limit applies when it is smaller).
    int maxTextureSizeOverride = 0;
    // Replaces the fragment shader's source (a test feeds a broken one).
    std::string fragmentShaderOverride;
};

class GlRenderer final : public RenderBackend {
public:
    // Needs an OpenGL ES 3.0 (or WebGL 2) context current on this thread. Null, with one log
    // line saying why, when the context is unusable or a shader fails to compile or link.
    static std::unique_ptr<GlRenderer> create();
    static std::unique_ptr<GlRenderer> create(const GlRendererOptions& options);
    ~GlRenderer() override;
    // Draws into the framebuffer bound now (0 = the window's), w x h pixels: clears it to
    // `clear`, then draws the quads in order. False (one log line) when the frame could not be
    // drawn on the GPU: the caller then draws this frame with the software renderer.
    bool drawToFramebuffer(std::span<const DrawQuad> quads, int w, int h, Color4B clear);
    // RenderBackend: the same through an off-screen framebuffer read back into `target`
    // (blending over target's current pixels), for tests and screenshots.
    void draw(std::span<const DrawQuad> quads, Image& target) override;
    void clear(Image& target, Color4B color) override;
    // Reads the w x h framebuffer bound now into `out` (premultiplied RGBA, rows top down).
    bool readFramebuffer(int w, int h, Image& out);
    // The context and every GL object in it are gone (surface recreated, WebGL context lost):
    // forget every GL name without deleting it; the next draw rebuilds from the pictures.
    void contextLost();
    // After a scene change: drop the textures of pictures the last frame did not use.
    void releaseUnused();
    // glFlush (hands the frame's commands to the GPU) and glFinish (waits until it has drawn them).
    void flush();
    void finish();
    const GpuFrameStats& lastFrame() const;
    std::size_t textureBytes() const;
    // How many textures are held now.
    std::size_t textureCount() const;

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A w x h framebuffer object in the current context, for drawing frames with no window (tests,
// benchmarks, the headless runner): bind() makes it the framebuffer drawToFramebuffer and
// readFramebuffer use. Destroy it while its context is current, or call contextLost first.
class GlOffscreenFramebuffer {
public:
    static std::unique_ptr<GlOffscreenFramebuffer> create(int w, int h);
    ~GlOffscreenFramebuffer();
    bool bind();
    int width() const { return w_; }
    int height() const { return h_; }
    void contextLost() { fbo_ = color_ = 0; }

private:
    GlOffscreenFramebuffer() = default;
    unsigned fbo_ = 0, color_ = 0;
    int w_ = 0, h_ = 0;
};

// An OpenGL ES 3 context without a window (EGL, Mesa's surfaceless platform), current on the
// calling thread while it lives: tests, benchmarks and the headless runner's `--renderer gl`.
// Not available on the web or Android builds (create() gives null there).
class HeadlessGlContext {
public:
    static std::unique_ptr<HeadlessGlContext> create(std::string* why = nullptr);
    ~HeadlessGlContext();
    bool makeCurrent();
    std::string rendererName() const;  // GL_RENDERER / GL_VERSION, for logs

    struct Impl;

private:
    explicit HeadlessGlContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
