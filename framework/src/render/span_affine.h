// Rotated and sheared rows in vectors (span_affine.cpp), built for the same
// instruction sets as span_simd.h's kernels and switched with them.
//
// A row is sampled (texel positions stepping along it in registers), then
// faded where the quad's edges cross it and blended, all in vectors.
#pragma once

#include <cstdint>

#include "span_ops.h"

namespace fw::detail::simd {

// Pixels [first, end) of the span, as sampleAffineRange.
void sampleAffine(const TexView& t, double fx, double fy, double dx, double dy, int n, int first, int end, Px* out);
// The row as drawAffineRow.
void drawAffineRow(const TexView& t, const AffineRow& row, BlendKind kind, const Modulate& m, std::uint8_t* dst,
                   Px* scratch);

}  // namespace fw::detail::simd
