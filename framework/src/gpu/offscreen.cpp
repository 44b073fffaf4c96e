// A framebuffer object to draw frames into when there is no window.

#include <GLES3/gl3.h>

#include "fw/gpu.h"
#include "fw/log.h"

namespace fw {

std::unique_ptr<GlOffscreenFramebuffer> GlOffscreenFramebuffer::create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    std::unique_ptr<GlOffscreenFramebuffer> f(new GlOffscreenFramebuffer);
    f->w_ = w, f->h_ = h;
    GLint previous = 0;
    // The caller's framebuffer binding is saved here and put back on success and failure alike, so
    // creating a target does not redirect drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &f->color_);
    glBindRenderbuffer(GL_RENDERBUFFER, f->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &f->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, f->fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f->color_);
    // The check reads whichever framebuffer is bound, so it has to come before the old binding
    // returns.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("gpu: a %dx%d off-screen framebuffer is incomplete (0x%04x)", w, h, status);
        // Dropping f runs the destructor, which deletes both GL objects.
        return nullptr;
    }
    return f;
}

// Needs the context that created the objects to be current, since GL names mean nothing outside
// it.
GlOffscreenFramebuffer::~GlOffscreenFramebuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
}

bool GlOffscreenFramebuffer::bind() {
    if (!fbo_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

}  // namespace fw
