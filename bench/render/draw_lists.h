// The standard frames the renderer is measured on, built once per target size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/render_backend.h"

namespace bench {

enum class List {
    Standard,       // background, five large translucent sprites, sixty small ones
    WithRotated,    // the same plus one full-screen sprite turned by 10 degrees
    RotatedOnly,    // just that sprite
    Particles,      // 160 spun, tinted particle quads, normal blend
    ParticlesPlus,  // the same quads blended one / one, as the game's glowing particles
};

const char* listName(List list);

struct Frame {
    int width = 0, height = 0;
    std::vector<fw::DrawQuad> quads;  // point into `Textures`, which outlive every frame
};

// The design space (768 x 1024 points, y up) stretched onto width x height pixels.
Frame makeFrame(List list, int width, int height);

// Texel space of a quad to target pixels, the same map the renderer derives.
fw::Affine texelToPixel(const fw::DrawQuad& q);

// The other libraries keep a pixel as one native-endian word, alpha on top and
// blue at the bottom (pixman's a8r8g8b8, Qt's ARGB32); ours are bytes r, g, b, a.
std::vector<std::uint32_t> toArgb(const fw::Image& img);
fw::Image fromArgb(const std::uint32_t* words, int width, int height);

}  // namespace bench
