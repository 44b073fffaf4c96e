// UTF-8 to code points, never trusting the bytes.
#pragma once

#include <string_view>
#include <vector>

namespace fw::detail {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes UTF-8. Each maximal ill-formed subsequence (stray continuation bytes,
// truncated sequences, overlong forms, surrogates, values past U+10FFFF) becomes
// one U+FFFD, the way the Unicode standard recommends.
std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace fw::detail
