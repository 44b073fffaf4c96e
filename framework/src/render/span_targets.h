// The instruction sets the span kernels are built for. span_simd.cpp and
// span_affine.cpp both include this before Highway, so the two files always
// offer the same kernel sets and switching sets changes both at once.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
// SSE4, AVX2 and AVX-512: the blends only want more pixels a step, and one
// 512-bit set is enough.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#else
// NEON is part of every 64-bit ARM: one set, chosen when compiling, and no
// run-time library needed.
#define HWY_COMPILE_ONLY_STATIC 1
#endif
