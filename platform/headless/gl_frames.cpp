/*
 * Draws the director's frames with the GPU in a windowless context and reads them back into an
 * image, using the software renderer for a frame the GPU fails on. start() makes the context
 * before the renderer. attach() then routes shots, per-frame drawing and the release of pictures
 * through one State, and the destructor takes back the shot writer and the hook.
 */
#include "gl_frames.h"

#include <string>
#include <vector>

#include "fw/director.h"
#include "fw/gpu.h"
#include "fw/image.h"
#include "fw/log.h"
#include "runner.h"

// Members are destroyed in reverse order, so the context, declared first, outlives the renderer
// and the framebuffer.
struct GlFrames::State {
    std::unique_ptr<fw::HeadlessGlContext> context;
    std::unique_ptr<fw::GlRenderer> renderer;
    std::unique_ptr<fw::GlOffscreenFramebuffer> target;
    std::vector<fw::DrawQuad> quads;
    fw::Image frame;
    ShotWriter softwareShots = nullptr;

    // The director's frame as the GPU draws it, read back into `frame`; the
    // software renderer's when the GPU cannot draw this one.
    const fw::Image& draw() {
        auto& d = fw::Director::shared();
        const int w = d.frameWidth(), h = d.frameHeight();
        // A failed create leaves the target null, so the next draw tries again.
        if (!target || target->width() != w || target->height() != h) {
            target.reset();
            target = fw::GlOffscreenFramebuffer::create(w, h);
        }
        d.buildDrawList(quads);
        if (target && target->bind() && renderer->drawToFramebuffer(quads, w, h, {0, 0, 0, 255}) &&
            renderer->readFramebuffer(w, h, frame))
            return frame;
        fw::logOnce("gl-frames:software", "headless: a frame the GPU could not draw is drawn in software");
        d.drawScene(frame);
        return frame;
    }
};

namespace {
// The shot writer is a plain function with no state of its own, so writeGlShot finds the attached
// State here.
GlFrames::State* gState = nullptr;

bool writeGlShot(const std::string& path) {
    if (!fw::savePngFile(path, gState->draw(), false)) {
        fw::log("shot: could not write \"%s\"", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<GlFrames> GlFrames::start() {
    auto s = std::make_unique<State>();
    std::string why;
    s->context = fw::HeadlessGlContext::create(&why);
    if (!s->context) {
        fw::log("headless: no GL context (%s); drawing in software", why.c_str());
        return nullptr;
    }
    s->renderer = fw::GlRenderer::create();
    if (!s->renderer) {
        fw::log("headless: no GPU renderer; drawing in software");
        return nullptr;
    }
    fw::log("headless: drawing frames with %s", s->context->rendererName().c_str());
    return std::unique_ptr<GlFrames>(new GlFrames(std::move(s)));
}

GlFrames::GlFrames(std::unique_ptr<State> s) : state_(std::move(s)) {}

GlFrames::~GlFrames() {
    // An instance that is not the attached one must leave the current writer and hook in place.
    if (gState == state_.get()) {
        gState = nullptr;
        setShotWriter(state_->softwareShots);
        fw::Director::shared().setPicturesReleasedHook(nullptr);
    }
    // GL objects go while their context is current.
    state_->target.reset();
    state_->renderer.reset();
}

void GlFrames::attach(RunOptions& options) {
    gState = state_.get();
    state_->softwareShots = shotWriter();
    setShotWriter(&writeGlShot);
    // The lambda holds a bare State pointer, so drawFrame must not be called once this object is
    // gone.
    options.drawFrame = [s = state_.get()] { s->draw(); };
    fw::Director::shared().setPicturesReleasedHook([s = state_.get()] { s->renderer->releaseUnused(); });
}
