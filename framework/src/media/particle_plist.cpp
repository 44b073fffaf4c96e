// Reader for particle descriptions stored as XML property lists.
//
// The files come from asset tools and, in principle, from anywhere, so the XML
// reader is deliberately small and strict: it knows elements, attributes,
// text, entity references, CDATA, comments, processing instructions and a
// DOCTYPE, and it refuses everything else. Depth and input size are capped so
// that a hostile file costs bounded time and memory.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fw/log.h"
#include "fw/particle_config.h"

namespace fw {
namespace {

// An input of exactly this size still passes. parseParticlePlist checks the size before any
// parsing, and loadParticlePlistFile sizes its read buffer from the same constant.
constexpr std::size_t kMaxInputBytes = 1u << 20;
// The root element is depth 1, so an element at depth 17 is refused. Validation later recurses
// over the same tree, so this also bounds its stack use.
constexpr int kMaxDepth = 16;

// One element of the parsed tree; each node owns its children by value. Text from before, between
// and after children, comments and CDATA is joined into one string, so "12<!-- x -->3" reads as
// "123".
struct XmlNode {
    std::string name;
    std::string text;  // character data directly inside this element, entities decoded
    std::vector<XmlNode> children;
    std::size_t offset = 0;  // where the start tag begins, for error lines
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Bytes from 0x80 up are accepted one by one, which lets multi-byte UTF-8 names through without
// decoding them. The cast matters because plain char may be signed.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// An empty string counts as all space, so an element with no text passes the checks that use this.
bool allSpace(std::string_view s) {
    for (char c : s)
        if (!isSpace(c)) return false;
    return true;
}

// Does no range check of its own: decodeText must have refused surrogates and values above
// 0x10FFFF first. For example 0xE9 takes the second branch and becomes the bytes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A recursive-descent parser with one cursor, pos_. On success a parse method leaves the cursor
// just past what it read; on failure it has set error_ and returns false, and callers return at
// once, so the first error is the one reported. The input is only viewed, so the caller's bytes
// must outlive the reader.
class XmlReader {
public:
    explicit XmlReader(std::string_view in) : in_(in) {}

    bool parseDocument(XmlNode& root) {
        // A UTF-8 byte order mark is accepted only here. It is not whitespace, so skipMisc would
        // stop on it and the root check would fail.
        if (in_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        if (!skipMisc(true)) return false;
        if (pos_ >= in_.size() || in_[pos_] != '<') return fail(pos_, "no root element");
        if (!parseElement(root, 1)) return false;
        // After the root, comments, processing instructions and space may follow but no DOCTYPE.
        // The cursor must then stand at the very end, which rules out a second root or trailing
        // text.
        if (!skipMisc(false)) return false;
        if (pos_ != in_.size()) return fail(pos_, "content after the root element");
        return true;
    }

    const std::string& error() const { return error_; }

    // Counts line feeds from the start of the input on each call, which is affordable because it
    // runs only when an error is built. CR LF counts as one line, and an offset past the end gives
    // the last line.
    std::size_t lineOf(std::size_t offset) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < offset && i < in_.size(); ++i)
            if (in_[i] == '\n') ++line;
        return line;
    }

private:
    // Returns false so that callers can write "return fail(...)". The format attribute says 3 and
    // 4 because the implicit this is argument 1. Messages longer than 255 characters are cut.
    bool fail(std::size_t at, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
        char msg[256];
        std::va_list args;
        va_start(args, fmt);
        std::vsnprintf(msg, sizeof msg, fmt, args);
        va_end(args);
        error_ = "line " + std::to_string(lineOf(at)) + ": " + msg;
        return false;
    }

    // Relies on pos_ never passing the end of the input, since substr throws beyond it. Near the
    // end the slice is shorter than s, so the comparison is simply false.
    bool startsWith(std::string_view s) const { return in_.substr(pos_, s.size()) == s; }
    void skipSpace() {
        while (pos_ < in_.size() && isSpace(in_[pos_])) ++pos_;
    }

    // Moves past `terminator`, which must come before the end.
    bool skipPast(std::string_view terminator, std::size_t from, const char* what) {
        const std::size_t end = in_.find(terminator, pos_);
        // The error points at the opening of the construct rather than at the end of the input,
        // because that is where the missing terminator has to be looked for.
        if (end == std::string_view::npos) return fail(from, "unterminated %s", what);
        pos_ = end + terminator.size();
        return true;
    }

    // Skips the declaration without interpreting it. Entities declared inside are not recorded, so
    // a later reference to one fails as unknown and nothing can expand recursively. In <!DOCTYPE
    // plist [<!ENTITY a "x>">]> the first two '>' are passed over, one for being quoted and one
    // for being inside brackets.
    bool skipDoctype() {
        const std::size_t start = pos_;
        pos_ += 9;  // "<!DOCTYPE"
        int bracket = 0;
        char quote = 0;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++bracket;
            } else if (c == ']') {
                if (--bracket < 0) return fail(start, "stray ']' in DOCTYPE");
            } else if (c == '>' && bracket == 0) {
                return true;
            }
        }
        return fail(start, "unterminated DOCTYPE");
    }

    // Whitespace, comments and processing instructions around the root element.
    bool skipMisc(bool doctypeAllowed) {
        // Stops with true at the first thing it does not recognise, including the end of input;
        // parseDocument decides whether that is acceptable.
        for (;;) {
            skipSpace();
            const std::size_t at = pos_;
            // The <?xml ...?> declaration is skipped here like any other instruction, so an
            // encoding named in it has no effect.
            if (startsWith("<?")) {
                if (!skipPast("?>", at, "processing instruction")) return false;
            } else if (startsWith("<!--")) {
                // Step over the opener before searching. Otherwise the dashes of "<!-->" would
                // serve as both start and end of the comment.
                pos_ += 4;
                if (!skipPast("-->", at, "comment")) return false;
            } else if (startsWith("<!DOCTYPE")) {
                if (!doctypeAllowed) return fail(at, "misplaced DOCTYPE");
                if (!skipDoctype()) return false;
                // A second DOCTYPE is then refused as misplaced.
                doctypeAllowed = false;
            } else {
                return true;
            }
        }
    }

    // Replaces the content of out. The first character has a narrower set than the rest: digits,
    // '-' and '.' may appear in a name but not begin it.
    bool readName(std::string& out) {
        const std::size_t start = pos_;
        if (pos_ >= in_.size() || !isNameStart(in_[pos_])) return fail(start, "expected a name");
        while (pos_ < in_.size() && isNameChar(in_[pos_])) ++pos_;
        out.assign(in_.substr(start, pos_ - start));
        return true;
    }

    bool checkChar(char c, std::size_t at) {
        // Compared as unsigned, because UTF-8 bytes are negative where char is signed and would
        // otherwise look like control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return fail(at, "control character 0x%02x", u);
        return true;
    }

    // Decodes raw character data (text or attribute value) into out.
    bool decodeText(std::string_view raw, std::size_t base, std::string& out) {
        // Appends to out, so successive runs of text in one element accumulate. Decoded output is
        // not scanned again: "&amp;lt;" yields the four characters "&lt;", not "<". Here base is
        // the offset of raw in the whole input, needed for error lines.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (!checkChar(c, base + i)) return false;
            if (c != '&') {
                out += c;
                continue;
            }
            const std::size_t semi = raw.find(';', i + 1);
            // At most 11 characters may stand between '&' and ';'. The longest ordinary form,
            // "&#x10FFFF;", has 8, and the limit keeps a lone '&' from pairing with a distant
            // semicolon.
            if (semi == std::string_view::npos || semi - i > 12) return fail(base + i, "unterminated entity reference");
            const std::string_view ent = raw.substr(i + 1, semi - i - 1);
            if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "amp") out += '&';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (ent.size() >= 2 && ent[0] == '#') {
                // Only a lower-case x selects hexadecimal. "&#X41;" is read as decimal, stops at
                // the X and is refused.
                const bool hex = ent[1] == 'x';
                const std::string_view digits = ent.substr(hex ? 2 : 1);
                std::uint32_t cp = 0;
                // For an unsigned target from_chars takes no sign and no leading space, and it
                // reports overflow. The pointer test below catches trailing junk such as "&#12z;".
                const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
                if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size())
                    return fail(base + i, "bad character reference");
                // Refuses NUL and the other control codes, surrogate halves and values past the
                // Unicode range, so a reference cannot bring in a character that checkChar would
                // refuse in raw form.
                const bool valid = (cp == 0x9 || cp == 0xA || cp == 0xD || cp >= 0x20) && cp <= 0x10FFFF &&
                                   !(cp >= 0xD800 && cp <= 0xDFFF);
                if (!valid) return fail(base + i, "character reference to an invalid code point");
                appendUtf8(out, cp);
            } else {
                return fail(base + i, "unknown entity '&%.*s;'", static_cast<int>(ent.size()), ent.data());
            }
            // The loop's own increment then steps past the semicolon.
            i = semi;
        }
        return true;
    }

    // Starts right after the element name and ends just past '>' or '/>'. selfClosed tells
    // parseElement whether content and an end tag follow.
    bool parseAttributes(bool& selfClosed) {
        for (;;) {
            // Recorded before the space is skipped, because it is needed only if another attribute
            // follows: <a b="1"c="2"> is refused while <a b="1"> needs no space before '>'.
            const bool hadSpace = pos_ < in_.size() && isSpace(in_[pos_]);
            skipSpace();
            if (pos_ >= in_.size()) return fail(pos_, "unterminated start tag");
            if (startsWith("/>")) {
                pos_ += 2;
                selfClosed = true;
                return true;
            }
            if (in_[pos_] == '>') {
                ++pos_;
                selfClosed = false;
                return true;
            }
            if (!hadSpace) return fail(pos_, "expected whitespace before an attribute");
            std::string attrName;
            if (!readName(attrName)) return false;
            skipSpace();
            if (pos_ >= in_.size() || in_[pos_] != '=') return fail(pos_, "expected '=' after attribute %s", attrName.c_str());
            ++pos_;
            skipSpace();
            if (pos_ >= in_.size() || (in_[pos_] != '"' && in_[pos_] != '\'')) return fail(pos_, "expected a quoted value");
            const char quote = in_[pos_++];
            // Only the quote character that opened the value can close it, so the other kind may
            // appear inside.
            const std::size_t end = in_.find(quote, pos_);
            if (end == std::string_view::npos) return fail(pos_, "unterminated attribute value");
            const std::string_view raw = in_.substr(pos_, end - pos_);
            if (raw.find('<') != std::string_view::npos) return fail(pos_, "'<' in an attribute value");
            std::string ignored;  // plist attributes (version) carry nothing we use
            // The value is thrown away, but decoding it still refuses bad entities and control
            // characters in attributes.
            if (!decodeText(raw, pos_, ignored)) return false;
            pos_ = end + 1;
        }
    }

    // Expects the cursor on '<' and fills node from its start tag to its end tag, calling itself
    // for child elements. An error anywhere below unwinds the whole recursion.
    bool parseElement(XmlNode& node, int depth) {
        node.offset = pos_;
        // Tested before anything is read, so the depth of the call stack is capped whatever the
        // input holds.
        if (depth > kMaxDepth) return fail(pos_, "elements nested deeper than %d", kMaxDepth);
        ++pos_;  // '<'
        if (!readName(node.name)) return false;
        bool selfClosed = false;
        if (!parseAttributes(selfClosed)) return false;
        // <string/> therefore looks the same as <string></string>: no text and no children.
        if (selfClosed) return true;

        for (;;) {
            if (pos_ >= in_.size()) return fail(node.offset, "<%s> is never closed", node.name.c_str());
            const std::size_t at = pos_;
            // The order of these tests matters. Comments and CDATA also begin with "<!", and every
            // form of markup begins with '<', so the longer openers must be tried first.
            if (startsWith("</")) {
                pos_ += 2;
                std::string closing;
                if (!readName(closing)) return false;
                if (closing != node.name)
                    return fail(at, "</%s> closes <%s>", closing.c_str(), node.name.c_str());
                skipSpace();
                if (pos_ >= in_.size() || in_[pos_] != '>') return fail(pos_, "expected '>'");
                ++pos_;
                return true;
            }
            if (startsWith("<!--")) {
                pos_ += 4;
                if (!skipPast("-->", at, "comment")) return false;
            } else if (startsWith("<![CDATA[")) {
                pos_ += 9;
                const std::size_t end = in_.find("]]>", pos_);
                if (end == std::string_view::npos) return fail(at, "unterminated CDATA section");
                // CDATA content is taken literally, so "&amp;" stays five characters. decodeText
                // is bypassed, hence the separate check for control characters.
                for (std::size_t i = pos_; i < end; ++i)
                    if (!checkChar(in_[i], i)) return false;
                node.text.append(in_.substr(pos_, end - pos_));
                pos_ = end + 3;
            } else if (startsWith("<?")) {
                if (!skipPast("?>", at, "processing instruction")) return false;
            } else if (startsWith("<!")) {
                return fail(at, "unexpected markup declaration");
            } else if (in_[pos_] == '<') {
                node.children.emplace_back();
                // The reference to the new child stays valid during the call, because the
                // recursion grows only the child's own vector and not this one.
                if (!parseElement(node.children.back(), depth + 1)) return false;
            } else {
                std::size_t end = in_.find('<', pos_);
                // Text that runs to the end of input is still decoded; the next turn of the loop
                // then reports the element as never closed.
                if (end == std::string_view::npos) end = in_.size();
                if (!decodeText(in_.substr(pos_, end - pos_), pos_, node.text)) return false;
                pos_ = end;
            }
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::string error_;
};

// ---------------------------------------------------------------------------
// Property-list values

bool isScalarValue(const std::string& n) {
    // The content of these is not checked here beyond holding no child elements. Whether a number
    // parses is settled later, and only for the keys that are used.
    return n == "real" || n == "integer" || n == "string" || n == "date" || n == "data";
}

// Errors name the line of the offending element.
struct Where {
    // Holds references only, so it must not outlive the reader and the error string it was built
    // from.
    const XmlReader& reader;
    std::string& err;
    bool fail(const XmlNode& at, const std::string& msg) const {
        err = "line " + std::to_string(reader.lineOf(at.offset)) + ": " + msg;
        return false;
    }
};

// Declared ahead because dictionaries and values validate each other recursively.
bool validateValue(const XmlNode& v, const Where& w);

// Establishes the layout that applyDict relies on: children alternate between key and value, and
// the count is even. Nested values under unused keys are checked as well, so a malformed one
// rejects the file.
bool validateDict(const XmlNode& d, const Where& w) {
    if (!allSpace(d.text)) return w.fail(d, "text directly inside <dict>");
    for (std::size_t i = 0; i < d.children.size(); i += 2) {
        const XmlNode& k = d.children[i];
        if (k.name != "key") return w.fail(k, "<" + k.name + "> where a <key> belongs in <dict>");
        if (!k.children.empty()) return w.fail(k, "markup inside <key>");
        // Must come before the access to children[i + 1] below. With the children key, real, key
        // the loop reaches i = 2 and reports the last key.
        if (i + 1 >= d.children.size()) return w.fail(k, "key '" + k.text + "' has no value");
        if (!validateValue(d.children[i + 1], w)) return false;
    }
    return true;
}

bool validateValue(const XmlNode& v, const Where& w) {
    if (v.name == "dict") return validateDict(v, w);
    if (v.name == "array") {
        if (!allSpace(v.text)) return w.fail(v, "text directly inside <array>");
        for (const XmlNode& c : v.children)
            if (!validateValue(c, w)) return false;
        return true;
    }
    if (v.name == "true" || v.name == "false") {
        if (!v.children.empty() || !allSpace(v.text)) return w.fail(v, "<" + v.name + "> must be empty");
        return true;
    }
    if (isScalarValue(v.name)) {
        if (!v.children.empty()) return w.fail(v, "markup inside <" + v.name + ">");
        return true;
    }
    // A <key> placed inside an <array> also ends up here.
    return w.fail(v, "unknown property-list element <" + v.name + ">");
}

// Parses a decimal number the way property lists write them. Overflow becomes
// infinity and underflow zero, so that the range checks below can clamp them.
bool parseNumber(std::string_view s, double& out) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    // The sign is taken off by hand because from_chars does not accept a leading '+'.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A second sign must be refused here, since the parser below would accept the '-' in "+-5".
    if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    double v = 0;
#if defined(__cpp_lib_to_chars)
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used up, so "12px" is refused. "inf" and "nan" are valid input to
    // from_chars and pass; applyFloat and applyDict deal with those values.
    if (res.ptr != s.data() + s.size()) return false;
    const bool outOfRange = res.ec == std::errc::result_out_of_range;
    const bool bad = !outOfRange && res.ec != std::errc();
#else
    // libc++ before 17 (the web build's) has no floating-point from_chars.
    // strtod reads the same decimal forms here (the C locale); hexadecimal
    // floats it would also take are refused as from_chars refuses them.
    if (s.find_first_of("xX") != std::string_view::npos) return false;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string copy(s);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // be misread.
    errno = 0;
    v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    const bool outOfRange = errno == ERANGE;
    const bool bad = false;
#endif
    if (outOfRange) {
        // The range error does not say which way the value went, so the exponent's sign decides:
        // "1e999" becomes infinity and "1e-999" becomes zero.
        const std::size_t e = s.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (bad) {
        return false;
    }
    // Applied last, so "-1e999" becomes minus infinity and is clamped to the lower bound of its
    // key.
    out = negative ? -v : v;
    return true;
}

// Booleans count as 1 and 0, and a number written as <string> is accepted. Dates, data, arrays and
// dictionaries return false, which makes applyDict reject the file.
bool numberOf(const XmlNode& v, double& out) {
    if (v.name == "true") {
        out = 1;
        return true;
    }
    if (v.name == "false") {
        out = 0;
        return true;
    }
    if (v.name != "real" && v.name != "integer" && v.name != "string") return false;
    return parseNumber(v.text, out);
}

// ---------------------------------------------------------------------------
// Keys

constexpr float kBig = 1e6f;

// Maps one key to one float. field returns the address inside whichever config it is given, which
// lets the table reach nested members such as gravity.x. Both bounds are inclusive.
struct FloatKey {
    const char* name;
    float* (*field)(ParticleConfig&);
    float lo, hi;
    // Negative values stand for "keep the start value" (end size and radius)
    // or "forever" (duration); all of them are folded to -1.
    bool negativeIsMinusOne = false;
};

// The lambda captures nothing, so it converts to the plain function pointer in FloatKey. expr is
// pasted after "c.", so a dotted path works too.
#define QC_FIELD(expr) [](ParticleConfig& c) -> float* { return &c.expr; }

// Key names must match exactly, including case. Several differ from the field they fill: maxRadius
// sets startRadius and minRadius sets endRadius. Rows that leave out the last value do not fold
// negatives.
const FloatKey kFloatKeys[] = {
    {"duration", QC_FIELD(duration), -1.f, kBig, true},
    {"emissionRate", QC_FIELD(emissionRate), 0.f, kBig},
    {"particleLifespan", QC_FIELD(life), 0.f, kBig},
    {"particleLifespanVariance", QC_FIELD(lifeVar), -kBig, kBig},
    {"angle", QC_FIELD(angle), -kBig, kBig},
    {"angleVariance", QC_FIELD(angleVar), -kBig, kBig},
    {"startParticleSize", QC_FIELD(startSize), 0.f, kBig},
    {"startParticleSizeVariance", QC_FIELD(startSizeVar), -kBig, kBig},
    {"finishParticleSize", QC_FIELD(endSize), -1.f, kBig, true},
    {"finishParticleSizeVariance", QC_FIELD(endSizeVar), -kBig, kBig},
    {"rotationStart", QC_FIELD(startSpin), -kBig, kBig},
    {"rotationStartVariance", QC_FIELD(startSpinVar), -kBig, kBig},
    {"rotationEnd", QC_FIELD(endSpin), -kBig, kBig},
    {"rotationEndVariance", QC_FIELD(endSpinVar), -kBig, kBig},
    {"startColorRed", QC_FIELD(startColor.r), 0.f, 1.f},
    {"startColorGreen", QC_FIELD(startColor.g), 0.f, 1.f},
    {"startColorBlue", QC_FIELD(startColor.b), 0.f, 1.f},
    {"startColorAlpha", QC_FIELD(startColor.a), 0.f, 1.f},
    {"startColorVarianceRed", QC_FIELD(startColorVar.r), -1.f, 1.f},
    {"startColorVarianceGreen", QC_FIELD(startColorVar.g), -1.f, 1.f},
    {"startColorVarianceBlue", QC_FIELD(startColorVar.b), -1.f, 1.f},
    {"startColorVarianceAlpha", QC_FIELD(startColorVar.a), -1.f, 1.f},
    {"finishColorRed", QC_FIELD(endColor.r), 0.f, 1.f},
    {"finishColorGreen", QC_FIELD(endColor.g), 0.f, 1.f},
    {"finishColorBlue", QC_FIELD(endColor.b), 0.f, 1.f},
    {"finishColorAlpha", QC_FIELD(endColor.a), 0.f, 1.f},
    {"finishColorVarianceRed", QC_FIELD(endColorVar.r), -1.f, 1.f},
    {"finishColorVarianceGreen", QC_FIELD(endColorVar.g), -1.f, 1.f},
    {"finishColorVarianceBlue", QC_FIELD(endColorVar.b), -1.f, 1.f},
    {"finishColorVarianceAlpha", QC_FIELD(endColorVar.a), -1.f, 1.f},
    {"sourcePositionVariancex", QC_FIELD(sourcePositionVar.x), -kBig, kBig},
    {"sourcePositionVariancey", QC_FIELD(sourcePositionVar.y), -kBig, kBig},
    {"gravityx", QC_FIELD(gravity.x), -kBig, kBig},
    {"gravityy", QC_FIELD(gravity.y), -kBig, kBig},
    {"speed", QC_FIELD(speed), -kBig, kBig},
    {"speedVariance", QC_FIELD(speedVar), -kBig, kBig},
    {"radialAcceleration", QC_FIELD(radialAccel), -kBig, kBig},
    {"radialAccelVariance", QC_FIELD(radialAccelVar), -kBig, kBig},
    {"tangentialAcceleration", QC_FIELD(tangentialAccel), -kBig, kBig},
    {"tangentialAccelVariance", QC_FIELD(tangentialAccelVar), -kBig, kBig},
    {"maxRadius", QC_FIELD(startRadius), -kBig, kBig},
    {"maxRadiusVariance", QC_FIELD(startRadiusVar), -kBig, kBig},
    {"minRadius", QC_FIELD(endRadius), -kBig, kBig},
    {"minRadiusVariance", QC_FIELD(endRadiusVar), -kBig, kBig},
    {"rotatePerSecond", QC_FIELD(rotatePerSecond), -kBig, kBig},
    {"rotatePerSecondVariance", QC_FIELD(rotatePerSecondVar), -kBig, kBig},
};

#undef QC_FIELD

void applyFloat(const FloatKey& k, double v, ParticleConfig& cfg) {
    float* f = k.field(cfg);
    // NaN has to be caught first: it compares false with both bounds and would slip through the
    // range check into the config.
    if (std::isnan(v)) {
        log("particle plist: %s is not a number, keeping %g", k.name, static_cast<double>(*f));
        return;
    }
    // Comes before the clamp, so a duration of -0.5 or -7 becomes -1 without a log line.
    if (k.negativeIsMinusOne && v < 0) {
        *f = -1.f;
        return;
    }
    // Infinity from an overflowed number is caught here and becomes the bound, 1e6 for most keys.
    if (v < k.lo || v > k.hi) {
        const double clamped = v < k.lo ? k.lo : k.hi;
        log("particle plist: %s %g out of range, clamped to %g", k.name, v, clamped);
        v = clamped;
    }
    *f = static_cast<float>(v);
}

// GL blend enums as the emitter files store them, for premultiplied colour.
std::optional<BlendFactor> blendFactorFromGl(long gl) {
    switch (gl) {
        case 0: return BlendFactor::Zero;
        case 1: return BlendFactor::One;
        case 769: return BlendFactor::OneMinusSrcColor;
        case 770: return BlendFactor::SrcAlpha;
        case 771: return BlendFactor::OneMinusSrcAlpha;
        case 774: return BlendFactor::DstColor;
        case 775: return BlendFactor::OneMinusDstColor;
        default: return std::nullopt;  // 768 (SRC_COLOR), the DST_ALPHA pair, saturate...
    }
}

BlendFunc blendFromGl(long src, long dst) {
    // The files are written for straight alpha; our particles are drawn with
    // premultiplied colour, where the usual "over" is One / OneMinusSrcAlpha.
    if (src == 770 && dst == 771) return kBlendNormal;
    const auto s = blendFactorFromGl(src);
    const auto d = blendFactorFromGl(dst);
    // If either factor is unknown the pair is dropped as a whole, since one factor from the file
    // with an unrelated partner would give a blend nobody asked for.
    if (!s || !d) {
        log("particle plist: unsupported blend function (%ld, %ld), using the normal blend", src, dst);
        return kBlendNormal;
    }
    return {*s, *d};
}

// Needs a dictionary that validateDict has accepted. cfg comes in holding defaults, and absent
// keys leave them alone; if a key occurs twice, the later value wins. Range problems are logged
// and repaired, while a value of the wrong type fails the whole file.
bool applyDict(const XmlNode& dict, ParticleConfig& cfg, std::string& err) {
    // The two factors can come in either order, so they are collected here and combined after the
    // loop. -1 means not seen, while -2 marks a factor that was given but unusable, which leads to
    // the normal blend.
    long blendSrc = -1, blendDst = -1;
    for (std::size_t i = 0; i + 1 < dict.children.size(); i += 2) {
        const std::string& key = dict.children[i].text;
        const XmlNode& value = dict.children[i + 1];

        if (key == "textureFileName") {
            if (value.name != "string") {
                err = "textureFileName must be a <string>";
                return false;
            }
            cfg.textureFileName = value.text;
            continue;
        }

        const FloatKey* fk = nullptr;
        for (const FloatKey& k : kFloatKeys)
            if (key == k.name) fk = &k;
        const bool special = key == "maxParticles" || key == "emitterType" || key == "blendFuncSource" ||
                             key == "blendFuncDestination";
        // Skipped before numberOf is called, so an unused key may hold any valid value without
        // failing as a non-number.
        if (!fk && !special) continue;  // other emitter settings and embedded images are not ours

        double v = 0;
        if (!numberOf(value, v)) {
            err = "key '" + key + "' needs a number";
            return false;
        }
        if (fk) {
            applyFloat(*fk, v, cfg);
        } else if (key == "maxParticles") {
            // Casting NaN to int is undefined behaviour, so it must not reach the clamp and cast
            // below.
            if (std::isnan(v)) {
                log("particle plist: maxParticles is not a number, keeping %d", cfg.maxParticles);
            } else {
                if (v < 0 || v > kMaxParticleCount)
                    log("particle plist: maxParticles %g out of range, clamped to 0..%d", v, kMaxParticleCount);
                // The clamp comes before the cast because a double outside the range of int cannot
                // be converted. The cast then drops the fraction: 12.9 gives 12.
                cfg.maxParticles = static_cast<int>(std::clamp(v, 0.0, static_cast<double>(kMaxParticleCount)));
            }
        } else if (key == "emitterType") {
            if (v == 1) {
                cfg.mode = ParticleConfig::Mode::Radius;
            } else {
                if (v != 0) log("particle plist: unknown emitterType %g, using gravity", v);
                cfg.mode = ParticleConfig::Mode::Gravity;
            }
        } else {
            // Out-of-range or fractional enums become a value no factor has.
            const long gl = (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e6) ? static_cast<long>(v) : -2;
            (key == "blendFuncSource" ? blendSrc : blendDst) = gl;
        }
    }
    // With neither key in the file, cfg.blend keeps its default.
    if (blendSrc != -1 || blendDst != -1) {
        // A file that gives one factor keeps our default for the other.
        const long src = blendSrc != -1 ? blendSrc : 1;
        // A file that gives only source 770 thus becomes the pair (770, 771), which blendFromGl
        // turns into the normal blend.
        const long dst = blendDst != -1 ? blendDst : 771;
        cfg.blend = blendFromGl(src, dst);
    }
    return true;
}

}  // namespace

// Works in stages: size check, XML parse, search for the top dictionary, validation, then copying
// into a fresh config. The config is returned only if every stage succeeds, so a half-filled one
// never reaches the caller. error is written only on failure and may be null.
std::optional<ParticleConfig> parseParticlePlist(std::string_view xml, std::string* error) {
    std::string err;
    auto failed = [&](std::string reason) -> std::optional<ParticleConfig> {
        // Logged before the string is moved into *error, since the move may leave it empty.
        log("particle plist: %s", reason.c_str());
        if (error) *error = std::move(reason);
        return std::nullopt;
    };

    if (xml.size() > kMaxInputBytes)
        return failed("input of " + std::to_string(xml.size()) + " bytes is over the 1 MB limit");

    XmlReader reader(xml);
    XmlNode root;
    if (!reader.parseDocument(root)) return failed(reader.error());

    // Points into root, which therefore has to stay alive and unchanged until applyDict is done.
    const XmlNode* dict = nullptr;
    if (root.name == "plist") {
        // The usual <plist> wrapper and a bare <dict> root are both accepted. Text beside the
        // inner <dict> is refused rather than ignored.
        if (!allSpace(root.text) || root.children.size() != 1 || root.children[0].name != "dict")
            return failed("<plist> must hold exactly one <dict>");
        dict = &root.children[0];
    } else if (root.name == "dict") {
        dict = &root;
    } else {
        return failed("root element <" + root.name + "> is not a property list");
    }
    // Has to run before applyDict, which walks keys and values in steps of two without checking
    // element names.
    if (!validateDict(*dict, Where{reader, err})) return failed(err);

    ParticleConfig cfg;
    if (!applyDict(*dict, cfg, err)) return failed(err);
    return cfg;
}

std::optional<ParticleConfig> loadParticlePlistFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The path is part of the once-key, so each missing file gets its own log line.
        logOnce("particle-plist-missing:" + path, "particle plist: cannot open %s", path.c_str());
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    // Read one byte past the cap so that an oversized file is refused without
    // pulling all of it into memory.
    std::string bytes(kMaxInputBytes + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the stream's fail bits, which is expected here; gcount
    // gives the number of bytes really read. A file over the cap fills the buffer and
    // parseParticlePlist refuses it.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    std::string err;
    auto cfg = parseParticlePlist(bytes, &err);
    if (!cfg) {
        // parseParticlePlist has already logged the reason but does not know the path, so it is
        // added here and in *error.
        log("particle plist: %s rejected", path.c_str());
        if (error) *error = path + ": " + err;
    }
    return cfg;
}

}  // namespace fw
