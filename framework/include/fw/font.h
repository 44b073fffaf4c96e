// Text rasterising with FreeType.
#pragma once

#include <optional>
#include <string>

#include "fw/image.h"

namespace fw {

struct TextImage {
    Image image;        // white glyphs, coverage in alpha (premultiplied), tightly sized to the line box
    float baseline = 0; // pixels from the bottom of the image to the baseline
};

// Renders UTF-8 text (lines split at '\n', each centred) at a pixel size.
// A missing or unreadable font file gives nullopt and logs once per file.
std::optional<TextImage> renderText(const std::string& fontPath, float pixelSize, const std::string& utf8);

// Drops cached faces (fonts stay valid for texts already rendered).
void clearFontCache();

}  // namespace fw
