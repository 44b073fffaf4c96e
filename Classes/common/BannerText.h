// The banner callback's text: what the host sends for the room its banner leaves.
#pragma once

#include <optional>
#include <string>

// The banner's percentage: a text that is a whole number from 1 to 100
// (spaces around it allowed), nothing for any other text.
std::optional<int> bannerPercent(const std::string& text);
