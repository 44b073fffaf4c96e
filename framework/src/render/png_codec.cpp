// PNG through libpng. libpng reports errors by longjmp, so each setjmp lives in
// a function whose locals are all trivial and whose results go into objects
// owned by the caller; the caller alone frees the libpng structures.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
// Builds without threads have no worker to hand saves to, so savePngFileLater encodes and writes
// before it returns.
#define FW_SAVE_THREAD 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#else
#define FW_SAVE_THREAD 0
#endif

#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/log.h"
#include "fw/thread_priority.h"
#include "span_ops.h"

namespace fw {

namespace {

// Chunks we never use; skipping them keeps compressed text and colour
// profiles from costing memory.
constexpr png_byte kIgnoredChunks[] = "iCCP\0zTXt\0iTXt\0tEXt\0sPLT\0eXIf\0hIST\0pCAL\0sCAL\0tIME\0";
// Must equal the number of names in the string above, where each name takes five bytes: four
// letters and a zero.
constexpr int kIgnoredChunkCount = 10;
// The largest single ancillary chunk libpng may hold in memory.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// Serves as both the error pointer and the read pointer of one decode, so the callbacks share it.
// The bytes are borrowed from decodePng's caller, and pos stays at or below size.
struct ReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[160] = {};
    char warning[96] = {};  // libpng often explains an error in the warning before it
};

// Taking the array by reference keeps its size known here, so longer text is cut at 159 characters
// and still terminated.
void setMessage(char (&buf)[160], const char* text) { std::snprintf(buf, sizeof buf, "%s", text); }

// libpng requires that an error handler does not return. The message is stored first, because the
// jump lands in readPng's setjmp, which just reports false.
void onReadError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<ReadState*>(png_get_error_ptr(png));
    if (st->warning[0]) std::snprintf(st->message, sizeof st->message, "%s (%s)", msg ? msg : "libpng error", st->warning);
    else setMessage(st->message, msg ? msg : "libpng error");
    png_longjmp(png, 1);
}

// Keeps the latest warning alone; a later error quotes it in brackets after its own text.
void onReadWarning(png_structp png, png_const_charp msg) {
    auto* st = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(st->warning, sizeof st->warning, "%s", msg ? msg : "");
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
    // Subtracting first cannot wrap, since pos never passes size; pos + n could. With 100 bytes
    // and pos at 90, a request for 20 exceeds the 10 left and png_error leaves the function before
    // the copy.
    if (n > st->size - st->pos) png_error(png, "data ends before the picture does");
    std::memcpy(out, st->data + st->pos, n);
    st->pos += n;
}

// Header first, the size check, and only then the pixel allocation.
bool readPng(ReadState& st, png_structp png, png_infop info, Image& out, std::vector<png_bytep>& rows) {
    // Must come before the libpng calls below, as any of them may jump back here. A failure
    // halfway leaves out partly filled, and decodePng then discards it.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &st, onRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // A count of zero sets the default for chunks libpng does not recognise; the next call adds
    // the listed ones that it does.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxImageSide) || h > static_cast<png_uint_32>(kMaxImageSide)) {
        std::snprintf(st.message, sizeof st.message, "picture is %ux%u, larger than %d on a side", w, h, kMaxImageSide);
        return false;
    }
    // From here every layout is turned into 8-bit RGBA. A 1-bit grey picture without tRNS is
    // expanded to 8 bits, spread to three channels and given a 0xFF filler. A palette with tRNS
    // becomes RGB plus the alpha from that chunk, so it must not get a filler too.
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Recomputes the row size with the requested conversions applied, so they all have to be set
    // before it.
    png_read_update_info(png, info);
    // The row pointers below have room for four bytes a pixel: 400 for a width of 100. Any other
    // size would make libpng write past a row or leave part of it unset.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) {
        setMessage(st.message, "unsupported pixel layout");
        return false;
    }
    // May throw bad_alloc, which passes straight to decodePng's handler without crossing any
    // libpng frame.
    out = Image(static_cast<int>(w), static_cast<int>(h));
    rows.resize(h);
    // libpng decodes directly into the picture through these pointers, so its pixels must not be
    // reallocated before the read ends.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.row(static_cast<int>(y));
    png_read_image(png, rows.data());
    return true;
}

struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    bool failed = false;
    char message[160] = {};
};

void onWriteError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<WriteState*>(png_get_error_ptr(png));
    setMessage(st->message, msg ? msg : "libpng error");
    png_longjmp(png, 1);
}

// An exception must not travel through libpng's C frames, so a failed append is caught here and
// turned into a libpng error.
void onWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
    try {
        st->out->insert(st->out->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        st->failed = true;
    }
    // Raised after the handler has closed, because png_error jumps away and a jump out of a catch
    // block would skip the end of the exception.
    if (st->failed) png_error(png, "out of memory");
}

// The bytes go to a vector, so there is nothing to flush. Passing null instead would make libpng
// use its default, which expects a FILE.
void onFlush(png_structp) {}

bool writePng(WriteState& st, png_structp png, png_infop info, int w, int h, bool withAlpha,
              std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &st, onWrite, onFlush);
    // Pictures are saved while a child waits for the next screen: the fastest
    // deflate level and one row filter cost some bytes and a fraction of the time.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    // Writes the closing IEND chunk, without which the file is incomplete.
    png_write_end(png, nullptr);
    return true;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    // The length test comes first because the signature check reads eight bytes. Those bytes are
    // not consumed: pos starts at 0 and libpng reads the signature again.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        setError(error, "not a PNG file");
        return std::nullopt;
    }
    ReadState st;
    st.data = bytes.data();
    st.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onReadError, onReadWarning);
    if (!png) {
        setError(error, "libpng could not start");
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        setError(error, "libpng could not start");
        return std::nullopt;
    }
    Image image;
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = readPng(st, png, info, image, rows);
    } catch (const std::bad_alloc&) {
        setMessage(st.message, "out of memory");
    }
    // Reached on success, on a libpng error and after bad_alloc alike, so the structures are freed
    // once on each of these paths.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        setError(error, st.message[0] ? st.message : "corrupt PNG data");
        return std::nullopt;
    }
    // libpng hands out straight alpha; everything downstream wants premultiplied.
    std::uint8_t* p = image.pixels.data();
    const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        // Opaque pixels are already the same in both forms. With alpha 0 the colours become 0 too,
        // which gives the all-zero pixel that the software renderer treats as clear.
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = static_cast<std::uint8_t>(detail::div255(p[0] * a));
        p[1] = static_cast<std::uint8_t>(detail::div255(p[1] * a));
        p[2] = static_cast<std::uint8_t>(detail::div255(p[2] * a));
    }
    return image;
}

std::optional<Image> loadPngFile(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path, bytes, kMaxPngFileBytes, &why)) {
        setError(error, "cannot read " + path + ": " + why);
        return std::nullopt;
    }
    return decodePng(bytes, error);
}

namespace {
// Undoes premultiplication, rounding to nearest. For c = 100 and a = 128, (25500 + 64) / 128 gives
// 199. Alpha 0 has no colour to recover and would divide by zero; a channel larger than its alpha
// is held at 255.
std::uint8_t straightChannel(unsigned c, unsigned a) {
    if (a == 255) return static_cast<std::uint8_t>(c);
    if (a == 0) return 0;
    return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
}
}  // namespace

Image withoutAlpha(Image image) {
    Image out = std::move(image);
    // A picture whose buffer does not match its size comes back unchanged. The max calls stop a
    // negative side from turning into a huge unsigned product.
    if (out.pixels.size() != static_cast<std::size_t>(std::max(0, out.width)) * std::max(0, out.height) * 4) return out;
    for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        std::uint8_t* p = out.pixels.data() + i;
        for (int c = 0; c < 3; ++c) p[c] = straightChannel(p[c], p[3]);
        // Overwritten last, since the three divisions above need the old alpha.
        p[3] = 255;
    }
    return out;
}

// The picture is premultiplied and PNG stores straight alpha, so the colours are converted into a
// separate buffer and the source stays untouched. On failure out is left empty.
bool encodePng(const Image& image, bool withAlpha, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        log("PNG: cannot encode a %dx%d picture holding %zu bytes", image.width, image.height, image.pixels.size());
        return false;
    }
    const int channels = withAlpha ? 4 : 3;
    std::vector<std::uint8_t> straight;
    std::vector<png_bytep> rows;
    try {
        straight.resize(static_cast<std::size_t>(image.width) * image.height * channels);
        rows.resize(static_cast<std::size_t>(image.height));
    } catch (const std::bad_alloc&) {
        log("PNG: out of memory encoding a %dx%d picture", image.width, image.height);
        return false;
    }
    const std::uint8_t* src = image.pixels.data();
    std::uint8_t* dst = straight.data();
    const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < n; ++i, src += 4, dst += channels) {
        for (int c = 0; c < 3; ++c) dst[c] = straightChannel(src[c], src[3]);
        if (withAlpha) dst[3] = src[3];
    }
    const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
    for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = straight.data() + stride * y;

    WriteState st;
    st.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, onWriteError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const bool ok = writePng(st, png, info, image.width, image.height, withAlpha, rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        log("PNG: encoding failed: %s", st.message);
        // onWrite may already have appended the start of a file.
        out.clear();
    }
    return ok;
}

namespace {

bool encodeAndWrite(const std::string& path, const Image& image, bool withAlpha) {
    std::vector<std::uint8_t> bytes;
    // The file is not touched unless the whole picture was encoded.
    return encodePng(image, withAlpha, bytes) && writeFileAtomically(path, bytes);
}

#if FW_SAVE_THREAD
// One worker, started with the first save and joined at exit, so that a save
// asked for just before the end is still written.
class SaveQueue {
public:
    static SaveQueue& shared() {
        static SaveQueue q;
        return q;
    }
    ~SaveQueue() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            // Set under the lock so the worker cannot miss it between testing its condition and
            // going to sleep. The lock is released before the join, because the worker needs it to
            // finish.
            stop_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    void push(std::string path, Image image, bool withAlpha) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            jobs_.push_back({std::move(path), std::move(image), withAlpha});
            ++queued_;
            // The new thread blocks on the lock until this scope ends, and then finds the job
            // already queued.
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }
    // Waits for the saves queued up to this call; later ones do not prolong it. With three queued
    // and one finished it returns at the third. One worker taking jobs in order makes the plain
    // count sufficient.
    void finish() {
        std::unique_lock<std::mutex> hold(lock_);
        const std::uint64_t until = queued_;
        done_.wait(hold, [&] { return finished_ >= until; });
    }

private:
    struct Job {
        std::string path;
        Image image;
        bool withAlpha;
    };
    void run() {
        // A save is never waited for by a frame, only by the next reader of the file.
        runBehindFrames();
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stop_ || !jobs_.empty(); });
            // A stop request with jobs still queued does not end the loop, so the queue is drained
            // first.
            if (jobs_.empty()) return;  // stopping, nothing left
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Encoding runs unlocked so that push does not wait for it; the job was moved out
            // because the deque may change meanwhile.
            hold.unlock();
            if (!encodeAndWrite(job.path, job.image, job.withAlpha)) log("PNG: could not save %s", job.path.c_str());
            hold.lock();
            // Failed saves count as well, otherwise finish would wait forever.
            ++finished_;
            done_.notify_all();
        }
    }
    // Guards the queue, both counters and the stop flag.
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    std::uint64_t queued_ = 0, finished_ = 0;
    bool stop_ = false;
    std::thread worker_;
};
#endif

}  // namespace

bool savePngFile(const std::string& path, const Image& image, bool withAlpha) {
    // An earlier queued save to the same path could otherwise land after this one and replace the
    // newer picture.
    finishPendingSaves();
    return encodeAndWrite(path, image, withAlpha);
}

// Takes the picture by value, so the worker owns what it encodes. A failure is logged, not
// returned.
void savePngFileLater(const std::string& path, Image image, bool withAlpha) {
#if FW_SAVE_THREAD
    SaveQueue::shared().push(path, std::move(image), withAlpha);
#else
    if (!encodeAndWrite(path, image, withAlpha)) log("PNG: could not save %s", path.c_str());
#endif
}

// loadPngFile does not call this itself, so code that reads back a picture just queued has to call
// it first.
void finishPendingSaves() {
#if FW_SAVE_THREAD
    SaveQueue::shared().finish();
#endif
}

}  // namespace fw
