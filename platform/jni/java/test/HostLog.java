package quibbleton.jnitest;

import java.util.ArrayList;
import java.util.List;

/**
 * The calls the stand-in host classes received, in order, as
 * role.method("arg", ...), the role being the one the game names the class by.
 */
public final class HostLog {
    private static final List<String> CALLS = new ArrayList<>();

    private HostLog() {}

    public static synchronized void record(String role, String method, String... args) {
        StringBuilder b = new StringBuilder(role).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(", ");
            b.append(quote(args[i]));
        }
        CALLS.add(b.append(')').toString());
    }

    public static synchronized List<String> calls() {
        return new ArrayList<>(CALLS);
    }

    static String quote(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }
}
