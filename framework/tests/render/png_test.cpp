/*
 * Checks PNG decoding, encoding and saving against pictures whose pixels can be worked out by
 * formula. For the decoder, formatCases pairs a file layout with a function giving the expected
 * premultiplied pixel; writePng turns the layout into bytes in memory, and the test compares the
 * decoded picture with the function point by point. Other tests cut, damage or rewrite such bytes,
 * relying on the fixed offsets of the PNG header. The encoder tests read their output back through
 * the decoder. Queued saves are looked at only after finishPendingSaves, because a worker carries
 * them out.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fw/image.h"
#include "fw/log.h"

namespace {

// Writes test pictures in any PNG layout straight through libpng, so the
// decoder is checked against files it did not make itself.
struct PngLayout {
    // Both sides must be set before writePng is called: formatCases does it in its add helper,
    // smallRgbaFile by itself.
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    // Left empty, no palette chunk is written. Samples of a palette picture are indexes into this
    // list, so they must stay below its size.
    std::vector<png_color> palette;
    // May be shorter than the palette, as PNG treats the entries past its end as opaque. Left
    // empty, no tRNS chunk is written.
    std::vector<png_byte> paletteAlpha;  // tRNS for palettes
    bool colourKey = false;              // tRNS for grey / RGB
    // Holds sample values in the file's own bit depth, so a 4-bit grey key is 3 and not the
    // expanded 51. Grey files use the gray field, RGB files use red, green and blue.
    png_color_16 key{};
    // Samples of pixel (x, y), in the file's bit depth, channel count of the colour type.
    std::function<std::vector<unsigned>(int x, int y)> samples;
};

// Counts the samples a pixel takes up in a row, from which writePng gets the row size. A palette
// pixel is one sample however many channels its colour has.
int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGBA: return 4;
        default: return 1;  // palette index
    }
}

// Write callback for libpng. The pointer it fetches is the one writePng registered, so it must be
// a byte vector that outlives the writing.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Runs the libpng calls that can fail and returns false if one does. The rows and both libpng
// structs belong to writePng, which frees the structs after either result.
bool writeRaw(png_structp png, png_infop info, const PngLayout& s, std::vector<std::vector<png_byte>>& rows) {
    // libpng reports an error by jumping back to here, where setjmp then returns nonzero. This has
    // to come before the first call that may fail, and this function must still be running when
    // the jump happens.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The header is set first because libpng checks the palette length against the bit depth given
    // there.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    if (s.colourKey) png_set_tRNS(png, info, nullptr, 0, &s.key);
    // Writes the header, palette and transparency chunks, so all of them must be set by now; PNG
    // wants them ahead of the pixel data.
    png_write_info(png, info);
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    // Takes full rows even for an interlaced file: libpng makes the seven Adam7 passes itself and
    // picks the pixels each one needs.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    return true;
}

// Asks the layout for the samples of each pixel, packs them into rows as PNG stores them, and has
// writeRaw encode the rows into a vector. A sample must fit the bit depth, since surplus bits
// would spill into the neighbouring sample of the same byte.
std::vector<std::uint8_t> writePng(const PngLayout& s) {
    const int ch = channelsOf(s.colourType);
    // Rounds up to whole bytes. Eleven 1-bit grey pixels need (11 + 7) / 8 = 2 bytes, and eleven
    // 4-bit ones need (44 + 7) / 8 = 6.
    const std::size_t rowBytes = (static_cast<std::size_t>(s.width) * ch * s.bitDepth + 7) / 8;
    // Rows must start as zeros because samples under 16 bits are merged in with OR, and the unused
    // bits at the end of a row stay as they are.
    std::vector<std::vector<png_byte>> rows(s.height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < s.height; ++y) {
        std::size_t bit = 0;
        for (int x = 0; x < s.width; ++x)
            for (unsigned v : s.samples(x, y)) {
                // PNG stores 16-bit samples with the high byte first, whatever the byte order of
                // the machine.
                if (s.bitDepth == 16) {
                    rows[y][bit / 8] = static_cast<png_byte>(v >> 8);
                    rows[y][bit / 8 + 1] = static_cast<png_byte>(v);
                } else {
                    // The leftmost pixel goes into the highest bits. With 2-bit samples the second
                    // pixel has bit = 2 and shift = 8 - 2 - 2 = 4; with 8-bit samples the shift is
                    // 0.
                    const int shift = 8 - s.bitDepth - static_cast<int>(bit % 8);
                    rows[y][bit / 8] |= static_cast<png_byte>(v << shift);
                }
                bit += static_cast<std::size_t>(s.bitDepth);
            }
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Sends the output to appendBytes with the address of out, so out must not move or go away
    // before writeRaw is done.
    png_set_write_fn(png, &out, appendBytes, nullptr);
    const bool ok = writeRaw(png, info, s, rows);
    png_destroy_write_struct(&png, &info);
    // Marks the test as failed but does not stop it, so the caller still gets whatever bytes were
    // written before the error.
    EXPECT_TRUE(ok);
    return out;
}

// Expects x and y inside the picture, as nothing here checks them. Pixels are four bytes each, in
// the order r, g, b, a.
fw::Color4B pixelAt(const fw::Image& img, int x, int y) {
    const std::uint8_t* p = img.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Adding 127 before the division rounds to the nearest value: c = 100 at a = 128 gives 12927 / 255
// = 50. Both inputs must be 0 to 255 for the result to fit a byte.
std::uint8_t premul(unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

// The expected premultiplied pixel for straight r, g, b, a (0..255).
fw::Color4B expect(unsigned r, unsigned g, unsigned b, unsigned a) { return {premul(r, a), premul(g, a), premul(b, a), static_cast<std::uint8_t>(a)}; }

// Pairs a layout with the pixel the decoder should give at (x, y). The name is a bare pointer, so
// it must point to text that lasts, such as a literal.
struct FormatCase {
    const char* name;
    PngLayout layout;
    std::function<fw::Color4B(int x, int y)> expected;
};

std::vector<FormatCase> formatCases() {
    const int W = 11, H = 7;  // odd sizes exercise partial bytes and every interlace pass
    // Steps by 23 a column and wraps at 256. As 23 is odd, no value comes twice in a row this
    // short, which the colour key case below depends on.
    auto grey = [](int x, int y) { return static_cast<unsigned>((x * 23 + y * 9) % 256); };
    auto alpha = [](int x, int y) { return static_cast<unsigned>((x * 37 + y * 61) % 256); };
    std::vector<FormatCase> cases;
    // Takes the layout by value, so a block can go on changing its s and add it again as a further
    // case. The size is set on the copy only.
    auto add = [&](const char* name, PngLayout s, std::function<fw::Color4B(int, int)> e) {
        s.width = W, s.height = H;
        cases.push_back({name, std::move(s), std::move(e)});
    };
    {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_RGBA;
        s.samples = [&](int x, int y) { return std::vector<unsigned>{grey(x, y), 255 - grey(x, y), 7u * x, alpha(x, y)}; };
        add("rgba8", s, [&](int x, int y) { return expect(grey(x, y), 255 - grey(x, y), 7 * x, alpha(x, y)); });
        s.interlaced = true;
        add("rgba8 interlaced", s, [&](int x, int y) { return expect(grey(x, y), 255 - grey(x, y), 7 * x, alpha(x, y)); });
    }
    {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.samples = [&](int x, int y) { return std::vector<unsigned>{grey(x, y), 3u * y, 200}; };
        add("rgb8", s, [&](int x, int y) { return expect(grey(x, y), 3 * y, 200, 255); });
        s.colourKey = true;
        // The key is the colour of pixel (2, 1): red 2 * 23 + 9 = 55, green 3, blue 200.
        s.key.red = static_cast<png_uint_16>(grey(2, 1)), s.key.green = 3, s.key.blue = 200;
        add("rgb8 with colour key", s, [&](int x, int y) {
            // Green is 3 only in row 1, and grey is 55 only at column 2 there, so exactly one
            // pixel must come out clear. A decoder that matched on red alone would clear others
            // elsewhere only if their red agreed, so the whole colour is compared.
            const bool keyed = grey(x, y) == grey(2, 1) && y == 1;
            return keyed ? fw::Color4B{0, 0, 0, 0} : expect(grey(x, y), 3 * y, 200, 255);
        });
    }
    {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.bitDepth = 16;
        // Multiples of 257 scale to 8 bits exactly.
        s.samples = [&](int x, int y) {
            // A grey of 55 is stored as 55 * 257 = 14135, or 0x3737, which must come back as 55.
            // 65535 is 255 * 257.
            return std::vector<unsigned>{grey(x, y) * 257, 257u * x, 65535, alpha(x, y) * 257};
        };
        add("rgba16", s, [&](int x, int y) { return expect(grey(x, y), x, 255, alpha(x, y)); });
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.samples = [&](int x, int y) { return std::vector<unsigned>{grey(x, y) * 257, 257u * y, 0}; };
        s.interlaced = true;
        add("rgb16 interlaced", s, [&](int x, int y) { return expect(grey(x, y), y, 0, 255); });
    }
    for (int depth : {1, 2, 4, 8, 16}) {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = depth;
        // The largest sample of the depth, 1, 3, 15, 255 or 65535. It divides or is divided by 255
        // evenly, so the small depths expand without rounding.
        const unsigned maxv = (1u << depth) - 1;
        s.samples = [=](int x, int y) { return std::vector<unsigned>{static_cast<unsigned>(x * 5 + y) % (maxv + 1)}; };
        static const char* names[] = {"grey1", "grey2", "grey4", "grey8", "grey16"};
        const char* name = names[depth == 1 ? 0 : depth == 2 ? 1 : depth == 4 ? 2 : depth == 8 ? 3 : 4];
        add(name, s, [=](int x, int y) {
            const unsigned v = static_cast<unsigned>(x * 5 + y) % (maxv + 1);
            // Up to 8 bits the step is a whole number: a 2-bit sample of 2 becomes 2 * 255 / 3 =
            // 170. For 16 bits the sum rounds to the nearest of 256 levels, so 65535 gives 255 and
            // 257 gives 1.
            const unsigned g = depth == 16 ? (v * 255 + 32895) >> 16 : v * 255 / maxv;
            return expect(g, g, g, 255);
        });
    }
    {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 4;
        s.colourKey = true;
        // Matched against the 4-bit sample as stored. The decoder has to apply the key before or
        // along with expansion, where 3 would turn into 51.
        s.key.gray = 3;
        s.samples = [](int x, int y) { return std::vector<unsigned>{static_cast<unsigned>(x + y) % 16}; };
        add("grey4 with colour key", s, [](int x, int y) {
            const unsigned v = static_cast<unsigned>(x + y) % 16;
            return v == 3 ? fw::Color4B{0, 0, 0, 0} : expect(v * 17, v * 17, v * 17, 255);
        });
    }
    {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.samples = [&](int x, int y) { return std::vector<unsigned>{grey(x, y), alpha(x, y)}; };
        add("grey+alpha8", s, [&](int x, int y) { return expect(grey(x, y), grey(x, y), grey(x, y), alpha(x, y)); });
        s.bitDepth = 16;
        s.samples = [&](int x, int y) { return std::vector<unsigned>{grey(x, y) * 257, alpha(x, y) * 257}; };
        add("grey+alpha16", s, [&](int x, int y) { return expect(grey(x, y), grey(x, y), grey(x, y), alpha(x, y)); });
    }
    for (int depth : {1, 2, 4, 8}) {
        PngLayout s;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.bitDepth = depth;
        // Capped at 12 so that 20 * i, at most 220, fits a byte. The 1-bit and 2-bit files use
        // their full 2 and 4 entries.
        const int entries = std::min(1 << depth, 12);
        for (int i = 0; i < entries; ++i)
            s.palette.push_back({static_cast<png_byte>(20 * i), static_cast<png_byte>(255 - 20 * i), static_cast<png_byte>(i * 7)});
        for (int i = 0; i < entries - 1; ++i) s.paletteAlpha.push_back(static_cast<png_byte>(255 - 20 * i));  // last entry opaque by omission
        s.samples = [=](int x, int y) { return std::vector<unsigned>{static_cast<unsigned>(x * 3 + y) % entries}; };
        static const char* names[] = {"palette1 tRNS", "palette2 tRNS", "palette4 tRNS", "palette8 tRNS"};
        add(names[depth == 1 ? 0 : depth == 2 ? 1 : depth == 4 ? 2 : 3], s, [=](int x, int y) {
            const int i = (x * 3 + y) % entries;
            // Mirrors the shortened tRNS list. With four entries, index 2 has alpha 255 - 40 =
            // 215, while index 3 has no alpha in the file and must decode as 255.
            const unsigned a = i < entries - 1 ? 255 - 20 * i : 255;
            return expect(20 * i, 255 - 20 * i, i * 7, a);
        });
        if (depth == 8) {
            // With no alpha list writeRaw leaves the tRNS chunk out, so this case covers a palette
            // without transparency as well as interlacing.
            s.paletteAlpha.clear();
            s.interlaced = true;
            add("palette8 interlaced, opaque", s, [=](int x, int y) {
                const int i = (x * 3 + y) % entries;
                return expect(20 * i, 255 - 20 * i, i * 7, 255);
            });
        }
    }
    return cases;
}

TEST(PngDecode, EveryLayoutBecomesPremultipliedRgba) {
    for (const FormatCase& c : formatCases()) {
        const std::vector<std::uint8_t> file = writePng(c.layout);
        std::string error;
        const auto img = fw::decodePng(file, &error);
        ASSERT_TRUE(img) << c.name << ": " << error;
        ASSERT_EQ(img->width, c.layout.width) << c.name;
        ASSERT_EQ(img->height, c.layout.height) << c.name;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                // Compares exactly, with no tolerance, so the decoder must round just as premul
                // does.
                const fw::Color4B got = pixelAt(*img, x, y), want = c.expected(x, y);
                ASSERT_TRUE(got == want) << c.name << " at " << x << "," << y << ": got " << int(got.r) << ","
                                         << int(got.g) << "," << int(got.b) << "," << int(got.a) << " want "
                                         << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
                                         << int(want.a);
            }
    }
}

// Builds an 8-bit RGBA file of a chosen size with varied colour and alpha. The samples wrap at
// 256, so even a very wide or tall picture stays within a byte.
std::vector<std::uint8_t> smallRgbaFile(int w, int h) {
    PngLayout s;
    s.width = w, s.height = h;
    s.samples = [](int x, int y) {
        return std::vector<unsigned>{static_cast<unsigned>(x * 40 % 256), static_cast<unsigned>(y * 30 % 256), 99,
                                     static_cast<unsigned>((x + y) * 25 % 256)};
    };
    return writePng(s);
}

TEST(PngDecode, SizeLimitIsCheckedFromTheHeader) {
    // The largest allowed side decodes; one more is refused from the header alone.
    EXPECT_TRUE(fw::decodePng(smallRgbaFile(fw::kMaxImageSide, 1)));
    for (auto [w, h] : {std::pair{fw::kMaxImageSide + 1, 1}, std::pair{1, fw::kMaxImageSide + 1}}) {
        // The file is complete at first. The 33 bytes kept below are the 8-byte signature and a
        // 25-byte chunk: length 4, type 4, data 13 and checksum 4.
        std::vector<std::uint8_t> file = smallRgbaFile(w, h);
        // Keep only the signature and the header chunk: a picture that claims to
        // be huge but carries no data must fail on the claim, not on the data.
        file.resize(8 + 25);
        std::string error;
        EXPECT_FALSE(fw::decodePng(file, &error));
        // The message must speak of the limit, otherwise a failure over the missing pixel data
        // would pass as well.
        EXPECT_NE(error.find("limit"), std::string::npos) << error;
    }
    // 100000 x 100000 written into the header by hand (with a fixed CRC).
    std::vector<std::uint8_t> file = smallRgbaFile(2, 2);
    const std::uint32_t side = 100000;
    // Width sits at offset 16, after the signature, chunk length and type, and height at 20. Both
    // are stored high byte first, so 100000 becomes 00 01 86 A0.
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b) file[16 + i * 4 + b] = static_cast<std::uint8_t>(side >> (24 - 8 * b));
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right after them at 29. Left stale, it would make the file fail for damage instead of
    // size.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17));
    for (int b = 0; b < 4; ++b) file[29 + b] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
    std::string error;
    EXPECT_FALSE(fw::decodePng(file, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PngDecode, TruncatedAndCorruptDataFailCleanly) {
    const std::vector<std::uint8_t> file = smallRgbaFile(9, 8);
    const auto full = fw::decodePng(file);
    ASSERT_TRUE(full);
    // Every prefix either fails with a reason or (cut after the pixel data) gives the full picture.
    for (std::size_t n = 0; n < file.size(); ++n) {
        std::string error;
        const auto img = fw::decodePng(std::span(file.data(), n), &error);
        if (img) {
            EXPECT_EQ(img->pixels, full->pixels) << "prefix " << n;
        } else {
            EXPECT_FALSE(error.empty()) << "prefix " << n;
        }
    }
    // Damage every byte in turn: never a crash, and damage to the header is always noticed.
    for (std::size_t i = 8; i < file.size(); ++i) {
        std::vector<std::uint8_t> bad = file;
        bad[i] ^= 0x5A;
        std::string error;
        const auto img = fw::decodePng(bad, &error);
        // These bytes are the header chunk with its checksum. Past it a damaged file may decode or
        // not, and only a refusal has to give a reason.
        if (i < 8 + 25) {
            EXPECT_FALSE(img) << "byte " << i;
        }
        if (!img) {
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    // Ten bytes, enough to hold a full 8-byte signature, so it is refused for its content and not
    // for being short.
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(fw::decodePng(junk, &error));
    EXPECT_EQ(error, "not a PNG file");
    EXPECT_FALSE(fw::decodePng({}));
}

// Makes a premultiplied picture, no channel above its alpha, with alpha running from clear at (0,
// 0) through many levels.
fw::Image sampleImage() {
    fw::Image img(13, 6);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            const unsigned a = (x * 53 + y * 31) % 256;
            p[0] = premul((x * 19) % 256, a);
            p[1] = premul((y * 41) % 256, a);
            p[2] = premul(((x + y) * 13) % 256, a);
            p[3] = static_cast<std::uint8_t>(a);
        }
    return img;
}

// The file holds straight colour, yet nothing is lost if both conversions round to nearest. At (1,
// 0) alpha is 53 and red is 4: unpremultiplied that is 19, and 19 * 53 / 255 rounds back to 4.
TEST(PngEncode, PremultipliedPicturesRoundTripExactly) {
    const fw::Image img = sampleImage();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(fw::encodePng(img, true, bytes));
    const auto back = fw::decodePng(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, img.width);
    EXPECT_EQ(back->pixels, img.pixels);
}

TEST(PngEncode, WithoutAlphaKeepsTheUnpremultipliedColour) {
    fw::Image img(3, 1);
    const std::uint8_t px[] = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    std::copy(std::begin(px), std::end(px), img.pixels.begin());
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(fw::encodePng(img, false, bytes));
    // The file itself is RGB, not RGBA.
    ASSERT_GT(bytes.size(), 26u);
    // Offset 25 is the colour type: signature 8, chunk length and type 8, width and height 8, bit
    // depth 1.
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB);
    const auto back = fw::decodePng(bytes);
    ASSERT_TRUE(back);
    // Dividing the alpha back out gives 100 * 255 / 128 = 199.2, 99.6 and 49.8, each rounded to
    // nearest.
    EXPECT_EQ(pixelAt(*back, 0, 0), (fw::Color4B{199, 100, 50, 255}));
    // A fully clear pixel has no colour to recover and must become opaque black, without a
    // division by its zero alpha.
    EXPECT_EQ(pixelAt(*back, 1, 0), (fw::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*back, 2, 0), (fw::Color4B{10, 20, 30, 255}));
    // What a scene hands on in memory is what the file gives back.
    std::vector<std::uint8_t> sampleBytes;
    ASSERT_TRUE(fw::encodePng(sampleImage(), false, sampleBytes));
    EXPECT_EQ(fw::withoutAlpha(sampleImage()).pixels, fw::decodePng(sampleBytes)->pixels);
}

TEST(PngEncode, RefusesPicturesWithoutPixels) {
    // Filled beforehand to show that a refused encode empties the output instead of leaving old
    // bytes in it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(fw::encodePng(fw::Image(), true, bytes));
    EXPECT_TRUE(bytes.empty());
    // Claims 4 x 4 pixels, which need 64 bytes, but holds only 8. The encoder must compare the two
    // before reading rows.
    fw::Image lying(4, 4);
    lying.pixels.resize(8);
    EXPECT_FALSE(fw::encodePng(lying, true, bytes));
}

TEST(PngFile, SavedPicturesLoadBack) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("fw_png_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto path = [&](const char* name) { return (dir / name).string(); };
    fw::setLogQuiet(true);
    fw::Image img(5, 4);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = static_cast<std::uint8_t>(i);
        img.pixels[i + 1] = 7;
        img.pixels[i + 2] = 200;
        img.pixels[i + 3] = 255;
    }
    const std::string p = path("Image_Save.png");
    ASSERT_TRUE(fw::savePngFile(p, img, true));
    const auto back = fw::loadPngFile(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    std::string error;
    EXPECT_FALSE(fw::loadPngFile(path("absent.png"), &error));
    EXPECT_NE(error.find("absent.png"), std::string::npos);
    EXPECT_FALSE(fw::savePngFile(path("no/such/folder.png"), img, true));

    // Saves queued for the worker land in order, and a save made at once
    // afterwards is never overwritten by one still queued.
    fw::Image other = img;
    // Makes the queued picture differ from img in one byte, which was 0, so that a wrong winner
    // shows up in the comparison.
    other.pixels[0] = 99;
    fw::savePngFileLater(p, other, true);
    fw::savePngFileLater(p, sampleImage(), true);
    ASSERT_TRUE(fw::savePngFile(p, img, true));
    // Waits for the queue first; without it a late write could land after the check and go
    // unnoticed.
    fw::finishPendingSaves();
    EXPECT_EQ(fw::loadPngFile(p)->pixels, img.pixels);
    fw::savePngFileLater(p, sampleImage(), true);
    fw::finishPendingSaves();
    EXPECT_EQ(fw::loadPngFile(p)->pixels, sampleImage().pixels);
    // Emptied so that the last entry read below can only come from the failing save.
    fw::clearLogRecord();
    fw::savePngFileLater(path("no/such/folder.png"), img, true);
    // The failure is logged when the save is carried out, so the queue must be done before the log
    // is read.
    fw::finishPendingSaves();
    ASSERT_FALSE(fw::logRecord().empty());
    EXPECT_NE(fw::logRecord().back().find("could not save"), std::string::npos);
    fw::setLogQuiet(false);
    fs::remove_all(dir);
}

}  // namespace
