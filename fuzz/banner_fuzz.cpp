// Feeds arbitrary texts to the banner callback's reader: it must never crash,
// and it must take exactly the whole numbers from 1 to 100, spaces around them
// allowed, whatever else the text holds.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/BannerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int> n = bannerPercent(text);
    // The same rule said another way: strip the spaces, keep the digits, read them
    // as a number without letting it overflow.
    std::size_t first = text.find_first_not_of(" \t\n\v\f\r"), last = text.find_last_not_of(" \t\n\v\f\r");
    bool digits = first != std::string::npos;
    long value = 0;
    for (std::size_t i = first; digits && i <= last; ++i) {
        digits = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (value <= 1000) value = value * 10 + (text[i] - '0');
    }
    const bool whole = digits && value >= 1 && value <= 100;
    if (whole != n.has_value() || (n && *n != value)) std::abort();
    return 0;
}
