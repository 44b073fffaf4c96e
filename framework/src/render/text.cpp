// Labels' text through FreeType. Faces are loaded once per font file and kept
// with one FreeType size object per pixel size, and rendered glyphs are kept
// per size, so a label that changes its text every second costs only layout.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "fw/file_io.h"
#include "fw/font.h"
#include "fw/log.h"
#include "utf8.h"

namespace fw {

namespace {

// At 64 units to the pixel this limit becomes 65536 in 26.6, the largest size that sizedFace is
// asked for.
constexpr float kMaxPixelSize = 1024.f;
// Compared once at the start of each text, so a single text may take the map past it.
constexpr std::size_t kMaxGlyphsPerSize = 4096;

// One cached rendering. A glyph without ink, such as a space, keeps zero width and still moves the
// pen by its advance.
struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offset from the pen on the baseline (top is up)
    long advance = 0;       // 26.6
    // One byte per pixel, width * height of them, top row first with no padding between rows.
    std::vector<std::uint8_t> coverage;
};

struct SizedFace {
    FT_Size size = nullptr;
    int ascender = 0;   // pixels above the baseline
    int descender = 0;  // pixels below it, as a negative number
    // An unordered_map keeps its elements in place when it grows, so the Glyph pointers held by a
    // layout survive later insertions; only clearing the map ends them.
    std::unordered_map<FT_UInt, Glyph> glyphs;
};

struct Face {
    std::vector<std::uint8_t> bytes;  // FreeType reads the face from here for its whole life
    FT_Face face = nullptr;
    // The key is rounded to 1/64 pixel, so close sizes share an entry: 12.004 * 64 = 768.256
    // becomes 768, the same as 12.
    std::map<long, SizedFace> sizes;  // by size in 26.6 pixels
};

// Owns the FreeType library and the faces opened from it. Its methods take no lock themselves: the
// caller holds mutex() from the lookup until it has finished with the returned pointers.
class FontCache {
public:
    ~FontCache() {
        // The faces go first, because FT_Done_FreeType also destroys the faces still open and they
        // must not be released twice.
        clear();
        if (library_) FT_Done_FreeType(library_);
    }

    std::mutex& mutex() { return mutex_; }

    // Returns the stored face or opens the file and stores it. Failures are not stored, so the
    // next request for that path tries again, while logOnce keeps the log short.
    Face* face(const std::string& path) {
        if (auto it = faces_.find(path); it != faces_.end()) return it->second.get();
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            logOnce("font:freetype", "text: FreeType could not start");
            return nullptr;
        }
        auto entry = std::make_unique<Face>();
        if (!readWholeFile(path, entry->bytes) || entry->bytes.empty()) {
            logOnce("font:" + path, "text: font file \"%s\" cannot be read", path.c_str());
            return nullptr;
        }
        if (FT_New_Memory_Face(library_, entry->bytes.data(), static_cast<FT_Long>(entry->bytes.size()), 0,
                               &entry->face) != 0) {
            logOnce("font:" + path, "text: \"%s\" is not a font FreeType can read", path.c_str());
            return nullptr;
        }
        Face* f = entry.get();
        faces_.emplace(path, std::move(entry));
        return f;
    }

    void clear() {
        // The face is released while its bytes still exist; they go with the map entry afterwards.
        for (auto& [path, f] : faces_) FT_Done_Face(f->face);  // also frees its sizes
        faces_.clear();
    }

private:
    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

// Finds or creates a size and leaves it active on the face, which glyph loading and kerning depend
// on. Returns null if FreeType refuses the size.
SizedFace* sizedFace(Face& f, long size26) {
    auto it = f.sizes.find(size26);
    if (it == f.sizes.end()) {
        FT_Size size = nullptr;
        if (FT_New_Size(f.face, &size) != 0) return nullptr;
        // FT_Set_Char_Size changes whichever size is active, so the new one is activated first. At
        // 72 dpi a point is a pixel, so size26 passes through as 26.6 pixels.
        if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(f.face, 0, size26, 72, 72) != 0) {
            FT_Done_Size(size);
            return nullptr;
        }
        SizedFace sf;
        sf.size = size;
        // Both metrics round away from the baseline so the line box is not too small: 700 (10.94
        // pixels) gives 11, and -170 (-2.66) gives -3.
        sf.ascender = static_cast<int>((size->metrics.ascender + 63) >> 6);
        sf.descender = static_cast<int>(size->metrics.descender >> 6);  // arithmetic shift: floor
        if (sf.ascender - sf.descender <= 0) {
            sf.ascender = static_cast<int>((size->metrics.height + 63) >> 6);
            sf.descender = 0;
        }
        it = f.sizes.emplace(size26, std::move(sf)).first;
    }
    // Needed for stored sizes too, since the face may have been left on another size by an earlier
    // text.
    if (FT_Activate_Size(it->second.size) != 0) return nullptr;
    return &it->second;
}

// The size sf must be the active one on f. A glyph that fails to load is stored blank, so it is
// not tried again on every use.
const Glyph& glyphFor(Face& f, SizedFace& sf, FT_UInt index) {
    if (auto it = sf.glyphs.find(index); it != sf.glyphs.end()) return it->second;
    Glyph g;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT) == 0) {
        FT_GlyphSlot slot = f.face->glyph;
        // Taken before rendering, so a glyph that cannot be drawn still leaves its proper gap.
        g.advance = slot->advance.x;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            const bool grey = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
            const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
            if ((grey || mono) && bm.width > 0 && bm.rows > 0) {
                g.width = static_cast<int>(bm.width);
                g.height = static_cast<int>(bm.rows);
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
                for (int y = 0; y < g.height; ++y) {
                    // Rows are pitch bytes apart, which can differ from the width, and pitch is
                    // signed, hence the signed offset.
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    for (int x = 0; x < g.width; ++x) {
                        // Mono bitmaps pack eight pixels to a byte, highest bit first: x = 10
                        // reads byte 1 shifted right by 5, giving 0 or 255.
                        const unsigned v = grey ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255u;
                        g.coverage[static_cast<std::size_t>(y) * g.width + x] = static_cast<std::uint8_t>(v);
                    }
                }
            }
        }
    }
    return sf.glyphs.emplace(index, std::move(g)).first->second;
}

struct Placed {
    const Glyph* glyph;
    int x;  // pen position in whole pixels
};

struct Line {
    std::vector<Placed> glyphs;
    // Both start at 0, so the box includes the line's origin; minX drops below it only when ink
    // reaches left of the start.
    int minX = 0, maxX = 0;  // extent of the line box: pen span and ink together
};

}  // namespace

std::optional<TextImage> renderText(const std::string& fontPath, float pixelSize, const std::string& utf8) {
    // Written as negated comparisons so that NaN is refused as well.
    if (!(pixelSize > 0.f) || !(pixelSize <= kMaxPixelSize)) {
        logOnce("font-size:" + fontPath, "text: pixel size %g for \"%s\" is out of range", static_cast<double>(pixelSize),
                fontPath.c_str());
        return std::nullopt;
    }
    FontCache& cache = fontCache();
    // Held until the picture is finished, because the active size and the glyph pointers are
    // shared state.
    std::lock_guard lock(cache.mutex());
    Face* face = cache.face(fontPath);
    if (!face) return std::nullopt;
    SizedFace* sf = sizedFace(*face, std::lround(pixelSize * 64.f));
    if (!sf) {
        logOnce("font-size:" + fontPath, "text: \"%s\" cannot be set to %g pixels", fontPath.c_str(),
                static_cast<double>(pixelSize));
        return std::nullopt;
    }
    // Trimmed between texts only: the layout below holds pointers into the map.
    if (sf->glyphs.size() >= kMaxGlyphsPerSize) sf->glyphs.clear();
    // Tested after the font lookup, so empty text in an unusable font still returns nullopt.
    if (utf8.empty()) {
        TextImage empty;
        empty.image = Image(1, 1);
        return empty;
    }

    const bool kerning = FT_HAS_KERNING(face->face);
    std::vector<Line> lines(1);
    FT_UInt previous = 0;
    long pen = 0;  // 26.6
    auto closeLine = [&](Line& line) {
        // Counts the final pen position, so trailing spaces widen the line. Adding 32 rounds to
        // the nearest pixel: 100 (1.56) becomes 2.
        line.maxX = std::max(line.maxX, static_cast<int>((pen + 32) >> 6));
    };
    for (char32_t cp : detail::decodeUtf8(utf8)) {
        if (cp == U'\n') {
            closeLine(lines.back());
            lines.emplace_back();
            pen = 0;
            previous = 0;
            continue;
        }
        if (cp == U'\t') cp = U' ';
        // Carriage returns are dropped here, so CRLF breaks a line just as LF does; previous is
        // kept, so kerning reaches across skipped characters.
        if (cp < 0x20 || cp == 0x7F) continue;  // other control characters draw nothing
        FT_UInt index = FT_Get_Char_Index(face->face, cp);
        // Only the replacement character falls back to a question mark; other characters the font
        // lacks draw its glyph 0.
        if (index == 0 && cp == detail::kReplacementChar) index = FT_Get_Char_Index(face->face, U'?');
        if (kerning && previous && index) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face->face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
        }
        const Glyph& g = glyphFor(*face, *sf, index);
        Line& line = lines.back();
        const int x = static_cast<int>((pen + 32) >> 6);
        line.glyphs.push_back({&g, x});
        if (g.width > 0) {
            line.minX = std::min(line.minX, x + g.left);
            line.maxX = std::max(line.maxX, x + g.left + g.width);
        }
        pen += g.advance;
        previous = index;
    }
    closeLine(lines.back());

    const int lineHeight = sf->ascender - sf->descender;
    long width = 1;
    for (const Line& l : lines) width = std::max<long>(width, static_cast<long>(l.maxX) - l.minX);
    long height = static_cast<long>(lineHeight) * static_cast<long>(lines.size());
    if (width > kMaxImageSide || height > kMaxImageSide) {
        logOnce("text-too-big:" + fontPath, "text: a %ldx%ld text picture is cut to %d pixels a side", width, height,
                kMaxImageSide);
        width = std::min<long>(width, kMaxImageSide);
        height = std::min<long>(height, kMaxImageSide);
    }
    TextImage out;
    out.image = Image(static_cast<int>(width), static_cast<int>(std::max(1L, height)));
    out.baseline = static_cast<float>(-sf->descender);
    Image& img = out.image;

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const long lineWidth = static_cast<long>(line.maxX) - line.minX;
        // Centres the line box and shifts it by minX: with width 100 and a line from -2 to 58,
        // originX is 22 and the leftmost ink lands at 20. A line wider than a cut picture loses
        // both ends.
        const long originX = (width - lineWidth) / 2 - line.minX;
        const long baseY = static_cast<long>(li) * lineHeight + sf->ascender;
        // Ink outside its own line box is dropped, so it cannot run into neighbouring lines.
        const long clipTop = static_cast<long>(li) * lineHeight, clipBottom = clipTop + lineHeight;
        for (const Placed& p : line.glyphs) {
            const Glyph& g = *p.glyph;
            const long gx = originX + p.x + g.left, gy = baseY - g.top;
            for (int y = 0; y < g.height; ++y) {
                const long ty = gy + y;
                if (ty < clipTop || ty >= clipBottom || ty < 0 || ty >= img.height) continue;
                std::uint8_t* row = img.row(static_cast<int>(ty));
                for (int x = 0; x < g.width; ++x) {
                    const long tx = gx + x;
                    if (tx < 0 || tx >= img.width) continue;
                    const unsigned c = g.coverage[static_cast<std::size_t>(y) * g.width + x];
                    if (c == 0) continue;
                    std::uint8_t* px = row + tx * 4;
                    // Overlapping glyphs compose as coverage over coverage.
                    const unsigned a = px[3] + c - (px[3] * c + 127) / 255;
                    // All four channels are equal, which is white with premultiplied alpha.
                    // Coverage 128 over 128 gives 256 - 64 = 192, and the sum cannot pass 255.
                    px[0] = px[1] = px[2] = px[3] = static_cast<std::uint8_t>(a);
                }
            }
        }
    }
    return out;
}

// Waits for a text being rendered, then drops all faces, sizes and glyphs; the next text reads its
// font file again.
void clearFontCache() {
    FontCache& cache = fontCache();
    std::lock_guard lock(cache.mutex());
    cache.clear();
}

}  // namespace fw
