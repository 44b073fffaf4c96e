// What a device's GL surface gives the library's renderer thread, for the Java
// test on a machine without one: a windowless OpenGL ES 3 context (Mesa's
// surfaceless EGL) current on the calling thread, and a framebuffer of the
// surface's size bound in it, which the test reads back.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/gl_frame.h"
#include "fw/gpu.h"
#include "fw/image.h"

namespace {

struct Surface {
    std::unique_ptr<fw::HeadlessGlContext> context;
    std::unique_ptr<fw::GlFrame> framebuffer;
    std::string why;
};

Surface& surface() {
    static Surface s;
    return s;
}

void closeSurface() {
    Surface& s = surface();
    s.framebuffer.reset();  // deleted in its context, which is still current
    s.context.reset();
}

}  // namespace

extern "C" {

// A new context and a w x h framebuffer bound in it; false when none can be
// made (why() says why), as on a machine without EGL.
JNIEXPORT jboolean JNICALL Java_quibbleton_jnitest_GlTestSurface_open(JNIEnv*, jclass, jint w, jint h) {
    closeSurface();
    Surface& s = surface();
    s.context = fw::HeadlessGlContext::create(&s.why);
    if (!s.context) return JNI_FALSE;
    s.framebuffer = std::make_unique<fw::GlFrame>();
    if (!s.framebuffer->bind(w, h)) {
        s.why = "the surface's framebuffer cannot be made";
        closeSurface();
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

// The context and everything in it go; no context is current afterwards.
JNIEXPORT void JNICALL Java_quibbleton_jnitest_GlTestSurface_close(JNIEnv*, jclass) { closeSurface(); }

JNIEXPORT jstring JNICALL Java_quibbleton_jnitest_GlTestSurface_why(JNIEnv* env, jclass) {
    return env->NewStringUTF(surface().why.c_str());
}

JNIEXPORT jstring JNICALL Java_quibbleton_jnitest_GlTestSurface_rendererName(JNIEnv* env, jclass) {
    return env->NewStringUTF(surface().context ? surface().context->rendererName().c_str() : "");
}

// The surface's pixels as ARGB, rows top to bottom (nativeReadFrame's layout).
JNIEXPORT jboolean JNICALL Java_quibbleton_jnitest_GlTestSurface_read(JNIEnv* env, jclass, jintArray argb) {
    Surface& s = surface();
    fw::Image pixels;
    if (!s.framebuffer || !s.framebuffer->read(pixels) || !argb) return JNI_FALSE;
    const std::size_t n = static_cast<std::size_t>(pixels.width) * pixels.height;
    if (static_cast<std::size_t>(env->GetArrayLength(argb)) < n) return JNI_FALSE;
    std::vector<jint> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = pixels.pixels.data() + i * 4;
        out[i] = static_cast<jint>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                   (std::uint32_t{p[1]} << 8) | p[2]);
    }
    env->SetIntArrayRegion(argb, 0, static_cast<jsize>(n), out.data());
    return JNI_TRUE;
}

}  // extern "C"
