package quibbleton.jnitest;

/** Static methods of every shape the bridge may meet, for the embedded-JVM tests. */
public final class BridgeProbe {
    private static final StringBuilder CALLS = new StringBuilder();

    private BridgeProbe() {}

    private static void record(String what) {
        if (CALLS.length() > 0) CALLS.append('|');
        CALLS.append(what);
    }

    public static void noArgs() { record("noArgs"); }
    public static void two(String a, String b) { record("two:" + a + "," + b); }
    public static BridgeProbe returnsObject() { record("returnsObject"); return new BridgeProbe(); }
    public static String[] returnsArray(String a) { record("returnsArray:" + a); return new String[] {a}; }
    public static int returnsInt(String a) { record("returnsInt:" + a); return a.length(); }
    public static void throwsUp(String why) { record("throwsUp"); throw new IllegalStateException(why); }
    public static void showInterstitialAd() { record("showInterstitialAd"); }
    public static void showMessageBox(String title, String text) { record("box:" + title + "," + text); }
    // Code points, so the test can see exactly what arrived.
    public static void codePoints(String s) {
        StringBuilder b = new StringBuilder("codePoints:");
        s.codePoints().forEach(c -> b.append(Integer.toHexString(c)).append(' '));
        record(b.toString().trim());
    }
    public static String echo(String s) { return s; }

    public static String takeCalls() {
        String s = CALLS.toString();
        CALLS.setLength(0);
        return s;
    }
}
