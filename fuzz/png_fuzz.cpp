// libFuzzer entry for the PNG decoder: any bytes must decode cleanly or fail
// cleanly, and whatever decodes must survive an encode and a decode again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fw/image.h"
#include "fw/log.h"

namespace {

[[noreturn]] void fail() { __builtin_trap(); }

void checkPicture(const fw::Image& img) {
    if (img.width <= 0 || img.height <= 0 || img.width > fw::kMaxImageSide || img.height > fw::kMaxImageSide) fail();
    if (img.pixels.size() != static_cast<std::size_t>(img.width) * img.height * 4) fail();
    // Premultiplied: no channel exceeds its alpha.
    for (std::size_t i = 0; i < img.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (img.pixels[i + c] > img.pixels[i + 3]) fail();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fw::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto img = fw::decodePng(std::span(data, size), &error);
    if (!img) {
        if (error.empty()) fail();  // a refusal always says why
        return 0;
    }
    checkPicture(*img);
    // Premultiplied to straight and back is exact for premultiplied input.
    std::vector<std::uint8_t> bytes;
    if (!fw::encodePng(*img, true, bytes)) fail();
    const auto again = fw::decodePng(bytes);
    if (!again || again->width != img->width || again->height != img->height || again->pixels != img->pixels) fail();
    if (!fw::encodePng(*img, false, bytes)) fail();
    const auto opaque = fw::decodePng(bytes);
    if (!opaque || opaque->width != img->width) fail();
    checkPicture(*opaque);
    return 0;
}
