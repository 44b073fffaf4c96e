package quibbleton.jnitest;

/**
 * A GL surface for the test on a machine without a device: a windowless GL
 * context current on the calling thread with a framebuffer bound as the
 * surface (libquibbleton_jni_gltest, tests/gl_test_surface.cpp).
 */
public final class GlTestSurface {
    private GlTestSurface() {}

    private static boolean loaded = false;
    private static String loadFailure = "";

    /** Loads the helper; false (see why()) when it is not there. */
    public static boolean load() {
        if (loaded) return true;
        try {
            System.loadLibrary("quibbleton_jni_gltest");
            loaded = true;
        } catch (UnsatisfiedLinkError e) {
            loadFailure = e.getMessage();
        }
        return loaded;
    }

    public static String failure() { return loaded ? why() : loadFailure; }

    // A new context current on this thread, with a w x h framebuffer bound.
    public static native boolean open(int w, int h);
    // The context goes; none is current afterwards.
    public static native void close();
    public static native String why();
    public static native String rendererName();
    // The surface as ARGB, rows top to bottom.
    public static native boolean read(int[] argb);
}
