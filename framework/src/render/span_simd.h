// Vector versions of the span kernels (span_simd.cpp), written once over
// Highway and built for every instruction set worth having: SSE4, AVX2 and
// AVX-512 on x86 (as span_affine.h), picked when the program starts; NEON on
// ARM, where it is the baseline.
//
// The blends take whole spans and say whether they did (not for the general
// blend, nor without vectors). The others handle a whole number of vectors
// from the start of the span and return how many pixels that was;
// span_ops.cpp finishes the rest with the plain kernels, which do the same
// arithmetic, so the split never shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "span_ops.h"

namespace fw::detail::simd {

// "portable" (plain C++, no vector kernels) first, then each instruction set
// this build has and this processor runs, best last.
std::vector<std::string> kernelSets();
// Switches every kernel to one of kernelSets(); false (and no change) for
// other names. Not to be called while something is drawing.
bool useKernelSet(const std::string& name);
const std::string& kernelSet();
// True while the portable kernels are in use, so callers skip the calls below.
bool portable();

bool blendSpan(BlendKind kind, std::uint8_t* dst, const std::uint8_t* src, int n, const Modulate& m);
bool blendRows(BlendKind kind, const SpanRows& rows, const Modulate& m);
bool blendPieces(BlendKind kind, const BlendPiece* pieces, std::size_t count, const Modulate& m);
int filterRow(const std::uint8_t* row, const std::int32_t* index, const std::int32_t* weights, int n, Px* out);
int mixRows(const Px* h0, const Px* h1, int wy, int n, Px* out);

}  // namespace fw::detail::simd
