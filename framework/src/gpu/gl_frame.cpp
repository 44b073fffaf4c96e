// A frame in a texture of its own (fw/gl_frame.h).
#include "fw/gl_frame.h"

#include <GLES3/gl3.h>
#if !defined(__EMSCRIPTEN__)
#include <EGL/egl.h>
#endif

#include <cstring>
#include <vector>

#include "fw/log.h"

namespace fw {

namespace {

// The renderer keeps track of the state it set; whatever is changed here for a
// copy is put back as it was, so its next frame finds what it left.
class SavedState {
public:
    // Records the state, then sets plain values for the copies below. With a pixel buffer bound,
    // GL would take the pointers given to uploads and reads as offsets into that buffer; a
    // leftover row length would make it step over the wrong number of bytes per row.
    SavedState() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlign_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRow_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign_);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &packRow_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // The scissor box cuts clears and blits as well as draws, so a leftover one would leave
        // part of the target untouched in show().
        glDisable(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlign_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRow_);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlign_);
        glPixelStorei(GL_PACK_ROW_LENGTH, packRow_);
        glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
        if (scissor_) glEnable(GL_SCISSOR_TEST);
        // Skipped when the caller's result is a bound framebuffer, as with bind() and show(); on
        // their failure paths the old bindings do come back.
        if (!keepFramebuffers_) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo_));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo_));
        }
    }
    // The caller binds a framebuffer on purpose: it stays bound.
    void keepFramebuffers() { keepFramebuffers_ = true; }

private:
    GLint texture_ = 0, drawFbo_ = 0, readFbo_ = 0, unpackBuffer_ = 0, packBuffer_ = 0;
    GLint unpackAlign_ = 4, unpackRow_ = 0, packAlign_ = 4, packRow_ = 0;
    GLfloat clear_[4] = {0, 0, 0, 0};
    GLboolean scissor_ = GL_FALSE;
    bool keepFramebuffers_ = false;
};

}  // namespace

GlFrame::~GlFrame() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
}

// The names died with their context, so they are forgotten, not deleted. With both at 0 the
// destructor makes no GL call, and the next bind() creates new ones.
void GlFrame::contextLost() {
    fbo_ = texture_ = 0;
    w_ = h_ = 0;
}

// Makes the frame the bound framebuffer for drawing and reading, with storage allocated again only
// when the size changes. After a failure the framebuffers bound before are bound again.
bool GlFrame::bind(int w, int h) {
    if (w <= 0 || h <= 0) {
        logOnce("glframe-size", "gl frame: a %dx%d frame cannot be made", w, h);
        return false;
    }
    SavedState saved;
    if (!fbo_ || w != w_ || h != h_) {
        GLint maxTexture = 0, maxRenderbuffer = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
        if (w > maxTexture || h > maxTexture || w > maxRenderbuffer || h > maxRenderbuffer) {
            logOnce("glframe-limit", "gl frame: %dx%d is over the GPU's limit of %d a side", w, h,
                    maxTexture < maxRenderbuffer ? maxTexture : maxRenderbuffer);
            return false;
        }
        // A change of size keeps both names: glTexImage2D replaces the old storage under the same
        // texture.
        if (!texture_) glGenTextures(1, &texture_);
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would count
        // as incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            logOnce("glframe-incomplete", "gl frame: the %dx%d framebuffer is incomplete (0x%04x)", w, h,
                    static_cast<unsigned>(status));
            // A zero size matches no valid request, so the next bind() builds the storage again
            // and does not take this framebuffer for a finished one.
            w_ = h_ = 0;
            return false;
        }
        w_ = w;
        h_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    saved.keepFramebuffers();
    return true;
}

bool GlFrame::upload(const Image& picture) {
    if (picture.empty() || picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height * 4) {
        log("gl frame: a %dx%d picture without its pixels is not shown", picture.width, picture.height);
        return false;
    }
    // bind() has a SavedState of its own but leaves the frame bound; this outer one brings back
    // the framebuffers that were bound before the upload.
    SavedState saved;
    if (!bind(picture.width, picture.height)) return false;
    // GL's rows run bottom up: the picture goes in upside down, so that the
    // frame holds it the way the renderer's own frames stand.
    std::vector<std::uint8_t> flipped(picture.pixels.size());
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    // In a picture three rows high, row 0 of the copy comes from row 2 of the picture, row 1 from
    // row 1 and row 2 from row 0.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(flipped.data() + rowBytes * static_cast<std::size_t>(y), picture.row(picture.height - 1 - y),
                    rowBytes);
    // bind() put the earlier texture binding back on its way out, so the frame's texture has to be
    // bound again here.
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    return true;
}

// Fills the whole target with opaque black, then copies the frame into the rectangle given, so
// whatever the rectangle leaves free shows as black bars. The target stays bound afterwards for
// drawing and reading.
bool GlFrame::show(unsigned target, int targetW, int targetH, int x, int y, int w, int h) {
    if (!ready()) return false;
    SavedState saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Top-left rectangle to GL's bottom-left framebuffer coordinates.
    const int y0 = targetH - (y + h);
    (void)targetW;
    // With a target 1000 high, a rectangle at y 100 that is 600 high starts at GL row 300. At
    // equal size the nearest filter copies texels unchanged; otherwise the copy is smoothed.
    glBlitFramebuffer(0, 0, w_, h_, x, y0, x + w, y0 + h, GL_COLOR_BUFFER_BIT,
                      w == w_ && h == h_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    saved.keepFramebuffers();
    return true;
}

// The rows come back from GL bottom up and are turned over, so the picture starts with its top
// row. The caller's picture is replaced only after the read succeeded.
bool GlFrame::read(Image& out) {
    if (!ready()) return false;
    SavedState saved;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    Image bottomUp(w_, h_);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out = Image(w_, h_);
    const std::size_t rowBytes = static_cast<std::size_t>(w_) * 4;
    for (int r = 0; r < h_; ++r) std::memcpy(out.row(r), bottomUp.row(h_ - 1 - r), rowBytes);
    return true;
}

unsigned GlFrame::boundFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return static_cast<unsigned>(bound);
}

void finishGl() { glFinish(); }

// The handle serves as an identity to compare. The Emscripten build includes no EGL here and
// answers null, the same as having no current context.
const void* currentGlContext() {
#if defined(__EMSCRIPTEN__)
    return nullptr;
#else
    const EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
#endif
}

}  // namespace fw
