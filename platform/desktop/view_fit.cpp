/*
 * Works out where the desktop window opens, how large a frame the game renders and where that
 * frame is shown. ViewFit keeps two sizes apart: the frame follows the requested one, the view the
 * drawable one. toFrame links them by taking off the view's offset and scaling by frame over view.
 * Both rectangles are computed afresh on each call, so a new size takes effect at once.
 */
#include "desktop/view_fit.h"

#include "fw/render_backend.h"

#include <algorithm>
#include <cmath>

std::optional<FitMode> parseFitMode(std::string_view name) {
    if (name == "exact") return FitMode::Exact;
    if (name == "letterbox") return FitMode::Letterbox;
    if (name == "fill") return FitMode::Fill;
    return std::nullopt;
}

PixelRect placeWindow(int w, int h, const PixelRect& usable) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (usable.w <= 0 || usable.h <= 0) return {usable.x, usable.y, w, h};
    const int roomH = std::max(1, usable.h - kDecorationAllowance);
    const double scale = std::min({1.0, static_cast<double>(usable.w) / w, static_cast<double>(roomH) / h});
    PixelRect r;
    // The small addition keeps a product that should be whole, such as 2340 * (1160 / 2340), from
    // being floored a pixel short by rounding.
    r.w = std::max(1, static_cast<int>(std::floor(w * scale + 1e-9)));
    r.h = std::max(1, static_cast<int>(std::floor(h * scale + 1e-9)));
    r.x = usable.x + (usable.w - r.w) / 2;
    // Centred together with its title bar, which sits above the window's origin.
    r.y = usable.y + kDecorationAllowance + std::max(0, roomH - r.h) / 2;
    return r;
}

PixelRect letterboxIn(int w, int h, fw::Size shape) {
    const fw::PixelClip r = fw::fitInside(w, h, shape);
    return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

void ViewFit::setRequested(int w, int h) {
    requestedW_ = std::max(1, w);
    requestedH_ = std::max(1, h);
}

// At least 1 each way, so that toFrame never divides by zero when the view is the whole drawable.
void ViewFit::setDrawable(int w, int h) {
    drawableW_ = std::max(1, w);
    drawableH_ = std::max(1, h);
}

PixelRect ViewFit::frameRect() const {
    if (mode_ == FitMode::Letterbox) return letterboxIn(requestedW_, requestedH_);
    return {0, 0, requestedW_, requestedH_};
}

int ViewFit::frameWidth() const { return frameRect().w; }
int ViewFit::frameHeight() const { return frameRect().h; }

PixelRect ViewFit::view() const {
    if (mode_ == FitMode::Letterbox) return letterboxIn(drawableW_, drawableH_);
    return {0, 0, drawableW_, drawableH_};
}

bool ViewFit::toFrame(float dx, float dy, float& fx, float& fy) const {
    const PixelRect v = view();
    const PixelRect f = frameRect();
    const float x = dx - static_cast<float>(v.x), y = dy - static_cast<float>(v.y);
    // The right and bottom edges count as outside: in a view 535 wide, x = 535 gives false.
    const bool inside = x >= 0.f && x < static_cast<float>(v.w) && y >= 0.f && y < static_cast<float>(v.h);
    // Multiplied before divided, so that a view the frame's size maps exactly.
    fx = std::clamp(x, 0.f, static_cast<float>(v.w)) * static_cast<float>(f.w) / static_cast<float>(v.w);
    fy = std::clamp(y, 0.f, static_cast<float>(v.h)) * static_cast<float>(f.h) / static_cast<float>(v.h);
    return inside;
}
