// Text between the game (UTF-8) and Java (UTF-16). The virtual machine's own
// "modified UTF-8" differs from real UTF-8 for NUL and characters outside the
// basic plane, so the glue always goes through UTF-16 itself.
#pragma once

#include <string>
#include <string_view>

namespace qcjni {

// Malformed sequences (stray continuation bytes, overlong forms, surrogates,
// truncated tails) each become U+FFFD, so no input can make the VM choke.
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
// Appends one code point (at most U+10FFFF) encoded as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace qcjni
