// A GL context with no window: EGL on Mesa's surfaceless platform, so tests,
// benchmarks and the headless runner can draw through the GPU renderer on a
// machine with no display (Mesa's llvmpipe when there is no GPU either).

#include "fw/gpu.h"

#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
#define QC_HAS_HEADLESS_EGL 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <cstdlib>
#endif

#include <cstdio>
#include <string>

namespace fw {

#if QC_HAS_HEADLESS_EGL

struct HeadlessGlContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

std::string eglFailure(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(std::string* why) {
    auto fail = [&](std::string reason) -> std::unique_ptr<HeadlessGlContext> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    // Without this, libglvnd's EGL may try an X or Wayland display first.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("EGL has no eglGetPlatformDisplayEXT");
    auto impl = std::make_unique<Impl>();
    impl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (impl->display == EGL_NO_DISPLAY) return fail(eglFailure("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(impl->display, &major, &minor)) return fail(eglFailure("eglInitialize"));
    std::unique_ptr<HeadlessGlContext> ctx(new HeadlessGlContext(std::move(impl)));
    Impl& d = *ctx->impl_;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglFailure("eglBindAPI"));
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d.display, configAttribs, &config, 1, &count) || count < 1) {
        // Surfaceless contexts need no surface type; some drivers list no pbuffer configs.
        const EGLint loose[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        if (!eglChooseConfig(d.display, loose, &config, 1, &count) || count < 1)
            return fail("EGL offers no OpenGL ES 3 configuration");
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    d.context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (d.context == EGL_NO_CONTEXT) return fail(eglFailure("eglCreateContext (OpenGL ES 3.0)"));
    if (!ctx->makeCurrent()) return fail(eglFailure("eglMakeCurrent"));
    return ctx;
}

HeadlessGlContext::HeadlessGlContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HeadlessGlContext::~HeadlessGlContext() {
    if (impl_->display == EGL_NO_DISPLAY) return;
    if (impl_->context != EGL_NO_CONTEXT) {
        if (eglGetCurrentContext() == impl_->context)
            eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(impl_->display, impl_->context);
    }
    // The display stays initialised: EGL gives every context of the platform
    // the same one, and terminating it would unload Mesa's driver under them
    // (and leave its few allocations looking lost to a leak checker).
}

bool HeadlessGlContext::makeCurrent() {
    return impl_->context != EGL_NO_CONTEXT &&
           eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context) == EGL_TRUE;
}

std::string HeadlessGlContext::rendererName() const {
    if (eglGetCurrentContext() != impl_->context) return {};
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(version ? version : "?") + " | " + (renderer ? renderer : "?");
}

#else  // no EGL without a window here

struct HeadlessGlContext::Impl {};

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(std::string* why) {
    if (why) *why = "no windowless GL context on this platform";
    return nullptr;
}
HeadlessGlContext::HeadlessGlContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HeadlessGlContext::~HeadlessGlContext() = default;
bool HeadlessGlContext::makeCurrent() { return false; }
std::string HeadlessGlContext::rendererName() const { return {}; }

#endif

}  // namespace fw
