// Where the game's frame sits in the desktop window, and how the window's
// pixels map back to the frame's. Plain arithmetic, no SDL, so that every case
// can be checked without a display.
#pragma once

#include <optional>
#include <string_view>

#include "fw/types.h"

enum class FitMode {
    Exact,      // the frame fills the window, stretched to its shape
    Letterbox,  // the design space's shape, as large as fits, centred between borders
    Fill,       // the frame fills the window; the game centres the design space in it (the director's fill)
};

// "exact", "letterbox" or "fill".
std::optional<FitMode> parseFitMode(std::string_view name);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Room for the title bar, which a display's usable area still includes.
inline constexpr int kDecorationAllowance = 40;

// Where a window of w x h opens on a display whose usable area is `usable`: as
// asked when it fits, otherwise scaled down (its shape kept) until it does; in
// either case centred, with room for the title bar above it. An empty usable
// area (unknown display) leaves the size alone at the area's origin.
PixelRect placeWindow(int w, int h, const PixelRect& usable);

// The largest rectangle of `shape`'s proportions inside w x h, centred: the
// director's own, so that a letterbox view and a fill frame's design space agree.
PixelRect letterboxIn(int w, int h, fw::Size shape = fw::kDesignSize);

class ViewFit {
public:
    explicit ViewFit(FitMode mode = FitMode::Exact) : mode_(mode) {}
    FitMode mode() const { return mode_; }

    // The window as the game is to see it, in frame pixels (a requested
    // --window size may be larger than the window the display can hold).
    void setRequested(int w, int h);
    // The window's real drawable size in pixels.
    void setDrawable(int w, int h);

    // The frame the game renders: the requested window, or in letterbox mode
    // the design-shaped view inside it.
    int frameWidth() const;
    int frameHeight() const;
    // Where that frame is shown in the drawable.
    PixelRect view() const;
    // A drawable pixel to frame pixels. False when it lies outside the view
    // (on a border); the point is then clamped to the frame's nearest edge.
    bool toFrame(float dx, float dy, float& fx, float& fy) const;

private:
    PixelRect frameRect() const;

    FitMode mode_;
    int requestedW_ = 1, requestedH_ = 1;
    int drawableW_ = 1, drawableH_ = 1;
};
