/*
 * Turns replay text into events and events back into text. parseReplay walks the text line by
 * line, splitWords cuts each line into words, and the word after the time decides how the
 * remaining ones are checked; the first line that breaks a rule ends the parse with its number and
 * a message, and the events gathered so far are dropped. formatReplayEvent goes the other way, one
 * event per call, and quotes free text through quoteReplayWord with escapes that splitWords
 * undoes. The two directions have to stay in step, so a new event word or escape needs a change in
 * both.
 */
#include "replay.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// strtod reports ERANGE for denormals too; those are ordinary, if tiny, numbers.
bool toDouble(const std::string& s, double& out) {
    // strtod on an empty word consumes nothing and leaves `end` at the terminator, which would
    // pass as the number 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The number must fill the whole word. strtod also accepts "inf" and "nan" and turns 1e999
    // into infinity; isfinite refuses all three.
    if (*end != '\0' || !std::isfinite(out)) return false;
    return errno == 0 || (errno == ERANGE && std::fabs(out) <= DBL_MIN);
}

// Reads a finger ID, a decimal number from 0 to 1000000. The upper limit makes the cast to int
// lossless, and `out` is left alone on failure.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// '\r' counts as blank so that the carriage return a CRLF file leaves at the end of each line
// disappears. '\n' need not be here, as parseReplay cuts lines at it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words: '#' outside quotes ends it, a double-quoted word
// keeps its spaces. Returns an error message, empty when the line is fine.
std::string splitWords(const std::string& line, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // A plain word stops at '#' too, so "5 back#note" gives the words "5" and "back" and then
        // ends here.
        if (line[i] == '#') break;
        std::string w;
        // A quote is special only as the first character of a word: ab"c is a plain word that
        // contains a quote. needsQuotes relies on this when it tests only the first character.
        if (line[i] != '"') {
            while (i < line.size() && !isBlank(line[i]) && line[i] != '#') w += line[i++];
            words.push_back(std::move(w));
            continue;
        }
        ++i;
        for (;;) {
            if (i >= line.size()) return "a quoted text has no closing quote";
            const char c = line[i++];
            if (c == '"') break;
            if (c != '\\') {
                w += c;
                continue;
            }
            if (i >= line.size()) return "a quoted text ends in a lone backslash";
            const char e = line[i++];
            if (e == '"' || e == '\\') {
                w += e;
            } else if (e == 'x' && i + 1 < line.size() && hexDigit(line[i]) >= 0 && hexDigit(line[i + 1]) >= 0) {
                // Two hex digits make one byte: \x41 is 4 * 16 + 1 = 65, the letter A. The
                // condition above has made sure that both digits lie within the line.
                w += static_cast<char>(hexDigit(line[i]) * 16 + hexDigit(line[i + 1]));
                i += 2;
            } else {
                return std::string("unknown escape \\") + e + " in a quoted text (\\\" \\\\ \\xHH are known)";
            }
        }
        // After the closing quote only a blank, '#' or the end of the line may follow, so "a"b is
        // an error and not two words.
        if (i < line.size() && !isBlank(line[i]) && line[i] != '#') return "a quoted text runs into the next word";
        // An empty pair of quotes is pushed as an empty word, so it still counts as an argument.
        words.push_back(std::move(w));
    }
    return {};
}

// A checkpoint's name becomes a file name: nothing that could leave the folder.
bool isCheckpointName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // Taken as unsigned char because isalnum is undefined for negative values, which bytes above
    // 0x7f would be where char is signed.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// True for words splitWords would not read back unchanged: an empty one would vanish, a leading
// quote would open a quoted text, a blank would split it and '#' would cut it off. Words with a
// backslash are quoted as well.
bool needsQuotes(const std::string& s) {
    if (s.empty() || s[0] == '"') return true;
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f || c == '#' || c == '\\') return true;
    return false;
}

}  // namespace

std::optional<std::vector<ReplayEvent>> parseReplay(const std::string& text, ReplayError& error) {
    std::vector<ReplayEvent> events;
    int lineNo = 0;
    double lastTime = 0;
    // Captures lineNo by reference, so the error carries the number of the line being read at the
    // moment of the call.
    auto fail = [&](const std::string& msg) -> std::optional<std::vector<ReplayEvent>> {
        error.line = lineNo;
        error.message = msg;
        return std::nullopt;
    };
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        // Blank and comment lines are counted too, so that reported numbers match those in a text
        // editor.
        ++lineNo;
        std::vector<std::string> w;
        if (std::string why = splitWords(line, w); !why.empty()) return fail(why);
        if (w.empty()) continue;
        ReplayEvent e;
        e.line = lineNo;
        if (!toDouble(w[0], e.time) || e.time < 0) return fail("bad time \"" + w[0] + "\"");
        if (e.time > kMaxReplaySeconds) return fail("time \"" + w[0] + "\" is more than a day");
        // Equal times are fine and such events keep their order in the file. ReplaySource depends
        // on this order, since it stops at the first event that is not yet due.
        if (e.time < lastTime) return fail("time goes backwards");
        lastTime = e.time;
        if (w.size() < 2) return fail("missing event after the time");
        const std::string& k = w[1];
        const std::size_t nargs = w.size() - 2;
        if (k == "down" || k == "move" || k == "up" || k == "cancel") {
            e.kind = k == "down"   ? ReplayEvent::Kind::Down
                     : k == "move" ? ReplayEvent::Kind::Move
                     : k == "up"   ? ReplayEvent::Kind::Up
                                   : ReplayEvent::Kind::Cancel;
            // One event may carry several fingers: "down 1 10 20 2 30 40" has six arguments and
            // gives two.
            if (nargs == 0 || nargs % 3 != 0) return fail(k + " needs ID X Y (for each finger)");
            for (std::size_t i = 2; i < w.size(); i += 3) {
                ReplayEvent::Finger f{};
                // Read as doubles so that the range can be tested before narrowing; converting a
                // double beyond float's range is undefined.
                double x, y;
                if (!toInt(w[i], f.id) || !toDouble(w[i + 1], x) || !toDouble(w[i + 2], y))
                    return fail(k + ": bad ID X Y \"" + w[i] + " " + w[i + 1] + " " + w[i + 2] + "\"");
                // A point has to fit the float the game keeps it in.
                if (std::fabs(x) > FLT_MAX || std::fabs(y) > FLT_MAX)
                    return fail(k + ": point \"" + w[i + 1] + " " + w[i + 2] + "\" is beyond the range of float");
                f.x = static_cast<float>(x);
                f.y = static_cast<float>(y);
                e.fingers.push_back(f);
            }
        } else if (k == "back" || k == "background" || k == "foreground") {
            if (nargs != 0) return fail(k + " takes no arguments");
            e.kind = k == "back" ? ReplayEvent::Kind::Back
                     : k == "background" ? ReplayEvent::Kind::Background : ReplayEvent::Kind::Foreground;
        } else if (k == "banner") {
            if (nargs != 1) return fail("banner needs one TEXT (quote a text with spaces or '#')");
            e.kind = ReplayEvent::Kind::Banner;
            e.text = w[2];
        } else if (k == "tilt") {
            if (nargs != 3) return fail("tilt needs AX AY AZ");
            e.kind = ReplayEvent::Kind::Tilt;
            for (int i = 0; i < 3; ++i)
                if (!toDouble(w[2 + i], e.tilt[i])) return fail("tilt: bad number \"" + w[2 + i] + "\"");
        } else if (k == "checkpoint") {
            if (nargs != 1 || !isCheckpointName(w[2]))
                return fail("checkpoint needs one NAME of letters, digits, '_' and '-'");
            e.kind = ReplayEvent::Kind::Checkpoint;
            e.text = w[2];
        } else if (k == "shot" || k == "dump") {
            // A quoted empty text passes the count as one argument, so it needs its own test.
            if (nargs != 1 || w[2].empty()) return fail(k + " needs one FILE");
            e.kind = k == "shot" ? ReplayEvent::Kind::Shot : ReplayEvent::Kind::Dump;
            e.text = w[2];
        } else {
            return fail("unknown event \"" + k + "\"");
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::string quoteReplayWord(const std::string& text) {
    if (!needsQuotes(text)) return text;
    std::string s = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Control characters become \xHH, four characters plus the terminator. A line feed has
            // to be written as \x0A, since parseReplay splits the text into lines before it looks
            // at quotes.
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            s += b;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + '"';
}

std::string formatReplayEvent(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    char buf[96];
    // Frame 1 starts at 0.01666667 s, and rounding to the nearest would write 0.016667, which is
    // later than that start, so the event would slip to frame 2. Rounding down writes 0.016666,
    // which is after frame 0 and due at frame 1.
    std::snprintf(buf, sizeof buf, "%.6f", std::floor(e.time * 1e6) / 1e6);
    std::string s = buf;
    auto fingers = [&](const char* word) {
        s += ' ';
        s += word;
        // Nine digits bring back every float exactly.
        for (const auto& f : e.fingers) {
            std::snprintf(buf, sizeof buf, " %d %.9g %.9g", f.id, static_cast<double>(f.x), static_cast<double>(f.y));
            s += buf;
        }
    };
    switch (e.kind) {
        case K::Down: fingers("down"); break;
        case K::Move: fingers("move"); break;
        case K::Up: fingers("up"); break;
        case K::Cancel: fingers("cancel"); break;
        case K::Back: s += " back"; break;
        case K::Background: s += " background"; break;
        case K::Foreground: s += " foreground"; break;
        case K::Banner: s += " banner " + quoteReplayWord(e.text); break;
        case K::Tilt:
            // Seventeen digits bring back every double exactly. Each number takes at most 24
            // characters, so the three with their spaces and the word need 80 and fit in `buf`.
            std::snprintf(buf, sizeof buf, " tilt %.17g %.17g %.17g", e.tilt[0], e.tilt[1], e.tilt[2]);
            s += buf;
            break;
        case K::Shot: s += " shot " + quoteReplayWord(e.text); break;
        case K::Dump: s += " dump " + quoteReplayWord(e.text); break;
        // Goes out unquoted: the characters isCheckpointName admits never need quotes.
        case K::Checkpoint: s += " checkpoint " + e.text; break;
    }
    return s;
}
