/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, writing U+FFFD wherever the
 * input is malformed. Each direction decodes into a char32_t and passes it to the append helper
 * for the other encoding. Those helpers check nothing, so the decoders must replace surrogates and
 * values past U+10FFFF first. Nothing is kept between calls.
 */
#include "jni_text.h"

namespace qcjni {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        // For U+1F600 the subtraction leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its
        // lower ten, 0x200, give 0xDE00.
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}
}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Enough for the whole result: every unit written uses up at least one input byte, and a
    // four-byte sequence gives only two units.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        // Smallest value that needs this sequence length. 0xC0 0xAF decodes to 0x2F, below 0x80,
        // and is refused as overlong.
        char32_t min;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            appendUtf16(out, kReplacement);  // continuation byte or 0xF8..0xFF as a lead
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int got = 0;
        while (got < extra && j < in.size() && (static_cast<unsigned char>(in[j]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
            ++j;
            ++got;
        }
        // A short sequence swallows only the bytes that belonged to it, so the
        // next character after a damaged one survives.
        if (got < extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        appendUtf16(out, c);
        i = j;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                // Reverses the split in appendUtf16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra step of i skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace qcjni
