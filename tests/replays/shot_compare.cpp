// Compares two pictures channel by channel: prints the largest and mean
// difference and how many pixels differ by more than LIMIT, and fails (exit 1)
// when any differs by more than MAX or more than FRACTION of them exceed LIMIT.
//   shot_compare A.png B.png LIMIT MAX FRACTION
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fw/image.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: shot_compare A.png B.png LIMIT MAX FRACTION\n");
        return 2;
    }
    std::string error;
    const auto a = fw::loadPngFile(argv[1], &error);
    if (!a) return std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str()), 2;
    const auto b = fw::loadPngFile(argv[2], &error);
    if (!b) return std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str()), 2;
    if (a->width != b->width || a->height != b->height)
        return std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height), 1;
    const int limit = std::atoi(argv[3]), most = std::atoi(argv[4]);
    const double fraction = std::atof(argv[5]);
    int worst = 0, atX = 0, atY = 0;
    long long sum = 0, over = 0;
    const long long pixels = static_cast<long long>(a->width) * a->height;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) {
            int px = 0;
            for (int c = 0; c < 4; ++c) {
                const int e = std::abs(a->row(y)[x * 4 + c] - b->row(y)[x * 4 + c]);
                sum += e;
                px = std::max(px, e);
            }
            if (px > worst) worst = px, atX = x, atY = y;
            over += px > limit;
        }
    std::printf("largest %d (at %d,%d), mean %.5f, %lld of %lld pixels over %d\n", worst, atX, atY,
                static_cast<double>(sum) / (pixels * 4.0), over, pixels, limit);
    return worst > most || static_cast<double>(over) > fraction * static_cast<double>(pixels) ? 1 : 0;
}
