// The GPU frame renderer (fw/gpu.h).

#include "fw/gpu.h"
#include "fw/log.h"

namespace fw {

struct GlRenderer::Impl {
    GpuFrameStats stats;
};

std::unique_ptr<GlRenderer> GlRenderer::create() { return create(GlRendererOptions{}); }
std::unique_ptr<GlRenderer> GlRenderer::create(const GlRendererOptions&) {
    log("gpu: the GL renderer is not built yet; drawing in software");
    return nullptr;
}
GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;
bool GlRenderer::drawToFramebuffer(std::span<const DrawQuad>, int, int, Color4B) { return false; }
void GlRenderer::draw(std::span<const DrawQuad>, Image&) {}
void GlRenderer::clear(Image&, Color4B) {}
bool GlRenderer::readFramebuffer(int, int, Image&) { return false; }
void GlRenderer::contextLost() {}
void GlRenderer::releaseUnused() {}
const GpuFrameStats& GlRenderer::lastFrame() const { return impl_->stats; }
std::size_t GlRenderer::textureBytes() const { return 0; }
std::size_t GlRenderer::textureCount() const { return 0; }

}  // namespace fw
