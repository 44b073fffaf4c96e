// The draw lists through Qt 5's raster engine, the second library the renderer
// is timed against. Only bench_render links Qt, and only when it was found at
// configure time (QC_BENCH_QT); this header keeps Qt's own out of the rest.
#pragma once

#include <memory>

#include "draw_lists.h"

namespace bench {

class QtFrame {
public:
    explicit QtFrame(const Frame& f);
    ~QtFrame();
    QtFrame(const QtFrame&) = delete;
    QtFrame& operator=(const QtFrame&) = delete;

    void draw();
    // The result in our byte order, to check both drew the same picture.
    fw::Image result() const;
    // Quads Qt can only draw near what ours draws: a tint (Qt has no per-draw
    // colour multiply) or a blend no composition mode computes.
    int approximated() const;
    static const char* version();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
