/*
 * Turns a JSON text from the host into a call of the handler registered under the message's name.
 * deliverHostMessage parses, looks the name up and runs the handler before it returns;
 * parseHostMessage drives a Scanner once, left to right, decoding the name but keeping the params
 * as raw text. A syntax error is kept in the Scanner as a reason, and the false result is passed
 * up to the caller. The handler table is shared by registration and delivery without a lock, so
 * both belong on one thread.
 */
#include "host_messages.h"

#include <map>

#include "fw/log.h"
#include "jni_text.h"

namespace qcjni {

namespace {
// Built on first use, so a static initialiser elsewhere can register a handler before this file's
// own statics are set up.
std::map<std::string, HostMessageHandler>& handlers() {
    static std::map<std::string, HostMessageHandler> h;
    return h;
}

// Just enough JSON to find two members of the top object: values are
// skipped structurally (depth-limited, so a hostile message cannot blow the stack).
class Scanner {
public:
    // Holds a reference, not a copy: the text must outlive the Scanner, so don't pass a temporary.
    explicit Scanner(const std::string& s) : s_(s) {}

    // Only the first reason is kept, so an outer step that fails in turn cannot hide the real
    // cause. The false result lets callers write "return fail(...)".
    bool fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at offset " + std::to_string(i_);
        return false;
    }
    const std::string& error() const { return error_; }

    void ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool atEnd() {
        ws();
        return i_ == s_.size();
    }
    // Records no error on a mismatch, so it can probe for optional tokens; leading whitespace
    // stays consumed either way.
    bool eat(char c) {
        ws();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::size_t pos() const { return i_; }

    // Decodes the escapes into out. On failure out holds whatever was decoded so far, so use it
    // only after true.
    bool string(std::string& out) {
        ws();
        if (i_ >= s_.size() || s_[i_] != '"') return fail("expected a string");
        ++i_;
        out.clear();
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (i_ >= s_.size()) break;
            const char e = s_[i_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo = 0;
                        if (i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
                            i_ += 2;
                            if (!hex4(lo)) return false;
                            cp = (lo >= 0xDC00 && lo <= 0xDFFF) ? 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00) : 0xFFFD;
                        } else {
                            cp = 0xFFFD;
                        }
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        // A low half on its own is no character and has no valid UTF-8 form, hence
                        // the replacement character.
                        cp = 0xFFFD;
                    }
                    qcjni::appendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default: return fail("bad escape in a string");
            }
        }
        return fail("unterminated string");
    }

    // Checks one value and moves just past it without keeping anything. The top object's members
    // start at depth 1, so 64 nested empty arrays pass, while an element inside the innermost one
    // would be at depth 65 and fails.
    bool value(int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        ws();
        if (i_ >= s_.size()) return fail("expected a value");
        const char c = s_[i_];
        if (c == '"') {
            // Decoded only to check the escapes and find the closing quote.
            std::string ignored;
            return string(ignored);
        }
        if (c == '{') {
            ++i_;
            // The empty object is settled here because the loop demands a key each time round;
            // that is also why a trailing comma, as in {"a":1,}, fails.
            if (eat('}')) return true;
            do {
                std::string key;
                if (!string(key)) return false;
                if (!eat(':')) return fail("expected ':'");
                if (!value(depth + 1)) return false;
            } while (eat(','));
            return eat('}') || fail("expected ',' or '}'");
        }
        if (c == '[') {
            ++i_;
            if (eat(']')) return true;
            do {
                if (!value(depth + 1)) return false;
            } while (eat(','));
            return eat(']') || fail("expected ',' or ']'");
        }
        // Only the word's own letters are compared: in "nullx" the x is left over, and the caller
        // rejects it when it finds no comma or closing bracket.
        for (const char* word : {"true", "false", "null"}) {
            const std::string w = word;
            if (s_.compare(i_, w.size(), w) == 0) {
                i_ += w.size();
                return true;
            }
        }
        return number();
    }

    std::string slice(std::size_t from, std::size_t to) const { return s_.substr(from, to - from); }

private:
    static constexpr int kMaxDepth = 64;

    // Starts just after the u. The length check up front covers the four unchecked reads below;
    // "00e9" builds up to 0xE9.
    bool hex4(unsigned& out) {
        if (i_ + 4 > s_.size()) return fail("short \\u escape");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            out <<= 4;
            if (h >= '0' && h <= '9') out |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') out |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') out |= static_cast<unsigned>(h - 'A' + 10);
            else return fail("bad \\u escape");
        }
        return true;
    }
    // Checks the form only and converts nothing, so no size of number can overflow. "-1.5e+3"
    // passes part by part; "1." and "1e" fail for want of digits.
    bool number() {
        const std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        std::size_t digits = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++digits;
        if (digits == 0) {
            // Steps back over a lone minus so that the reported offset is where the value should
            // begin.
            i_ = start;
            return fail("expected a value");
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            std::size_t frac = 0;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++frac;
            if (frac == 0) return fail("bad number");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            std::size_t exp = 0;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, ++exp;
            if (exp == 0) return fail("bad number");
        }
        return true;
    }

    const std::string& s_;
    std::size_t i_ = 0;
    std::string error_;
};
}  // namespace

// Registering a name again replaces its earlier handler.
void addHostMessageHandler(const std::string& name, HostMessageHandler handler) {
    handlers()[name] = std::move(handler);
}
void removeHostMessageHandlers() { handlers().clear(); }

// out is reset first but filled along the way, so after a false result it may hold a name or
// params from before the error. error may be null and is left untouched on success.
bool parseHostMessage(const std::string& json, HostMessage& out, std::string* error) {
    Scanner sc(json);
    out = {};
    bool haveName = false;
    auto done = [&](bool ok) {
        if (!ok && error) *error = sc.error();
        return ok;
    };
    if (!sc.eat('{')) return done(sc.fail("expected an object"));
    if (!sc.eat('}')) {
        do {
            std::string key;
            if (!sc.string(key)) return done(false);
            if (!sc.eat(':')) return done(sc.fail("expected ':'"));
            if (key == "calling_method_name") {
                // Any value but a string fails the whole message. If the member is repeated, the
                // last one wins.
                if (!sc.string(out.name)) return done(false);
                haveName = true;
                // In a do-while loop, continue jumps to the condition, so the comma after the name
                // is still consumed.
                continue;
            }
            // Skipping whitespace before taking the position makes the slice begin at the value
            // itself; value() stops right at its end, so " [1, 2] }" yields "[1, 2]".
            sc.ws();
            const std::size_t from = sc.pos();
            if (!sc.value(1)) return done(false);
            if (key == "calling_method_params") out.params = sc.slice(from, sc.pos());
        } while (sc.eat(','));
        if (!sc.eat('}')) return done(sc.fail("expected ',' or '}'"));
    }
    if (!sc.atEnd()) return done(sc.fail("text after the object"));
    if (!haveName) return done(sc.fail("no \"calling_method_name\""));
    return true;
}

bool deliverHostMessage(const std::string& json) {
    HostMessage m;
    std::string error;
    if (!parseHostMessage(json, m, &error)) {
        fw::log("host message ignored: %s", error.c_str());
        return false;
    }
    // find, unlike operator[], doesn't add an empty handler for each unknown name.
    const auto it = handlers().find(m.name);
    if (it == handlers().end()) {
        fw::log("host message \"%s\": no handler", m.name.c_str());
        return false;
    }
    it->second(m.params);
    return true;
}

}  // namespace qcjni
