// Pictures in memory and the PNG codec.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fw/types.h"

namespace fw {

// Premultiplied RGBA, 8 bits per channel, rows top to bottom, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
};

inline constexpr int kMaxImageSide = 4096;
// No PNG of a picture that size needs more (even stored without compression).
inline constexpr std::size_t kMaxPngFileBytes = std::size_t{96} << 20;

// Decodes a PNG of any colour type into premultiplied RGBA. Pictures larger than
// kMaxImageSide on either side, truncated or corrupt data give nullopt and the
// reason in *error. The size is checked from the header, before any pixel
// memory is taken. Gamma, colour profiles and text chunks are ignored; a file
// cut off after its last pixel row still decodes.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<Image> loadPngFile(const std::string& path, std::string* error = nullptr);

// Encodes straight (un-premultiplied) RGBA, or RGB when withAlpha is false
// (colour un-premultiplied, alpha dropped, nothing composed under it). Decoding
// the RGBA file gives back the same premultiplied pixels.
bool encodePng(const Image& image, bool withAlpha, std::vector<std::uint8_t>& out);
// Writes through a temporary file in the same folder and renames it over the
// target, so a reader sees either the old file or the whole new one. Waits
// for the saves savePngFileLater has queued first, so the last save asked for
// is the one on disk.
bool savePngFile(const std::string& path, const Image& image, bool withAlpha);

// The picture that saving without alpha and decoding again gives: colour
// un-premultiplied, alpha 255. What a scene hands on in memory instead of
// reading back the file it has just written.
Image withoutAlpha(const Image& image);

// savePngFile on a worker thread, in the order asked, so that encoding a
// large picture does not hold up a frame; a failure is logged from there.
// Where there are no threads (the web build) it saves at once.
void savePngFileLater(const std::string& path, Image image, bool withAlpha);
// Returns once every save queued so far is on disk or has failed.
void finishPendingSaves();

}  // namespace fw
