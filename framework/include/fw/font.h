// Text rasterising with FreeType.
#pragma once

#include <optional>
#include <string>

#include "fw/image.h"

namespace fw {

struct TextImage {
    Image image;        // white glyphs, coverage in alpha (premultiplied), tightly sized to the line box
    float baseline = 0; // pixels from the bottom of the image to the baseline (of the last line)
};

// Renders UTF-8 text (lines split at '\n', each centred) at a pixel size.
// Each line is one line box, ascender to descender, wide enough for its pen
// advance and its ink; the picture is as wide as the widest line. Invalid UTF-8
// shows as U+FFFD (or '?' when the face lacks it); empty text gives a 1x1
// transparent picture. Pictures are cut at kMaxImageSide.
// A missing or unreadable font file gives nullopt and logs once per file; so
// does a pixel size that is not in (0, 1024].
std::optional<TextImage> renderText(const std::string& fontPath, float pixelSize, const std::string& utf8);

// Drops cached faces (fonts stay valid for texts already rendered).
void clearFontCache();

}  // namespace fw
