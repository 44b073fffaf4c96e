/*
 * Reads the number digit by digit, so a sign, a decimal point or a space between digits gives
 * nothing.
 */
#include "common/BannerText.h"

#include <cctype>

std::optional<int> bannerPercent(const std::string& text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0, end = text.size();
    while (i < end && blank(text[i])) ++i;
    while (end > i && blank(text[end - 1])) --end;
    if (i == end) return std::nullopt;
    int v = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v never passes 1009 and a long text cannot overflow it.
        if (v > 100) return std::nullopt;
    }
    if (v < 1) return std::nullopt;
    return v;
}
