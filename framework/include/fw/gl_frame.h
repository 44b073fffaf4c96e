// A frame of the game kept in a texture of its own, for hosts whose window shows
// it other than 1:1 (a desktop window smaller than the frame, letterbox
// borders), must mend the window without drawing again (uncovered, resized), or
// must put a picture drawn in software on a GL surface (when
// GlRenderer::drawToFramebuffer says no). Part of fw_gpu (fw/gpu.h).
#pragma once

#include "fw/image.h"

namespace fw {

class GlFrame {
public:
    GlFrame() = default;
    // Deletes what it made: the context it was made in must be current (or
    // gone, after contextLost()).
    ~GlFrame();
    GlFrame(const GlFrame&) = delete;
    GlFrame& operator=(const GlFrame&) = delete;

    // Binds the frame's framebuffer as GL_FRAMEBUFFER, w x h pixels (made or
    // resized as needed), so that GlRenderer::drawToFramebuffer draws into it.
    // False, with one log line, when GL cannot make it.
    bool bind(int w, int h);
    // The frame becomes this picture (premultiplied RGBA, rows top down), at its size.
    bool upload(const Image& picture);
    // Copies the frame into framebuffer `target` (targetW x targetH pixels) at
    // the rectangle x, y, w, h (origin top left), stretched with linear
    // filtering, everything around it black. Leaves `target` bound.
    bool show(unsigned target, int targetW, int targetH, int x, int y, int w, int h);
    // The frame's pixels (premultiplied RGBA, rows top down), for screenshots.
    bool read(Image& out);
    // The framebuffer bound for drawing now (a host's surface).
    static unsigned boundFramebuffer();

    int width() const { return w_; }
    int height() const { return h_; }
    // Whether it holds a frame to show.
    bool ready() const { return fbo_ != 0 && w_ > 0 && h_ > 0; }
    // The context went with every name in it: forget them without deleting.
    void contextLost();

private:
    unsigned fbo_ = 0, texture_ = 0;
    int w_ = 0, h_ = 0;
};

// Waits until the GL context current on this thread has done all it was asked
// (benchmarks time submission and drawing apart with it).
void finishGl();

// The OpenGL ES context current on the calling thread (EGL's handle), or null
// when there is none. Always null on the web, whose page owns its one context.
const void* currentGlContext();

}  // namespace fw
