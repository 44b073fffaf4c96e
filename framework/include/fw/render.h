// The render module: pictures and the PNG codec, the software drawing backend and text rasterising.
// Depends on: core, libpng, zlib and FreeType.
#pragma once

#include "fw/font.h"
#include "fw/image.h"
#include "fw/render_backend.h"
