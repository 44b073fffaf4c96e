// A deliberately plain renderer for checking the real one: every target pixel
// is tested against every quad in double precision, with no spans, no fixed
// point and no fast paths.
#pragma once

#include <span>
#include <vector>

#include "fw/render_backend.h"

namespace reference {

// Draws like the software renderer. `touched`, if given, is set (one entry per
// pixel) wherever some quad had a coverage above zero.
void draw(std::span<const fw::DrawQuad> quads, fw::Image& target, std::vector<bool>* touched = nullptr);

}  // namespace reference
