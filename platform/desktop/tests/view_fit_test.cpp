/*
 * Checks the window arithmetic against tables of worked cases: where a window opens, how mode
 * names parse, which frame and view each mode yields, and where a window pixel lands in the frame.
 * The ViewFit tests set a requested and a drawable size first, since the answers come from those
 * two. EXPECT checks don't stop a test, so a table runs on after a failure and the label names the
 * row.
 */
#include <gtest/gtest.h>

#include "desktop/view_fit.h"

namespace {

// In the "too tall" row 40 of the 1200 pixels go to the title bar. The scale is then 1160 / 2340,
// the width 535.4 is cut to 535, and x is (1024 - 535) / 2 = 244.
TEST(PlaceWindow, FitsTheUsableAreaKeepingShapeAndCentres) {
    struct Case {
        const char* what;
        int w, h;
        PixelRect usable, want;
    };
    const Case cases[] = {
        // A phone-sized request on a 1024 x 1200 screen: height-bound, inside the screen.
        {"too tall", 1080, 2340, {0, 0, 1024, 1200}, {244, 40, 535, 1160}},
        {"too wide", 3000, 500, {0, 0, 1024, 1200}, {0, 535, 1024, 170}},
        {"fits as asked", 300, 400, {0, 0, 1024, 1200}, {362, 420, 300, 400}},
        // A panel on the left and a bar at the top move the usable area.
        {"offset area", 600, 800, {100, 30, 1820, 1050}, {710, 175, 600, 800}},
        {"unknown display", 1080, 2340, {0, 0, 0, 0}, {0, 0, 1080, 2340}},
    };
    for (const Case& c : cases) {
        const PixelRect r = placeWindow(c.w, c.h, c.usable);
        EXPECT_EQ(r, c.want) << c.what << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        // An unknown display has an empty area that no window could lie inside, so only its exact
        // result is checked.
        if (c.usable.w > 0) {
            EXPECT_GE(r.x, c.usable.x) << c.what;
            // The title bar lies above r.y, so its top edge has to stay within the area too.
            EXPECT_GE(r.y - kDecorationAllowance, c.usable.y) << c.what;
            EXPECT_LE(r.x + r.w, c.usable.x + c.usable.w) << c.what;
            EXPECT_LE(r.y + r.h, c.usable.y + c.usable.h) << c.what;
        }
    }
}

TEST(FitMode, ParsesItsThreeNames) {
    EXPECT_EQ(parseFitMode("exact"), FitMode::Exact);
    EXPECT_EQ(parseFitMode("letterbox"), FitMode::Letterbox);
    EXPECT_EQ(parseFitMode("fill"), FitMode::Fill);
    // Names match by exact case, and an empty name is no mode rather than a default.
    EXPECT_EQ(parseFitMode("Letterbox"), std::nullopt);
    EXPECT_EQ(parseFitMode(""), std::nullopt);
}

// In "letterbox shown smaller" a width of 535 gives a height of 713.3, cut to 713, and the top
// border is (1160 - 713) / 2, cut to 223.
TEST(ViewFit, FrameAndViewPerMode) {
    struct Case {
        const char* what;
        FitMode mode;
        int reqW, reqH, drawW, drawH;
        int frameW, frameH;
        PixelRect view;
    };
    const Case cases[] = {
        {"exact stretches", FitMode::Exact, 1080, 2340, 535, 1160, 1080, 2340, {0, 0, 535, 1160}},
        // Phone-shaped: borders above and below; the game's window is 3:4.
        {"letterbox tall", FitMode::Letterbox, 1080, 2340, 1080, 2340, 1080, 1440, {0, 450, 1080, 1440}},
        // Landscape: borders left and right.
        {"letterbox wide", FitMode::Letterbox, 1600, 900, 1600, 900, 675, 900, {462, 0, 675, 900}},
        {"letterbox shown smaller", FitMode::Letterbox, 1080, 2340, 535, 1160, 1080, 1440, {0, 223, 535, 713}},
        {"letterbox of the design shape", FitMode::Letterbox, 768, 1024, 768, 1024, 768, 1024, {0, 0, 768, 1024}},
        // Fill: the game gets the whole window and centres the design space itself.
        {"fill tall", FitMode::Fill, 1080, 2340, 1080, 2340, 1080, 2340, {0, 0, 1080, 2340}},
        {"fill shown smaller", FitMode::Fill, 1080, 2340, 535, 1160, 1080, 2340, {0, 0, 535, 1160}},
    };
    for (const Case& c : cases) {
        ViewFit f(c.mode);
        f.setRequested(c.reqW, c.reqH);
        f.setDrawable(c.drawW, c.drawH);
        EXPECT_EQ(f.frameWidth(), c.frameW) << c.what;
        EXPECT_EQ(f.frameHeight(), c.frameH) << c.what;
        const PixelRect v = f.view();
        EXPECT_EQ(v, c.view) << c.what << ": " << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

TEST(ViewFit, PointsMapThroughTheLetterbox) {
    ViewFit f(FitMode::Letterbox);
    f.setRequested(1080, 2340);
    f.setDrawable(535, 1160);  // the window the display could hold; view {0, 223, 535, 713}
    struct Case {
        const char* what;
        float dx, dy;
        bool inside;
        float fx, fy;
    };
    const Case cases[] = {
        {"view's top left", 0, 223, true, 0, 0},
        {"view's centre", 267.5f, 579.5f, true, 540, 720},
        {"top border", 100, 50, false, 100 * 1080.f / 535.f, 0},
        {"bottom border", 535, 1100, false, 1080, 1440},
    };
    for (const Case& c : cases) {
        // No expected coordinate is negative, so a -1 left here shows that toFrame did not write
        // its outputs, which it must do for border points too.
        float fx = -1, fy = -1;
        EXPECT_EQ(f.toFrame(c.dx, c.dy, fx, fy), c.inside) << c.what;
        EXPECT_NEAR(fx, c.fx, 0.01f) << c.what;
        EXPECT_NEAR(fy, c.fy, 0.01f) << c.what;
    }
}

}  // namespace
