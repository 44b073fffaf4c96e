/*
 * Checks UTF-8 decoding against a table of byte strings, then checks text rendering by measuring
 * the pictures it returns. No reference images are stored: the tests compare sizes, baselines and
 * the extent of the ink, or set two renders side by side. Both fonts are read from fixed system
 * paths, so they must be installed there. The log's quiet flag, the log record and the font cache
 * outlive a single test, so a test that changes the flag puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "fw/font.h"
#include "fw/log.h"
#include "utf8.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBebas = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf";

// Bounds are inclusive pixel coordinates. The minimums start huge and the maximums at -1, so the
// first inked pixel sets all four, and a box that met no ink still has maxX at -1, which any()
// tests.
struct InkBox {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool any() const { return maxX >= 0; }
};

// Scans rows fromRow up to but not including toRow; a negative toRow means down to the bottom.
// Alpha must exceed 60 of 255, so faint antialiased edges don't widen the box. The result is in
// whole-image coordinates, even for a partial scan.
InkBox inkOf(const fw::Image& img, int fromRow = 0, int toRow = -1) {
    if (toRow < 0) toRow = img.height;
    InkBox box;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.row(y)[x * 4 + 3] > 60) {
                box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
            }
    return box;
}

// A broken sequence gives one replacement for each longest prefix that could still have become
// valid. E2 82 may begin a three-byte character, so cut short it counts once; in E0 80 80 the
// first 80 is already illegal after E0, so all three bytes count separately.
TEST(Utf8, DecodesValidTextAndReplacesEveryIllFormedPart) {
    constexpr char32_t R = fw::detail::kReplacementChar;
    const struct {
        const char* name;
        // A std::string rather than a C string, so the NUL case can pass its length of 3 and keep
        // the bytes after the zero.
        std::string bytes;
        std::vector<char32_t> want;
    } cases[] = {
        {"empty", "", {}},
        {"ascii", "Hi!", {'H', 'i', '!'}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", {0xE9, 0x20AC, 0x1D11E}},
        {"largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"stray continuation", "a\x80" "b", {'a', R, 'b'}},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
        {"overlong two-byte", "\xC0\x80", {R, R}},
        {"overlong three-byte", "\xE0\x80\x80", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"truncated at the end", "x\xE2\x82", {'x', R}},
        {"truncated before ASCII", "\xF0\x9D\x84" "A", {R, 'A'}},
        {"NUL is a character", std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::detail::decodeUtf8(c.bytes), c.want) << c.name;
}

TEST(RenderText, SingleLineIsWhiteCoverageSizedToTheLineBox) {
    for (const std::string& font : {kDejaVu, kBebas}) {
        const auto t = fw::renderText(font, 40, "HEXA");
        ASSERT_TRUE(t) << font;
        const fw::Image& img = t->image;
        ASSERT_FALSE(img.empty());
        // One line box: ascender to descender, a little over the pixel size.
        EXPECT_GE(img.height, 40);
        EXPECT_LE(img.height, 56);
        // The baseline is a distance up from the bottom edge, so it must lie in the lower half of
        // the line box.
        EXPECT_GT(t->baseline, 0.f);
        EXPECT_LT(t->baseline, img.height / 2.f);
        // White glyphs: every pixel is premultiplied white (r = g = b = a).
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
            ASSERT_EQ(img.pixels[i], img.pixels[i + 3]);
            ASSERT_EQ(img.pixels[i + 1], img.pixels[i + 3]);
            ASSERT_EQ(img.pixels[i + 2], img.pixels[i + 3]);
        }
        // Capitals stand on the baseline and the ink spans the width, less the side bearings.
        const InkBox ink = inkOf(img);
        ASSERT_TRUE(ink.any());
        // Rows count down from the top, so the baseline is turned round. With a height of 48 and a
        // baseline of 10.6, the cast gives 10 and baselineRow is 38; capitals should then end on
        // row 37, give or take one.
        const int baselineRow = img.height - static_cast<int>(t->baseline);
        EXPECT_NEAR(ink.maxY, baselineRow - 1, 1) << font;
        EXPECT_LE(ink.minX, 4);
        EXPECT_GE(ink.maxX, img.width - 5);
    }
}

TEST(RenderText, LinesStackAndCentre) {
    // The yardstick for the other two: a single line gives the line height, and its text is also
    // the widest line of the second picture, so the widths must match exactly.
    const auto one = fw::renderText(kDejaVu, 30, "WWWWWW");
    const auto two = fw::renderText(kDejaVu, 30, "i\nWWWWWW");
    const auto three = fw::renderText(kDejaVu, 30, "A\n\nB");
    ASSERT_TRUE(one && two && three);
    const int lineHeight = one->image.height;
    EXPECT_EQ(two->image.height, 2 * lineHeight);
    EXPECT_EQ(three->image.height, 3 * lineHeight);
    EXPECT_EQ(two->image.width, one->image.width);
    EXPECT_EQ(two->baseline, one->baseline);  // measured from the bottom, so the last line's
    // The narrow first line sits in the middle of the wide second one.
    const InkBox top = inkOf(two->image, 0, lineHeight);
    ASSERT_TRUE(top.any());
    // Compares the midpoint of the ink with the middle of the picture; the tolerance leaves room
    // for rounding and uneven side bearings.
    EXPECT_NEAR((top.minX + top.maxX) / 2.0, two->image.width / 2.0, 2.0);
    // The empty middle line of "A\n\nB" holds no ink.
    EXPECT_FALSE(inkOf(three->image, lineHeight, 2 * lineHeight).any());
    // Text that is only a newline is two empty lines, still a picture.
    const auto newline = fw::renderText(kDejaVu, 30, "\n");
    ASSERT_TRUE(newline);
    EXPECT_EQ(newline->image.height, 2 * lineHeight);
    EXPECT_GE(newline->image.width, 1);
}

TEST(RenderText, KerningPullsPairsTogether) {
    for (const std::string& font : {kDejaVu, kBebas}) {
        // The same glyphs and advances; only the number of A-V and V-A pairs differs.
        const auto kerned = fw::renderText(font, 48, "AVAVAVAV");
        // The alternating string has seven mixed neighbours and this one has a single A-V in the
        // middle, hence the difference of six.
        const auto plain = fw::renderText(font, 48, "AAAAVVVV");
        ASSERT_TRUE(kerned && plain);
        // Six more kerned pairs, each at least a pixel at this size.
        EXPECT_LE(kerned->image.width, plain->image.width - 6) << font;
    }
}

TEST(RenderText, InvalidBytesDrawAsReplacementCharacters) {
    // FF and C0 can never start a character, so each becomes one U+FFFD, which the next string
    // spells out as EF BF BD. The literal is split before B because B is a hex digit and would be
    // taken into the escape.
    const auto bad = fw::renderText(kDejaVu, 24, "A\xFF\xC0" "B");
    const auto good = fw::renderText(kDejaVu, 24, "A\xEF\xBF\xBD\xEF\xBF\xBD" "B");
    const auto plain = fw::renderText(kDejaVu, 24, "AB");
    ASSERT_TRUE(bad && good && plain);
    EXPECT_EQ(bad->image.width, good->image.width);
    EXPECT_EQ(bad->image.pixels, good->image.pixels);
    // Equal pictures alone would also pass if both renders dropped the character, so the result
    // must be wider than plain AB.
    EXPECT_GT(bad->image.width, plain->image.width);
    // A face without U+FFFD still shows something for bad bytes.
    const auto bebasBad = fw::renderText(kBebas, 24, "A\xFF" "B");
    const auto bebasPlain = fw::renderText(kBebas, 24, "AB");
    ASSERT_TRUE(bebasBad && bebasPlain);
    EXPECT_GT(bebasBad->image.width, bebasPlain->image.width);
}

TEST(RenderText, EmptyTextGivesOneTransparentPixel) {
    const auto t = fw::renderText(kDejaVu, 20, "");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->image.width, 1);
    EXPECT_EQ(t->image.height, 1);
    // Four zero bytes are one RGBA pixel with no colour and no alpha.
    EXPECT_EQ(t->image.pixels, std::vector<std::uint8_t>(4, 0));
}

TEST(RenderText, MissingFontGivesNothingAndLogsOncePerFile) {
    // Quiet stops the printing to stderr, but lines still reach the record, which the counts below
    // rely on.
    fw::setLogQuiet(true);
    const std::string missing = "/nonexistent/fonts/Nope.ttf";
    const std::string notAFont = "/etc/hostname";
    auto countLines = [](const std::string& needle) {
        const auto& rec = fw::logRecord();
        return std::count_if(rec.begin(), rec.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    };
    // The record may hold lines from earlier tests, so the checks use the growth since this point
    // rather than the totals.
    const auto before = countLines(missing), beforeBad = countLines(notAFont);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fw::renderText(missing, 20, "hello"));
        // Another size and an empty text: the single log line is per file, not per size, and a
        // missing font fails even where a good one would give the one-pixel picture.
        EXPECT_FALSE(fw::renderText(missing, 31, ""));
        EXPECT_FALSE(fw::renderText(notAFont, 20, "hello"));
    }
    EXPECT_EQ(countLines(missing) - before, 1);
    EXPECT_EQ(countLines(notAFont) - beforeBad, 1);
    // Sizes that make no sense are refused rather than drawn.
    for (float size : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN(), 1e9f})
        EXPECT_FALSE(fw::renderText(kDejaVu, size, "x")) << size;
    fw::setLogQuiet(false);
}

TEST(RenderText, CachedFacesAndSizesGiveTheSamePicture) {
    const auto a = fw::renderText(kDejaVu, 27.5f, "Quibbleton 123");
    const auto b = fw::renderText(kDejaVu, 12, "Quibbleton 123");  // another size in between
    // Forces the last render to load the face afresh, so its pixels are compared with those made
    // before the cache was emptied.
    fw::clearFontCache();
    const auto c = fw::renderText(kDejaVu, 27.5f, "Quibbleton 123");
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(b->image.width, a->image.width);
    EXPECT_EQ(a->image.width, c->image.width);
    EXPECT_EQ(a->image.pixels, c->image.pixels);
}

TEST(RenderText, OverlongTextIsCutToTheSizeLimit) {
    fw::setLogQuiet(true);
    const auto t = fw::renderText(kDejaVu, 64, std::string(400, 'W'));
    // Restored before the assertion, because a failing ASSERT leaves the test at once and would
    // keep later tests quiet.
    fw::setLogQuiet(false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->image.width, fw::kMaxImageSide);
}

}  // namespace
