// The software backend: textured quads into a premultiplied RGBA picture.
//
// Every quad is reduced to one affine map from target pixels back to "texel
// space" (the source picture's pixels, or the local points of a solid quad)
// plus the rectangle [umin, umax] x [vmin, vmax] it covers there. Each target row
// then gets its covered span analytically from that inverse map, so only
// pixels of the quad are ever visited.
//
// Axis-aligned quads take the pixel-centre rule (a pixel belongs to the quad
// when its centre lies in the half-open rectangle), so quads that share an edge
// tile without gaps or double blending. Rotated and sheared quads get a fringe
// of partly covered pixels whose coverage comes from the distance to each edge.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "fw/log.h"
#include "fw/quad_math.h"
#include "fw/render_backend.h"
#include "span_ops.h"

namespace fw {

namespace {

using detail::BlendKind;
using detail::Modulate;
using detail::Px;
using detail::TexView;

using detail::clampToInt;
using detail::finiteRect;
using detail::kMaxTexelCoord;
using detail::Map;

// floor(v) and ceil(v) clamped into [lo, hi], without a libm call: these run per row.
int floorIn(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;  // also catches NaN
    if (v >= hi) return hi;
    const int i = static_cast<int>(v);
    return i - (v < i);
}
int ceilIn(double v, int lo, int hi) { return -floorIn(-v, -hi, -lo); }

// Pixels whose centre x + 0.5 satisfies a*xc + b > t, intersected into [lo, hi).
void solveEdge(double a, double b, double t, double& lo, double& hi) {
    if (a > 0) lo = std::max(lo, (t - b) / a);
    else if (a < 0) hi = std::min(hi, (t - b) / a);
    else if (!(b > t)) hi = -std::numeric_limits<double>::infinity();
}

// Narrows (lo, hi) to the x with from < k x + c < to.
void within(double k, double c, double from, double to, double& lo, double& hi) {
    if (k > 0) lo = std::max(lo, (from - c) / k), hi = std::min(hi, (to - c) / k);
    else if (k < 0) lo = std::max(lo, (to - c) / k), hi = std::min(hi, (from - c) / k);
    else if (!(c > from && c < to)) hi = -std::numeric_limits<double>::infinity();
}

// Scratch space of one drawing thread, kept between frames so drawing allocates nothing.
struct Scratch {
    std::vector<Px> rowA, rowB;  // source rows filtered horizontally, cached between target rows
    std::vector<Px> buffer;
    std::vector<detail::BlendPiece> pieces;  // of one quad's rows, blended in one call
};

// Texel blocks for the kept copies. A freed block waits here to be taken
// again, so that a scene switching its background every few frames neither
// asks the system for fresh pages nor zero-fills texels the filter is about to
// write; blocks nobody took for a while go back to the system.
class TexelPool {
public:
    struct Block {
        std::unique_ptr<Px[]> texels;
        std::size_t size = 0;
        std::uint64_t freedAt = 0;
    };

    // At least n texels, uninitialised.
    Block take(std::size_t n) {
        if (n == 0) return {};
        // The smallest free block that fits without wasting more than a quarter of it.
        auto best = free_.end();
        for (auto it = free_.begin(); it != free_.end(); ++it)
            if (it->size >= n && it->size - n <= it->size / 4 && (best == free_.end() || it->size < best->size)) best = it;
        if (best != free_.end()) {
            Block b = std::move(*best);
            free_.erase(best);
            freeBytes_ -= b.size * sizeof(Px);
            return b;
        }
        return Block{std::unique_ptr<Px[]>(new Px[n]), n, 0};
    }

    void give(Block b, std::uint64_t now) {
        if (!b.texels) return;
        b.freedAt = now;
        freeBytes_ += b.size * sizeof(Px);
        free_.push_back(std::move(b));
    }

    // Lets go of blocks freed before `before`, then of the oldest until at most `keep` bytes wait.
    void release(std::uint64_t before, std::size_t keep) {
        std::sort(free_.begin(), free_.end(), [](const Block& a, const Block& b) { return a.freedAt < b.freedAt; });
        std::size_t drop = 0;
        std::size_t left = freeBytes_;
        while (drop < free_.size() && (free_[drop].freedAt < before || left > keep)) left -= free_[drop++].size * sizeof(Px);
        free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(drop));
        freeBytes_ = left;
    }

    std::size_t freeBytes() const { return freeBytes_; }

private:
    std::vector<Block> free_;
    std::size_t freeBytes_ = 0;
};

// A stretched sprite's pixels as the filter made them, and everything that
// decided them: the picture (buffer, size, version), the texels it was clamped
// to, and the source column and row of every pixel with its weight. Whatever
// samples the same way gets the same pixels, to the bit.
//
// For blends that leave the target alone under a clear pixel, each row keeps
// only its span that may not be clear (found from the source texels the row
// reads), so a sprite with wide clear margins costs only its content.
struct PreparedCopy {
    std::uint64_t version = 0;
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int n = 0, m = 0;                 // pixels across and rows
    bool trimmed = false;             // rows hold their non-clear span only
    std::vector<std::int32_t> taps;   // column indices, column weights, row indices, row weights
    std::vector<std::int32_t> spans;  // per row: first pixel, end pixel, offset into texels
    TexelPool::Block block;           // the rows' spans, one after the other
    std::vector<std::int32_t> opaque;   // per row, pixels [first, end) surely opaque; made when first asked
    std::uint64_t lastUsed = 0;       // draw number
    std::uint64_t filledIn = 0;       // the draw whose bands write it
    // Where the quad that made it sat and how it mapped back to texels: a
    // quad placed and mapped the same has these taps without working them out.
    int px0 = 0, py0 = 0;
    double invA = 0, invTx = 0, invD = 0, invTy = 0;

    Px* row(int j) const { return block.texels.get() + spans[static_cast<std::size_t>(j) * 3 + 2]; }
    std::size_t bytes() const {
        return block.size * sizeof(Px) + (taps.capacity() + spans.capacity() + opaque.capacity()) * sizeof(std::int32_t);
    }
};

// Everything kept for one picture.
struct PreparedImage {
    std::vector<std::unique_ptr<PreparedCopy>> copies;
    // Ways of sampling it that found no copy lately, by hash and draw number:
    // a second request makes one, so a moving sprite (new positions every
    // frame) costs no copies.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;
    std::uint64_t lastSeen = 0;
    bool seen = false;  // anything at all asked of this picture yet
};

// Where a picture is clear, opaque or neither, row by row, so that blending
// skips its clear runs and copies its opaque ones without looking at texels,
// and rotated quads sample only where something is. Made once per version,
// and only for a version drawn in two draws: a canvas painted every frame
// would pay for a scan each time and never gain from it.
struct PictureShape {
    enum Kind : std::uint8_t { Clear, Opaque, Mixed };
    struct Run {
        std::int32_t begin, end;  // texels [begin, end) of the row
        Kind kind;
    };
    std::uint64_t version = 0;
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    std::uint64_t firstSeen = 0, lastUsed = 0;
    bool built = false;
    // Texels that are not clear lie in [x0, x1] x [y0, y1]; x1 < x0 when none is.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    std::vector<std::int32_t> rowRuns;  // row y's runs are runs[rowRuns[y] .. rowRuns[y + 1])
    std::vector<Run> runs;
    // Per row, the first texel and the end of its longest opaque run (equal when it has none).
    std::vector<std::int32_t> opaqueRun;
    // Walking the runs costs more than the vector kernels' own tests save
    // unless a good part of the picture is clear (measured on the benchmark's
    // rounded sprites, a fifth clear, and on the game's tools).
    bool blendByRuns = false;

    // Runs shorter than a vector or two are not worth a call of their own.
    static constexpr int kMinRun = 16;

    void build(const Image& img) {
        built = true;
        rowRuns.assign(1, 0);
        runs.clear();
        opaqueRun.assign(2 * static_cast<std::size_t>(img.height), 0);
        x0 = img.width, x1 = -1, y0 = img.height, y1 = -1;
        for (int y = 0; y < img.height; ++y) {
            const std::uint8_t* row = img.row(y);
            const std::size_t first = runs.size();
            for (int x = 0; x < img.width;) {
                const Kind k = kindOf(detail::loadPx(row + x * 4));
                int e = x + 1;
                while (e < img.width && kindOf(detail::loadPx(row + e * 4)) == k) ++e;
                addRun(first, {x, e, e - x < kMinRun ? Mixed : k});
                x = e;
            }
            for (std::size_t i = first; i < runs.size(); ++i) {
                std::int32_t* longest = &opaqueRun[2 * static_cast<std::size_t>(y)];
                if (runs[i].kind == Opaque && runs[i].end - runs[i].begin > longest[1] - longest[0])
                    longest[0] = runs[i].begin, longest[1] = runs[i].end;
                if (runs[i].kind == Clear) continue;
                x0 = std::min(x0, static_cast<int>(runs[i].begin)), x1 = std::max(x1, static_cast<int>(runs[i].end) - 1);
                y0 = std::min(y0, y), y1 = y;
            }
            rowRuns.push_back(static_cast<std::int32_t>(runs.size()));
        }
        std::size_t clear = 0;
        for (const Run& r : runs)
            if (r.kind == Clear) clear += static_cast<std::size_t>(r.end - r.begin);
        blendByRuns = clear * 3 >= static_cast<std::size_t>(img.width) * img.height;
    }
    // True when every texel of [tx0, tx1] x [ty0, ty1] is opaque.
    bool opaqueOver(int tx0, int tx1, int ty0, int ty1) const {
        for (int y = ty0; y <= ty1; ++y) {
            bool covered = false;
            for (std::int32_t i = rowRuns[y]; i < rowRuns[y + 1]; ++i)
                if (runs[i].kind == Opaque && runs[i].begin <= tx0 && runs[i].end > tx1) covered = true;
            if (!covered) return false;
        }
        return true;
    }

private:
    static Kind kindOf(detail::Px p) { return p == 0 ? Clear : detail::alphaOf(p) == 255 ? Opaque : Mixed; }
    void addRun(std::size_t first, Run r) {
        if (runs.size() > first && runs.back().kind == r.kind) runs.back().end = r.end;
        else runs.push_back(r);
    }
};

// Workers that draw horizontal bands of one frame beside the calling thread.
// They are started once, when a renderer first wants them, and sleep on a
// condition variable between frames.
class BandPool {
public:
    static constexpr int kMaxThreads = 4;

    static BandPool& instance() {
        static BandPool pool;
        return pool;
    }

    ~BandPool() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // Calls job(id) for ids 0..count-1, id 0 on this thread, and returns when all
    // have returned. Jobs must share out their work among themselves, so that
    // whoever turns up finishes it: a second caller while a job runs just gets
    // the calling thread.
    void run(int count, const std::function<void(int)>& job) {
        std::unique_lock busy(runLock_, std::try_to_lock);
        count = std::min(count, kMaxThreads);
        if (!busy.owns_lock() || count <= 1) {
            job(0);
            return;
        }
        {
            std::lock_guard lock(m_);
            try {
                while (static_cast<int>(workers_.size()) < count - 1) {
                    const int id = static_cast<int>(workers_.size()) + 1;
                    workers_.emplace_back([this, id] { work(id); });
                }
            } catch (const std::system_error& e) {
                // No more threads to be had: draw with those there are.
                logOnce("render:threads", "renderer: could not start a drawing thread (%s); drawing on %zu",
                        e.what(), workers_.size() + 1);
            }
            count = std::min(count, static_cast<int>(workers_.size()) + 1);
            job_ = &job;
            helpers_ = count - 1;
            running_ = count - 1;
            ++generation_;
        }
        wake_.notify_all();
        job(0);
        std::unique_lock lock(m_);
        done_.wait(lock, [this] { return running_ == 0; });
        job_ = nullptr;
    }

private:
    BandPool() = default;

    void work(int id) {
        unsigned seen = 0;
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (id > helpers_) continue;  // this job asked for fewer threads
            const std::function<void(int)>* job = job_;
            lock.unlock();
            (*job)(id);
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex runLock_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    int helpers_ = 0, running_ = 0;
    unsigned generation_ = 0;
    bool stop_ = false;
};

// Processors this process may run on, so a pinned process draws on the cores it has.
int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

class SoftwareRenderer final : public RenderBackend {
public:
    SoftwareRenderer(int threads, std::size_t preparedBudget)
        : threads_(std::clamp(threads > 0 ? threads : usableCores(), 1, BandPool::kMaxThreads)),
          scratch_(static_cast<std::size_t>(threads_)),
          budget_(preparedBudget) {}

    std::size_t preparedBytes() const override { return preparedBytes_; }

    void sceneChanged() override { sweep_ = Sweep::FirstFrame; }

    void draw(std::span<const DrawQuad> quads, Image& target) override { drawFrame(quads, target, 0, 0, nullptr); }

    void drawAt(std::span<const DrawQuad> quads, Image& image, int originX, int originY) override {
        drawFrame(quads, image, originX, originY, nullptr);
    }

    void drawCleared(std::span<const DrawQuad> quads, Image& image, Color4B clearColour, int originX,
                     int originY) override {
        const Px colour = premultiplied(clearColour);
        drawFrame(quads, image, originX, originY, &colour);
    }

    void clear(Image& target, Color4B color) override {
        if (target.empty() || target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) return;
        fillRows(target, 0, target.height, premultiplied(color));
    }

private:
    // Draws the quads, over the target's pixels or, given a colour, over that.
    void drawFrame(std::span<const DrawQuad> quads, Image& image, int originX, int originY, const Px* clearTo) {
        if (image.empty()) return;
        // Quads are set up in their own pixels and only land `origin` further
        // on, so that where a picture sits in the target changes none of its pixels.
        originX_ = originX, originY_ = originY;
        const Image& target = image;
        if (target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) {
            logOnce("render:bad-target", "renderer: target picture %dx%d has %zu bytes, not drawing", target.width,
                    target.height, target.pixels.size());
            return;
        }
        // Checking and setting up quads (and any log line) happens here, once;
        // the bands only rasterise.
        ++drawNumber_;
        forgetIdle();
        const Sweep sweep = clearTo ? sweep_ : Sweep::None;
        if (sweep == Sweep::FirstFrame) dropCopiesOfOtherPictures(quads);
        holdNewCopies_ = sweep == Sweep::FirstFrame || sweep == Sweep::SecondFrame;
        prepared_.clear();
        taps_.clear();
        for (const DrawQuad& q : quads) prepare(q, target);
        holdNewCopies_ = false;
        if (sweep == Sweep::FirstFrame || sweep == Sweep::SecondFrame) dropCopiesNotUsed();
        if (sweep == Sweep::FirstFrame) {
            sweep_ = Sweep::SecondFrame;
        } else if (sweep == Sweep::SecondFrame) {
            sweep_ = Sweep::ThirdFrame;
        } else if (sweep == Sweep::ThirdFrame) {
            sweep_ = Sweep::FourthFrame;
        } else if (sweep == Sweep::FourthFrame) {
            pool_.release(drawNumber_ + 1, 0);
            sweep_ = Sweep::None;
        }
        findOccluders();
        if (prepared_.empty()) {
            if (clearTo) fillRows(image, 0, image.height, *clearTo);
            return;
        }
        // The clear happens in each band just before its quads, while its
        // rows are in the cache, and not at all under a first quad that
        // leaves nothing of it.
        const Frame frame{image, originX, originY, clearTo && !hidesTarget(prepared_.front(), target), clearTo ? *clearTo : 0};

        // Bands short enough for their rows of the target to stay in the
        // processor's cache while every quad over them is drawn, so layers of
        // sprites read and write the target about once, not once a layer.
        const int height = target.height;
        const int cachedRows = std::max<int>(kMinBandRows, static_cast<int>(kBandBytes / (static_cast<std::size_t>(target.width) * 4)));
        const int bands = std::max(std::min(threads_ * kBandsPerThread, height / kMinBandRows),
                                   (height + cachedRows - 1) / cachedRows);
        if (threads_ == 1 || bands < 2) {
            for (int b = 0; b < bands; ++b) raster(scratch_[0], frame, height * b / bands, height * (b + 1) / bands);
            return;
        }
        // Bands are claimed one at a time, so a thread held up elsewhere costs
        // the frame little. Every row comes out the same whichever band (and
        // thread) draws it.
        std::atomic<int> next{0};
        BandPool::instance().run(threads_, [&](int id) {
            for (int b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;)
                raster(scratch_[static_cast<std::size_t>(id)], frame, height * b / bands, height * (b + 1) / bands);
        });
    }

    static constexpr int kBandsPerThread = 3;
    static constexpr int kMinBandRows = 8;
    static constexpr std::size_t kBandBytes = std::size_t{256} << 10;

    // The target as the quads see it: their pixel (x, y) is the target's (x + ox, y + oy).
    struct Frame {
        Image& image;
        int ox = 0, oy = 0;
        bool clear = false;  // rows are filled with clearColour before the quads
        Px clearColour = 0;
        std::uint8_t* row(int y) const { return image.row(y + oy) + static_cast<std::ptrdiff_t>(ox) * 4; }
    };
    static std::ptrdiff_t rowStride(const Frame& f) { return static_cast<std::ptrdiff_t>(f.image.width) * 4; }

    struct Quad {
        Map inv;  // target pixel -> texel space
        Map fwd;  // texel space -> target pixel
        bool axisAligned = false;
        int rowBegin = 0, rowEnd = 0;  // target rows the quad can touch
        // The pixels it may change: the target, or its clip inside the target.
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        bool solid = false;
        Px solidColor = 0;
        TexView tex;
        Modulate mod;
        BlendKind kind = BlendKind::Normal;
        BlendFunc blend;
        bool skipTransparent = true;
        // Axis-aligned quads: the pixels covered, [px0, px1) x [py0, py1).
        int px0 = 0, px1 = 0, py0 = 0, py1 = 0;
        bool whole = false;       // texel (wholeX, wholeY) lands on pixel (px0, py0), 1:1
        int wholeX = 0, wholeY = 0;
        // Stretched textured ones: where their taps start in taps_ (column
        // indices, weights, then row indices, weights), and a copy to read
        // (ready) or to fill (filledIn is this draw); -1 and null without.
        std::ptrdiff_t tapsAt = -1;
        PreparedCopy* copy = nullptr;
        bool fill = false;
        const PictureShape* shape = nullptr;  // of the picture, when made
        // Rotated and sheared ones: samples are clear outside texel space's
        // (cu0, cu1) x (cv0, cv1), so the pixels there are left out.
        bool trimmed = false;
        double cu0 = 0, cu1 = 0, cv0 = 0, cv1 = 0;
    };

    // An axis-aligned quad that sets part of each of its rows to opaque
    // colours of its own, whatever was there: nothing drawn there before it
    // is ever seen, so earlier quads leave those pixels out.
    struct Occluder {
        std::size_t quad = 0;  // its place in prepared_
        int x0 = 0, n = 0;     // its pixel columns [x0, x0 + n)
        int y0 = 0, y1 = 0;    // and rows
        // Per row, the pixels [first, end) from x0 that it surely covers with
        // opaque colour; null when it covers them all.
        const std::int32_t* spans = nullptr;
    };
    // Only a few, and only large ones: each costs every earlier quad a look per row.
    static constexpr int kMaxOccluders = 4;
    static constexpr std::int64_t kMinOccluderPixels = std::int64_t{1} << 16;
    void findOccluders();
    void opaqueSpans(const Quad& s, std::int32_t* out) const;
    std::span<const Occluder> occludersAfter(std::size_t quad) const {
        std::size_t i = 0;
        while (i < occluders_.size() && occluders_[i].quad <= quad) ++i;
        return {occluders_.data() + i, occluders_.size() - i};
    }
    // Row y's pixels [a, b) less what the given occluders hide, as at most
    // 1 + kMaxOccluders pieces into out; returns how many.
    static int visiblePieces(std::span<const Occluder> later, int y, int a, int b, std::pair<int, int>* out);

    static void fillRows(Image& image, int y0, int y1, Px colour) {
        if (y1 <= y0) return;
        // The pixels' stores could alias the picture's width: a count of our own keeps the loop in vectors.
        const std::size_t n = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(y1 - y0);
        std::uint8_t* out = image.row(y0);
        for (std::size_t i = 0; i < n; ++i) detail::storePx(out + i * 4, colour);
    }

    // True when the quad, drawn first, sets every pixel of the target to a
    // colour of its own whatever was there.
    bool hidesTarget(const Quad& s, const Image& target) const {
        if (!s.axisAligned || s.kind != BlendKind::Normal || s.px0 != -originX_ || s.py0 != -originY_ ||
            s.px1 != target.width - originX_ || s.py1 != target.height - originY_)
            return false;
        if (s.solid) return detail::alphaOf(s.solidColor) == 255;
        return s.mod.a == 255 && s.shape && s.shape->opaqueOver(s.tex.x0, s.tex.x1, s.tex.y0, s.tex.y1);
    }
    const PictureShape* shapeFor(const DrawQuad& q);
    static void trimToContent(Quad& s);
    static void blendRuns(const Quad& s, const PictureShape& shape, int texRow, int tx, int n, std::uint8_t* out,
                          const std::uint8_t* in);

    static Px premultiplied(Color4B c) {
        return detail::makePx(detail::div255(c.r * c.a), detail::div255(c.g * c.a), detail::div255(c.b * c.a), c.a);
    }

    void prepare(const DrawQuad& q, const Image& target);
    bool prepareAxisAligned(Quad& s, const DrawQuad& q, const Image& target);
    // A ready copy made by a quad placed and mapped exactly as this one.
    bool copyInPlace(Quad& s, const DrawQuad& q);
    void findCopy(Quad& s, const DrawQuad& q);
    PreparedCopy* makeCopy(PreparedImage& record, const Quad& s, const DrawQuad& q);
    // Takes a copy out of the books; its texels wait in the pool.
    void drop(PreparedCopy& c) {
        preparedBytes_ -= c.bytes();
        pool_.give(std::move(c.block), drawNumber_);
    }
    void forgetIdle();
    // After a scene change the copies of the scene that went would stay for
    // kIdleDraws and their blocks for kPoolDraws more, on top of the new
    // scene's. So the first frame lets go of the copies of the pictures it does
    // not show before it is set up, and of those it did not use once it is;
    // the second lets go of what it did not use either (a page turn's first
    // frame still shows the old page flat). Neither makes copies of its own
    // (the first has the scene's build beside it, and the second's would come
    // from fresh pages while the old page's copy is still kept): the third
    // makes them from the blocks the old ones left, and the fourth gives back
    // the rest (which the third, busy filling copies, need not wait for).
    enum class Sweep { None, FirstFrame, SecondFrame, ThirdFrame, FourthFrame };
    void dropCopiesOfOtherPictures(std::span<const DrawQuad> quads);
    void dropCopiesNotUsed();
    // Target rows [y0, y1) of every prepared quad, in order.
    void raster(Scratch& sc, const Frame& target, int y0, int y1) const {
        if (target.clear) fillRows(target.image, y0, y1, target.clearColour);
        y0 -= target.oy, y1 -= target.oy;
        for (std::size_t k = 0; k < prepared_.size(); ++k) {
            const Quad& s = prepared_[k];
            if (s.rowEnd <= y0 || s.rowBegin >= y1) continue;
            if (s.axisAligned) drawAxisAligned(s, occludersAfter(k), sc, target, y0, y1);
            else drawGeneral(s, sc, target, y0, y1);
        }
    }
    void drawAxisAligned(const Quad& s, std::span<const Occluder> later, Scratch& sc, const Frame& target, int y0,
                         int y1) const;
    static void drawGeneral(const Quad& s, Scratch& sc, const Frame& target, int y0, int y1);

    // Raw sample at a texel position (before tint and opacity).
    static Px samplePixel(const Quad& s, double u, double v) {
        return s.solid ? s.solidColor : detail::sampleBilinear(s.tex, u - 0.5, v - 0.5);
    }

    // Copies not used in this many draws are dropped (a canvas or two are drawn
    // beside each frame), and so are requests for one.
    static constexpr std::uint64_t kIdleDraws = 8;
    // Below this many pixels a copy saves less than looking it up costs.
    static constexpr int kMinCopyPixels = 256;
    static constexpr std::size_t kMaxAsked = 32;
    static constexpr std::uint64_t kRecentDraws = 4;
    // Free texel blocks not taken again in this many draws go back to the system.
    static constexpr std::uint64_t kPoolDraws = 60;

    int threads_;
    std::vector<Scratch> scratch_;  // one per thread drawing
    std::vector<Quad> prepared_;
    std::vector<std::int32_t> taps_;  // of this draw's stretched quads
    std::size_t budget_;
    std::size_t preparedBytes_ = 0;
    Sweep sweep_ = Sweep::None;
    bool holdNewCopies_ = false;  // while the first frame after a change is set up
    std::uint64_t drawNumber_ = 0;
    int originX_ = 0, originY_ = 0;  // of the draw being set up
    std::unordered_map<const Image*, PreparedImage> preparedImages_;
    std::unordered_map<const Image*, PictureShape> shapes_;
    TexelPool pool_;
    std::vector<Occluder> occluders_;             // of this draw, in drawing order
    std::vector<std::int32_t> occluderSpans_;     // theirs that no copy keeps
    std::vector<std::pair<std::int64_t, std::size_t>> candidates_;  // pixels and place, while choosing them
};

void SoftwareRenderer::prepare(const DrawQuad& q, const Image& target) {
    if (!detail::validBlend(q.blend)) {
        logOnce("render:bad-blend", "renderer: skipped a quad with blend factors %u/%u", static_cast<unsigned>(q.blend.src),
                static_cast<unsigned>(q.blend.dst));
        return;
    }
    const Affine& t = q.toTarget;
    if (!finiteRect(q.dest) || !std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) ||
        !std::isfinite(t.d) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        logOnce("render:non-finite", "renderer: skipped a quad with a non-finite transform or rectangle");
        return;
    }
    if (!(q.dest.size.width > 0) || !(q.dest.size.height > 0)) return;

    Quad s;
    // In the quad's own pixels (the target's less the origin).
    s.clipX0 = -originX_, s.clipY0 = -originY_;
    s.clipX1 = target.width - originX_, s.clipY1 = target.height - originY_;
    if (q.clipped) {
        s.clipX0 = std::max(s.clipX0, q.clip.x0), s.clipY0 = std::max(s.clipY0, q.clip.y0);
        s.clipX1 = std::min(s.clipX1, q.clip.x1), s.clipY1 = std::min(s.clipY1, q.clip.y1);
    }
    if (s.clipX1 <= s.clipX0 || s.clipY1 <= s.clipY0) return;
    s.blend = q.blend;
    s.kind = detail::classifyBlend(q.blend);
    s.skipTransparent = detail::transparentIsNoop(q.blend);
    const unsigned op = q.color.a;
    s.mod = Modulate{detail::div255(q.color.r * op), detail::div255(q.color.g * op), detail::div255(q.color.b * op), op};

    Map local;  // texel space -> local points
    if (q.image) {
        const Image& img = *q.image;
        if (img.empty()) return;
        if (img.pixels.size() != static_cast<std::size_t>(img.width) * img.height * 4) {
            logOnce("render:bad-image", "renderer: skipped a quad whose picture %dx%d has %zu bytes", img.width,
                    img.height, img.pixels.size());
            return;
        }
        if (&img == &target) {
            logOnce("render:self", "renderer: a picture cannot be drawn into itself; quad skipped");
            return;
        }
        const Rect& r = q.src;
        if (!finiteRect(r)) {
            logOnce("render:non-finite", "renderer: skipped a quad with a non-finite transform or rectangle");
            return;
        }
        if (!(r.size.width > 0) || !(r.size.height > 0)) return;
        if (std::fabs(r.minX()) > kMaxTexelCoord || std::fabs(r.maxX()) > kMaxTexelCoord ||
            std::fabs(r.minY()) > kMaxTexelCoord || std::fabs(r.maxY()) > kMaxTexelCoord) {
            logOnce("render:bad-src", "renderer: skipped a quad whose source rectangle lies far outside its picture");
            return;
        }
        s.tex.pixels = img.pixels.data();
        s.tex.width = img.width;
        const detail::TexelSpan span = detail::texelsTouched(r, img.width, img.height);
        s.tex.x0 = span.x0, s.tex.x1 = span.x1, s.tex.y0 = span.y0, s.tex.y1 = span.y1;
        if (s.tex.x1 < s.tex.x0 || s.tex.y1 < s.tex.y0) return;  // no texel of the picture inside src
        s.shape = shapeFor(q);
        // Nothing but clear texels to sample: under these blends, nothing to draw.
        if (s.shape && s.skipTransparent &&
            (s.shape->x1 < s.tex.x0 || s.shape->x0 > s.tex.x1 || s.shape->y1 < s.tex.y0 || s.shape->y0 > s.tex.y1))
            return;
        s.umin = r.minX();
        s.umax = r.maxX();
        s.vmin = r.minY();
        s.vmax = r.maxY();
        local = detail::sourceToLocal(r, q.dest, q.flipX, q.flipY);
    } else {
        s.solid = true;
        s.solidColor = premultiplied(q.color);
        s.umin = q.dest.minX();
        s.umax = q.dest.maxX();
        s.vmin = q.dest.minY();
        s.vmax = q.dest.maxY();
    }
    if (s.skipTransparent && (s.solid ? s.solidColor == 0 : op == 0)) return;

    Map fwd = Map{t.a, t.b, t.c, t.d, t.tx, t.ty} * local;
    const bool axisAligned = snapAxisAligned(fwd);
    const double det = fwd.det();
    if (!fwd.finite() || !std::isfinite(det)) {
        logOnce("render:non-finite", "renderer: skipped a quad with a non-finite transform or rectangle");
        return;
    }
    if (det == 0) return;  // squashed to a line: covers nothing
    s.inv = Map{fwd.d / det, -fwd.b / det, -fwd.c / det, fwd.a / det, 0, 0};
    s.inv.tx = -(s.inv.a * fwd.tx + s.inv.c * fwd.ty);
    s.inv.ty = -(s.inv.b * fwd.tx + s.inv.d * fwd.ty);
    if (!s.inv.finite()) return;

    s.fwd = fwd;
    s.axisAligned = axisAligned;
    // Rows the quad's corners span, with a pixel to spare for the antialiased fringe.
    double ylo = std::numeric_limits<double>::infinity(), yhi = -ylo;
    for (double u : {s.umin, s.umax})
        for (double v : {s.vmin, s.vmax}) {
            const double y = fwd.b * u + fwd.d * v + fwd.ty;
            ylo = std::min(ylo, y), yhi = std::max(yhi, y);
        }
    s.rowBegin = clampToInt(std::floor(ylo) - 1, s.clipY0, s.clipY1);
    s.rowEnd = clampToInt(std::ceil(yhi) + 1, s.clipY0, s.clipY1);
    if (s.rowEnd <= s.rowBegin) return;
    if (axisAligned && !prepareAxisAligned(s, q, target)) return;
    if (!axisAligned && s.shape && s.skipTransparent) trimToContent(s);
    prepared_.push_back(s);
}

// The pixels an axis-aligned quad covers, and for a stretched texture the
// source columns and rows of all of them (the same for every band), then a
// copy if there is or should be one. False when it covers no pixel.
bool SoftwareRenderer::prepareAxisAligned(Quad& s, const DrawQuad& q, const Image& target) {
    const Map& fwd = s.fwd;
    double X0 = fwd.a * s.umin + fwd.tx, X1 = fwd.a * s.umax + fwd.tx;
    double Y0 = fwd.d * s.vmin + fwd.ty, Y1 = fwd.d * s.vmax + fwd.ty;
    if (X0 > X1) std::swap(X0, X1);
    if (Y0 > Y1) std::swap(Y0, Y1);
    s.px0 = clampToInt(std::ceil(X0 - 0.5), s.clipX0, s.clipX1);
    s.px1 = clampToInt(std::ceil(X1 - 0.5), s.clipX0, s.clipX1);
    s.py0 = clampToInt(std::ceil(Y0 - 0.5), s.clipY0, s.clipY1);
    s.py1 = clampToInt(std::ceil(Y1 - 0.5), s.clipY0, s.clipY1);
    if (s.px1 <= s.px0 || s.py1 <= s.py0) return false;
    if (s.solid) return true;

    const TexView& tex = s.tex;
    const Map& inv = s.inv;
    const int n = s.px1 - s.px0, m = s.py1 - s.py0;
    const double offX = inv.a * (s.px0 + 0.5) + inv.tx - 0.5;
    const double offY = inv.d * (s.py0 + 0.5) + inv.ty - 0.5;
    const double ox = std::round(offX), oy = std::round(offY);
    if (std::fabs(inv.a - 1) < 1e-9 && std::fabs(inv.d - 1) < 1e-9 && std::fabs(offX - ox) < 1e-4 &&
        std::fabs(offY - oy) < 1e-4 && ox >= tex.x0 && ox + n - 1 <= tex.x1 && oy >= tex.y0 && oy + m - 1 <= tex.y1) {
        // Whole texels onto whole pixels: drawn straight from the texture.
        s.whole = true;
        s.wholeX = static_cast<int>(ox), s.wholeY = static_cast<int>(oy);
        return true;
    }
    if (tex.x1 == tex.x0) return true;  // sampled pixel by pixel
    if (copyInPlace(s, q)) return true;

    s.tapsAt = static_cast<std::ptrdiff_t>(taps_.size());
    taps_.resize(taps_.size() + 2 * static_cast<std::size_t>(n) + 2 * static_cast<std::size_t>(m));
    std::int32_t* colIndex = taps_.data() + s.tapsAt;
    std::int32_t* colWeight = colIndex + n;
    std::int32_t* rowIndex = colWeight + n;
    std::int32_t* rowWeight = rowIndex + m;
    for (int i = 0; i < n; ++i) {
        const double fx = std::clamp(inv.a * (s.px0 + i + 0.5) + inv.tx - 0.5, static_cast<double>(tex.x0),
                                     static_cast<double>(tex.x1));
        const detail::Tap t = detail::tapFor(fx, tex.x0, tex.x1);
        colIndex[i] = t.index, colWeight[i] = t.weight;
    }
    for (int j = 0; j < m; ++j) {
        const double fy = std::clamp(inv.d * (s.py0 + j + 0.5) + inv.ty - 0.5, static_cast<double>(tex.y0),
                                     static_cast<double>(tex.y1));
        detail::Tap t = detail::tapFor(fy, tex.y0, tex.y1);
        if (t.weight == 128) ++t.index, t.weight = 0;  // exactly on the next row
        rowIndex[j] = t.index, rowWeight[j] = t.weight;
    }
    findCopy(s, q);
    return true;
}

std::uint64_t hashTaps(std::uint64_t h, std::span<const std::int32_t> taps) {
    for (std::int32_t v : taps) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ull;
    return h;
}

bool SoftwareRenderer::copyInPlace(Quad& s, const DrawQuad& q) {
    if (budget_ == 0 || q.imageVersion == 0) return false;
    const auto found = preparedImages_.find(q.image);
    if (found == preparedImages_.end()) return false;
    PreparedImage& record = found->second;
    const Image& img = *q.image;
    const Map& inv = s.inv;
    for (const std::unique_ptr<PreparedCopy>& c : record.copies) {
        if (c->version != q.imageVersion || c->pixels != img.pixels.data() || c->width != img.width ||
            c->height != img.height || c->trimmed != s.skipTransparent || c->n != s.px1 - s.px0 ||
            c->m != s.py1 - s.py0 || c->x0 != s.tex.x0 || c->x1 != s.tex.x1 || c->y0 != s.tex.y0 || c->y1 != s.tex.y1 ||
            c->px0 != s.px0 || c->py0 != s.py0 || c->invA != inv.a || c->invTx != inv.tx || c->invD != inv.d ||
            c->invTy != inv.ty)
            continue;
        if (c->filledIn == drawNumber_) return false;  // still being written: findCopy says what to do
        record.lastSeen = c->lastUsed = drawNumber_;
        s.copy = c.get();
        return true;
    }
    return false;
}

void SoftwareRenderer::findCopy(Quad& s, const DrawQuad& q) {
    const int n = s.px1 - s.px0, m = s.py1 - s.py0;
    if (budget_ == 0 || q.imageVersion == 0 || static_cast<std::int64_t>(n) * m < kMinCopyPixels) return;
    const Image& img = *q.image;
    PreparedImage& record = preparedImages_[q.image];
    record.lastSeen = drawNumber_;
    auto sameTexels = [&](const PreparedCopy& c) {
        return c.version == q.imageVersion && c.pixels == img.pixels.data() && c.width == img.width &&
               c.height == img.height;
    };
    // Copies of other texels than these can never be used again, once no
    // earlier quad of this draw reads them.
    std::erase_if(record.copies, [&](const std::unique_ptr<PreparedCopy>& c) {
        const bool stale = !sameTexels(*c) && c->lastUsed != drawNumber_;
        if (stale) drop(*c);
        return stale;
    });
    const std::span<const std::int32_t> taps(taps_.data() + s.tapsAt, 2 * static_cast<std::size_t>(n + m));
    const TexView& tex = s.tex;
    for (const std::unique_ptr<PreparedCopy>& c : record.copies) {
        if (!sameTexels(*c) || c->trimmed != s.skipTransparent || c->n != n || c->m != m || c->x0 != tex.x0 || c->x1 != tex.x1 || c->y0 != tex.y0 ||
            c->y1 != tex.y1 || !std::equal(taps.begin(), taps.end(), c->taps.begin()))
            continue;
        // One filled by an earlier quad of this draw may still be half written
        // when this quad's rows come up in another band.
        if (c->filledIn == drawNumber_) return;
        c->lastUsed = drawNumber_;
        s.copy = c.get();
        return;
    }
    std::uint64_t key = 0xcbf29ce484222325ull;
    for (std::int64_t v : {std::int64_t(q.imageVersion), std::int64_t(s.skipTransparent), std::int64_t(n), std::int64_t(m), std::int64_t(tex.x0),
                           std::int64_t(tex.x1), std::int64_t(tex.y0), std::int64_t(tex.y1)})
        key = (key ^ static_cast<std::uint64_t>(v)) * 0x100000001b3ull;
    key = hashTaps(key, taps);
    const auto asked = std::find_if(record.asked.begin(), record.asked.end(), [&](const auto& a) { return a.first == key; });
    if (holdNewCopies_ || (record.seen && asked == record.asked.end())) {
        if (asked == record.asked.end()) {
            if (record.asked.size() >= kMaxAsked) record.asked.erase(record.asked.begin());
            record.asked.emplace_back(key, drawNumber_);
        }
        record.seen = true;
        return;
    }
    if (asked != record.asked.end()) record.asked.erase(asked);
    record.seen = true;
    if (PreparedCopy* c = makeCopy(record, s, q)) {
        s.copy = c;
        s.fill = true;
    }
}

// A multiple of the pixels in one vector of every kernel set the blends use (4 to 16).
constexpr int kVectorPixels = 16;

// First and last texel of `row` in [x0, x1] that is not clear; first > last when all are.
std::pair<int, int> contentOf(const std::uint8_t* row, int x0, int x1) {
    auto clear = [&](int x) { return detail::loadPx(row + static_cast<std::size_t>(x) * 4) == 0; };
    int first = x0, last = x1;
    while (first <= x1 && clear(first)) ++first;
    if (first > x1) return {x1 + 1, x1};
    while (clear(last)) --last;
    return {first, last};
}

PreparedCopy* SoftwareRenderer::makeCopy(PreparedImage& record, const Quad& s, const DrawQuad& q) {
    const int n = s.px1 - s.px0, m = s.py1 - s.py0;
    const TexView& tex = s.tex;
    const std::int32_t* colIndex = taps_.data() + s.tapsAt;
    const std::int32_t* rowIndex = colIndex + 2 * static_cast<std::size_t>(n);
    const std::int32_t* rowWeight = rowIndex + m;
    // Each row's span of pixels that may not be clear: a pixel is clear when
    // every texel its filter reads (its column pair in its one or two source
    // rows) is; the span from the first to the last other pixel is kept.
    std::vector<std::int32_t> spans(3 * static_cast<std::size_t>(m));
    std::vector<std::pair<int, int>> content;  // of source rows y0.., found when first needed
    std::vector<char> known;
    if (s.skipTransparent) {
        content.resize(static_cast<std::size_t>(tex.y1 - tex.y0 + 1));
        known.assign(content.size(), 0);
    }
    auto contentOfRow = [&](int y) {
        const std::size_t k = static_cast<std::size_t>(y - tex.y0);
        if (!known[k]) content[k] = contentOf(tex.row(y), tex.x0, tex.x1), known[k] = 1;
        return content[k];
    };
    std::size_t total = 0;
    for (int j = 0; j < m; ++j) {
        int first = 0, end = n;
        if (s.skipTransparent) {
            // Plain variables, not a structured binding: the lambda below
            // captures them, which the web build's compiler does not allow.
            const auto row0 = contentOfRow(rowIndex[j]);
            int c0 = row0.first, c1 = row0.second;
            if (rowWeight[j] && rowIndex[j] + 1 <= tex.y1) {
                const auto row1 = contentOfRow(rowIndex[j] + 1);
                c0 = std::min(c0, row1.first), c1 = std::max(c1, row1.second);
            }
            auto reads = [&](int i) { return colIndex[i] <= c1 && colIndex[i] + 1 >= c0; };
            if (c0 > c1) {
                end = 0;
            } else {
                while (first < n && !reads(first)) ++first;
                while (end > first && !reads(end - 1)) --end;
                // Every pixel goes through the kernel the whole row's blend
                // would have given it (a vector's, or the row's last few done
                // one by one), whatever the kernels' rounding: the span starts
                // on a vector boundary and ends on one, or at the row's end.
                first -= first % kVectorPixels;
                const int rounded = end + (kVectorPixels - end % kVectorPixels) % kVectorPixels;
                end = rounded <= n - n % kVectorPixels ? rounded : n;
            }
        }
        spans[3 * static_cast<std::size_t>(j)] = first;
        spans[3 * static_cast<std::size_t>(j) + 1] = end;
        spans[3 * static_cast<std::size_t>(j) + 2] = static_cast<std::int32_t>(total);
        total += static_cast<std::size_t>(end - first);
        if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
    }
    const std::size_t tapCount = 2 * static_cast<std::size_t>(n + m);
    const std::size_t need = total * sizeof(Px) + (tapCount + spans.size()) * sizeof(std::int32_t);
    if (need > budget_) return nullptr;
    // Room is made from the copies used longest ago, never from those of the
    // last few draws: with more stretched sprites than the budget holds, some
    // are filtered every frame, rather than all of them taking turns at being
    // copied and thrown away.
    while (preparedBytes_ + need > budget_) {
        PreparedImage* owner = nullptr;
        std::size_t at = 0;
        std::uint64_t oldest = drawNumber_ > kRecentDraws ? drawNumber_ - kRecentDraws : 0;
        for (auto& [image, r] : preparedImages_)
            for (std::size_t i = 0; i < r.copies.size(); ++i)
                if (r.copies[i]->lastUsed < oldest) oldest = r.copies[i]->lastUsed, owner = &r, at = i;
        if (!owner) return nullptr;
        drop(*owner->copies[at]);
        owner->copies.erase(owner->copies.begin() + static_cast<std::ptrdiff_t>(at));
    }
    auto c = std::make_unique<PreparedCopy>();
    c->version = q.imageVersion;
    c->pixels = q.image->pixels.data();
    c->width = q.image->width, c->height = q.image->height;
    c->x0 = tex.x0, c->x1 = tex.x1, c->y0 = tex.y0, c->y1 = tex.y1;
    c->n = n, c->m = m;
    c->trimmed = s.skipTransparent;
    c->taps.assign(colIndex, colIndex + tapCount);
    c->spans = std::move(spans);
    // Live and waiting blocks together stay within the budget.
    pool_.release(0, budget_ - preparedBytes_ - need);
    c->block = pool_.take(total);
    c->lastUsed = c->filledIn = drawNumber_;
    c->px0 = s.px0, c->py0 = s.py0;
    c->invA = s.inv.a, c->invTx = s.inv.tx, c->invD = s.inv.d, c->invTy = s.inv.ty;
    preparedBytes_ += c->bytes();
    record.copies.push_back(std::move(c));
    return record.copies.back().get();
}

void SoftwareRenderer::forgetIdle() {
    std::erase_if(shapes_, [&](const auto& e) { return e.second.lastUsed + kIdleDraws < drawNumber_; });
    for (auto it = preparedImages_.begin(); it != preparedImages_.end();) {
        PreparedImage& r = it->second;
        std::erase_if(r.copies, [&](const std::unique_ptr<PreparedCopy>& c) {
            const bool idle = c->lastUsed + kIdleDraws < drawNumber_;
            if (idle) drop(*c);
            return idle;
        });
        std::erase_if(r.asked, [&](const auto& a) { return a.second + kIdleDraws < drawNumber_; });
        // A picture not drawn for a while may be gone, and its address reused.
        if (r.copies.empty() && r.lastSeen + kIdleDraws < drawNumber_) it = preparedImages_.erase(it);
        else ++it;
    }
    pool_.release(drawNumber_ > kPoolDraws ? drawNumber_ - kPoolDraws : 0, budget_ - std::min(budget_, preparedBytes_));
}

void SoftwareRenderer::dropCopiesOfOtherPictures(std::span<const DrawQuad> quads) {
    std::vector<const Image*> shown;
    for (const DrawQuad& q : quads)
        if (q.image) shown.push_back(q.image);
    std::sort(shown.begin(), shown.end());
    for (auto& [image, r] : preparedImages_) {
        if (std::binary_search(shown.begin(), shown.end(), image)) continue;
        for (const std::unique_ptr<PreparedCopy>& c : r.copies) drop(*c);
        r.copies.clear();
    }
}

void SoftwareRenderer::dropCopiesNotUsed() {
    for (auto& [image, r] : preparedImages_)
        std::erase_if(r.copies, [&](const std::unique_ptr<PreparedCopy>& c) {
            const bool unused = c->lastUsed != drawNumber_;
            if (unused) drop(*c);
            return unused;
        });
}

const PictureShape* SoftwareRenderer::shapeFor(const DrawQuad& q) {
    if (q.imageVersion == 0) return nullptr;  // texels that may change unannounced
    const Image& img = *q.image;
    PictureShape& shape = shapes_[q.image];
    if (shape.version != q.imageVersion || shape.pixels != img.pixels.data() || shape.width != img.width ||
        shape.height != img.height) {
        // Another version in this very draw keeps what an earlier quad reads.
        if (shape.lastUsed == drawNumber_ && shape.firstSeen != 0) return nullptr;
        shape = PictureShape{};
        shape.version = q.imageVersion;
        shape.pixels = img.pixels.data();
        shape.width = img.width, shape.height = img.height;
        shape.firstSeen = drawNumber_;
    }
    shape.lastUsed = drawNumber_;
    if (!shape.built && shape.firstSeen < drawNumber_) shape.build(img);
    return shape.built ? &shape : nullptr;
}

void SoftwareRenderer::trimToContent(Quad& s) {
    // A sample (u, v) mixes the two texels either side of u - 0.5, clamped to
    // the view; it is clear when both lie left of the first column with
    // anything in it, or right of the last (and so for rows). The margin is
    // far more than the samplers' rounding of positions.
    constexpr double kMargin = 1.0 / 32;
    const double inf = std::numeric_limits<double>::infinity();
    auto side = [&](int first, int last, int lo, int hi, double& from, double& to) {
        const double l = std::max(first, lo) - 1 - kMargin, r = std::min(last, hi) + 1 + kMargin;
        from = l >= lo ? l + 0.5 : -inf;
        to = r <= hi ? r + 0.5 : inf;
    };
    side(s.shape->x0, s.shape->x1, s.tex.x0, s.tex.x1, s.cu0, s.cu1);
    side(s.shape->y0, s.shape->y1, s.tex.y0, s.tex.y1, s.cv0, s.cv1);
    s.trimmed = std::isfinite(s.cu0) || std::isfinite(s.cu1) || std::isfinite(s.cv0) || std::isfinite(s.cv1);
}

void SoftwareRenderer::findOccluders() {
    occluders_.clear();
    occluderSpans_.clear();
    candidates_.clear();
    // The first quad has nothing under it to hide.
    for (std::size_t k = 1; k < prepared_.size(); ++k) {
        const Quad& s = prepared_[k];
        if (!s.axisAligned || s.kind != BlendKind::Normal || s.mod.a != 255) continue;
        const std::int64_t pixels = static_cast<std::int64_t>(s.px1 - s.px0) * (s.py1 - s.py0);
        if (pixels < kMinOccluderPixels) continue;
        // Opaque texels stay opaque under any tint when the opacity is full.
        const bool known =
            s.solid ? detail::alphaOf(s.solidColor) == 255 : s.shape && (s.whole || s.tapsAt >= 0 || s.copy);
        if (known) candidates_.emplace_back(pixels, k);
    }
    if (candidates_.size() > static_cast<std::size_t>(kMaxOccluders)) {
        std::partial_sort(candidates_.begin(), candidates_.begin() + kMaxOccluders, candidates_.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        candidates_.resize(kMaxOccluders);
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::ptrdiff_t at[kMaxOccluders];  // into occluderSpans_, for those that no copy keeps
    for (const auto& [pixels, k] : candidates_) {
        const Quad& s = prepared_[k];
        Occluder o{k, s.px0, s.px1 - s.px0, s.py0, s.py1, nullptr};
        const std::size_t rows = static_cast<std::size_t>(s.py1 - s.py0);
        std::ptrdiff_t own = -1;
        if (s.solid) {
        } else if (s.copy) {
            // The same taps and texels give the same spans: a copy keeps them.
            if (s.copy->opaque.empty()) {
                const std::size_t before = s.copy->bytes();
                s.copy->opaque.resize(2 * rows);
                opaqueSpans(s, s.copy->opaque.data());
                preparedBytes_ += s.copy->bytes() - before;
            }
            o.spans = s.copy->opaque.data();
        } else {
            own = static_cast<std::ptrdiff_t>(occluderSpans_.size());
            occluderSpans_.resize(occluderSpans_.size() + 2 * rows);
            opaqueSpans(s, occluderSpans_.data() + own);
        }
        at[occluders_.size()] = own;
        occluders_.push_back(o);
    }
    for (std::size_t i = 0; i < occluders_.size(); ++i)
        if (at[i] >= 0) occluders_[i].spans = occluderSpans_.data() + at[i];
}

void SoftwareRenderer::opaqueSpans(const Quad& s, std::int32_t* out) const {
    const int n = s.px1 - s.px0, m = s.py1 - s.py0;
    const std::vector<std::int32_t>& run = s.shape->opaqueRun;
    if (s.whole) {
        for (int j = 0; j < m; ++j) {
            const std::size_t r = 2 * static_cast<std::size_t>(s.wholeY + j);
            out[2 * j] = std::clamp(run[r] - s.wholeX, 0, n);
            out[2 * j + 1] = std::clamp(run[r + 1] - s.wholeX, out[2 * j], n);
        }
        return;
    }
    // A filtered pixel is opaque when both texels of its column pair are, in
    // both rows it mixes: the pixels whose pair lies inside the rows' opaque
    // runs. Columns only ever rise (or, mirrored, fall) along a row, so those
    // pixels are one run of it.
    const std::int32_t* colIndex = s.tapsAt >= 0 ? taps_.data() + s.tapsAt : s.copy->taps.data();
    const std::int32_t* rowIndex = colIndex + 2 * static_cast<std::size_t>(n);
    const std::int32_t* rowWeight = rowIndex + m;
    const std::int32_t* begin = colIndex;
    const std::int32_t* end = colIndex + n;
    const bool rising = colIndex[n - 1] >= colIndex[0];
    for (int j = 0; j < m; ++j) {
        const std::size_t r = 2 * static_cast<std::size_t>(rowIndex[j]);
        std::int32_t a = run[r], b = run[r + 1];
        if (rowWeight[j]) a = std::max(a, run[r + 2]), b = std::min(b, run[r + 3]);
        int first = 0, last = 0;
        if (b - a >= 2) {
            // Pixels whose left texel c has a <= c and c + 1 < b.
            if (rising) {
                first = static_cast<int>(std::lower_bound(begin, end, a) - begin);
                last = static_cast<int>(std::lower_bound(begin, end, b - 1) - begin);
            } else {
                first = static_cast<int>(std::partition_point(begin, end, [&](std::int32_t c) { return c >= b - 1; }) - begin);
                last = static_cast<int>(std::partition_point(begin, end, [&](std::int32_t c) { return c >= a; }) - begin);
            }
        }
        out[2 * j] = first;
        out[2 * j + 1] = std::max(first, last);
    }
}

int SoftwareRenderer::visiblePieces(std::span<const Occluder> later, int y, int a, int b, std::pair<int, int>* out) {
    int count = 0;
    if (b > a) out[count++] = {a, b};
    for (const Occluder& o : later) {
        if (count == 0) break;
        if (y < o.y0 || y >= o.y1) continue;
        int h0 = o.x0, h1 = o.x0 + o.n;
        if (o.spans) {
            const std::int32_t* span = o.spans + 2 * static_cast<std::ptrdiff_t>(y - o.y0);
            h0 = o.x0 + span[0], h1 = o.x0 + span[1];
        }
        if (h1 <= h0) continue;
        // One hidden run splits at most one piece in two.
        std::pair<int, int> next[1 + kMaxOccluders];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const auto [p, q] = out[i];
            if (h1 <= p || h0 >= q) {
                next[kept++] = out[i];
                continue;
            }
            if (h0 > p) next[kept++] = {p, h0};
            if (h1 < q) next[kept++] = {h1, q};
        }
        std::copy(next, next + kept, out);
        count = kept;
    }
    return count;
}

void SoftwareRenderer::blendRuns(const Quad& s, const PictureShape& shape, int texRow, int tx, int n,
                                 std::uint8_t* out, const std::uint8_t* in) {
    const bool copyOpaque = s.kind == BlendKind::Normal && s.mod.identity();
    // Blends are widened to whole vectors (over clear or opaque texels, which
    // they draw as skipping or copying would), so that no short run is left
    // to the plain loop: kVector covers every kernel set's width.
    constexpr int kVector = 8;
    constexpr int kMinCopy = 64;
    int done = 0;                     // pixels before this are drawn
    int pending = 0, pendingEnd = 0;  // pixels to blend, gathered across runs
    auto flush = [&] {
        if (pendingEnd <= pending) return;
        const int end = std::min(n, pending + ((pendingEnd - pending + kVector - 1) & ~(kVector - 1)));
        detail::blendSpan(s.kind, s.blend, out + pending * 4, in + pending * 4, end - pending, s.mod);
        done = end;
        pending = pendingEnd = 0;
    };
    const std::size_t row = static_cast<std::size_t>(texRow);
    for (std::int32_t i = shape.rowRuns[row]; i < shape.rowRuns[row + 1]; ++i) {
        const PictureShape::Run& r = shape.runs[static_cast<std::size_t>(i)];
        if (r.begin - tx >= n) break;
        const int b = std::min(r.end - tx, n);
        if (r.kind == PictureShape::Clear && s.skipTransparent) {
            flush();
        } else if (r.kind == PictureShape::Opaque && copyOpaque && r.end - r.begin >= kMinCopy) {
            flush();
            const int a = std::max(r.begin - tx, done);
            if (b > a) std::memcpy(out + a * 4, in + a * 4, static_cast<std::size_t>(b - a) * 4);
        } else {
            const int a = std::max(r.begin - tx, done);
            if (b <= a) continue;
            if (pendingEnd <= pending) pending = a;
            pendingEnd = b;
        }
        done = std::max(done, b);
    }
    flush();
}

void SoftwareRenderer::drawAxisAligned(const Quad& s, std::span<const Occluder> later, Scratch& sc,
                                       const Frame& target, int y0, int y1) const {
    const int px0 = s.px0, py0 = s.py0;
    // Everything is decided on the whole quad; only the rows drawn are the band's.
    const int ry0 = std::max(py0, y0), ry1 = std::min(s.py1, y1);
    if (ry1 <= ry0) return;
    const int n = s.px1 - px0;
    const Map& inv = s.inv;
    // The later quads that hide something here.
    Occluder hiders[kMaxOccluders];
    std::size_t hiding = 0;
    for (const Occluder& o : later)
        if (o.y0 < ry1 && o.y1 > ry0 && o.x0 < s.px1 && o.x0 + o.n > px0) hiders[hiding++] = o;
    later = {hiders, hiding};
    // draw(a, b) for each piece of row y's pixels [a, b) (from px0) that no later quad hides.
    auto visible = [&](int y, int a, int b, auto&& draw) {
        if (later.empty()) {
            if (b > a) draw(a, b);
            return;
        }
        std::pair<int, int> pieces[1 + kMaxOccluders];
        const int count = visiblePieces(later, y, px0 + a, px0 + b, pieces);
        for (int i = 0; i < count; ++i) draw(pieces[i].first - px0, pieces[i].second - px0);
    };

    if (s.solid) {
        for (int y = ry0; y < ry1; ++y)
            visible(y, 0, n, [&](int a, int b) {
                detail::blendSolidSpan(s.kind, s.blend, target.row(y) + (px0 + a) * 4, s.solidColor, b - a);
            });
        return;
    }

    const TexView& tex = s.tex;
    // Room for every piece the band's rows can make, kept between draws.
    const std::size_t most = static_cast<std::size_t>(ry1 - ry0) * (1 + hiding);
    if (sc.pieces.size() < most) sc.pieces.resize(most);
    detail::BlendPiece* pieces = sc.pieces.data();
    std::size_t count = 0;
    auto blendPieces = [&] { detail::blendPieces(s.kind, s.blend, pieces, count, s.mod); };
    if (s.copy && !s.fill) {
        // Filtered in an earlier draw exactly as it would be now; what is
        // left out of a row is clear, and blending clear changes nothing here.
        const std::int32_t* spans = s.copy->spans.data();
        if (later.empty()) {
            detail::SpanRows rows;
            rows.dst = target.row(ry0) + px0 * 4, rows.dstStride = rowStride(target);
            rows.src = reinterpret_cast<const std::uint8_t*>(s.copy->block.texels.get());
            rows.rows = ry1 - ry0;
            rows.spans = spans + 3 * static_cast<std::ptrdiff_t>(ry0 - py0);
            detail::blendRows(s.kind, s.blend, rows, s.mod);
            return;
        }
        for (int y = ry0; y < ry1; ++y) {
            const std::size_t j = static_cast<std::size_t>(y - py0);
            const int first = spans[3 * j];
            const Px* row = s.copy->row(static_cast<int>(j));
            std::uint8_t* out = target.row(y) + px0 * 4;
            visible(y, first, spans[3 * j + 1], [&](int a, int b) {
                pieces[count++] = {out + a * 4, reinterpret_cast<const std::uint8_t*>(row + (a - first)), b - a};
            });
        }
        blendPieces();
        return;
    }

    if (s.whole) {
        // Whole texels onto whole pixels: no filtering, straight from the texture rows.
        const int tx = s.wholeX, ty = s.wholeY - py0;
        const bool byRuns = s.shape && s.shape->blendByRuns;
        if (later.empty() && !byRuns) {
            detail::SpanRows rows;
            rows.dst = target.row(ry0) + px0 * 4, rows.dstStride = rowStride(target);
            rows.src = tex.row(ry0 + ty) + static_cast<std::size_t>(tx) * 4;
            rows.srcStride = static_cast<std::ptrdiff_t>(tex.width) * 4;
            rows.n = n, rows.rows = ry1 - ry0;
            detail::blendRows(s.kind, s.blend, rows, s.mod);
            return;
        }
        for (int y = ry0; y < ry1; ++y) {
            std::uint8_t* out = target.row(y) + px0 * 4;
            const std::uint8_t* in = tex.row(y + ty) + static_cast<std::size_t>(tx) * 4;
            visible(y, 0, n, [&](int a, int b) {
                if (byRuns) blendRuns(s, *s.shape, y + ty, tx + a, b - a, out + a * 4, in + a * 4);
                else pieces[count++] = {out + a * 4, in + a * 4, b - a};
            });
        }
        blendPieces();
        return;
    }

    sc.buffer.resize(static_cast<std::size_t>(n));
    const auto* buf = reinterpret_cast<const std::uint8_t*>(sc.buffer.data());
    if (tex.x1 == tex.x0) {
        // A single texel column: no pairs to fetch, so sample pixel by pixel.
        for (int y = ry0; y < ry1; ++y) {
            const double v = inv.d * (y + 0.5) + inv.ty;
            for (int i = 0; i < n; ++i) sc.buffer[static_cast<std::size_t>(i)] = samplePixel(s, inv.a * (px0 + i + 0.5) + inv.tx, v);
            detail::blendSpan(s.kind, s.blend, target.row(y) + px0 * 4, buf, n, s.mod);
        }
        return;
    }

    // Scaled (and possibly mirrored): filter each source row across once, keep
    // the two latest, and mix them for every target row between them. With a
    // copy to fill, each row's span goes into it as well.
    const std::int32_t* colIndex = taps_.data() + s.tapsAt;
    const std::int32_t* colWeight = colIndex + n;
    const std::int32_t* rowIndex = colWeight + n;
    const std::int32_t* rowWeight = rowIndex + (s.py1 - py0);
    sc.rowA.resize(static_cast<std::size_t>(n));
    sc.rowB.resize(static_cast<std::size_t>(n));
    int haveA = -1, haveB = -1;  // source rows held in sc.rowA and sc.rowB
    auto filtered = [&](int sourceRow, int avoid) -> const Px* {
        if (haveA == sourceRow) return sc.rowA.data();
        if (haveB == sourceRow) return sc.rowB.data();
        // Reuse the buffer not holding the row the caller still needs.
        const bool intoA = haveB == avoid;
        std::vector<Px>& into = intoA ? sc.rowA : sc.rowB;
        detail::filterRow(tex.row(sourceRow), colIndex, colWeight, n, into.data());
        (intoA ? haveA : haveB) = sourceRow;
        return into.data();
    };
    for (int y = ry0; y < ry1; ++y) {
        int shown = 0;  // pixels of the row left to draw
        visible(y, 0, n, [&](int a, int b) { shown += b - a; });
        if (shown == 0 && !s.fill) continue;
        const int index = rowIndex[y - py0], weight = rowWeight[y - py0];
        const Px* h0 = filtered(index, -2);
        const Px* row = h0;  // on a source row exactly, the filtered row is the sample
        if (weight) {
            detail::mixRows(h0, filtered(index + 1, index), weight, n, sc.buffer.data());
            row = sc.buffer.data();
        }
        if (s.fill) {
            const std::size_t j = static_cast<std::size_t>(y - py0);
            const int first = s.copy->spans[3 * j], end = s.copy->spans[3 * j + 1];
            if (end > first) std::copy(row + first, row + end, s.copy->row(static_cast<int>(j)));
        }
        std::uint8_t* out = target.row(y) + px0 * 4;
        visible(y, 0, n, [&](int a, int b) {
            detail::blendSpan(s.kind, s.blend, out + a * 4, reinterpret_cast<const std::uint8_t*>(row + a), b - a, s.mod);
        });
    }
}

void SoftwareRenderer::drawGeneral(const Quad& s, Scratch& sc, const Frame& target, int y0, int y1) {
    const Map& fwd = s.fwd;
    const double cx[4] = {fwd.a * s.umin + fwd.c * s.vmin + fwd.tx, fwd.a * s.umax + fwd.c * s.vmin + fwd.tx,
                          fwd.a * s.umin + fwd.c * s.vmax + fwd.tx, fwd.a * s.umax + fwd.c * s.vmax + fwd.tx};
    const double cy[4] = {fwd.b * s.umin + fwd.d * s.vmin + fwd.ty, fwd.b * s.umax + fwd.d * s.vmin + fwd.ty,
                          fwd.b * s.umin + fwd.d * s.vmax + fwd.ty, fwd.b * s.umax + fwd.d * s.vmax + fwd.ty};
    const int bx0 = clampToInt(std::floor(*std::min_element(cx, cx + 4)) - 1, s.clipX0, s.clipX1);
    const int bx1 = clampToInt(std::ceil(*std::max_element(cx, cx + 4)) + 1, s.clipX0, s.clipX1);
    const int by0 = clampToInt(std::floor(*std::min_element(cy, cy + 4)) - 1, s.clipY0, s.clipY1);
    const int by1 = clampToInt(std::ceil(*std::max_element(cy, cy + 4)) + 1, s.clipY0, s.clipY1);
    if (bx1 <= bx0 || by1 <= by0) return;
    const int ry0 = std::max(by0, y0), ry1 = std::min(by1, y1);

    const Map& inv = s.inv;
    // Edge functions in pixels: distance of a pixel centre inside each edge.
    const double su = 1.0 / std::hypot(inv.a, inv.c);
    const double sv = 1.0 / std::hypot(inv.b, inv.d);
    const double A[4] = {inv.a * su, -inv.a * su, inv.b * sv, -inv.b * sv};
    const bool fastAffine = !s.solid && s.tex.x1 > s.tex.x0 && s.tex.y1 > s.tex.y0;
    // For these blends a partly covered pixel is the same as a fainter source pixel.
    const bool fadeable = s.kind == BlendKind::Normal || s.kind == BlendKind::Erase;

    sc.buffer.resize(static_cast<std::size_t>(bx1 - bx0));
    Px* buf = sc.buffer.data();
    // Each row: outer [xo0, xo1) with some coverage, inner [xi0, xi1) fully covered.
    for (int y = ry0; y < ry1; ++y) {
        const double yc = y + 0.5;
        const double ur = inv.c * yc + inv.tx, vr = inv.d * yc + inv.ty;
        const double B[4] = {(ur - s.umin) * su, (s.umax - ur) * su, (vr - s.vmin) * sv, (s.vmax - vr) * sv};
        double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
        double ilo = lo, ihi = hi;
        for (int k = 0; k < 4; ++k) {
            solveEdge(A[k], B[k], -0.5, lo, hi);
            solveEdge(A[k], B[k], 0.5, ilo, ihi);
        }
        if (!(hi > lo)) continue;
        const int xo0 = floorIn(lo - 0.5, bx0, bx1);
        const int xo1 = ceilIn(hi + 0.5, bx0, bx1);
        if (xo1 <= xo0) continue;
        int xi0 = xo1, xi1 = xo1;
        if (ihi > ilo) {
            xi0 = ceilIn(ilo - 0.5 + 1e-7, xo0, xo1);
            xi1 = std::max(xi0, floorIn(ihi + 0.5 - 1e-7, xo0, xo1));
        }
        const int a = xo0, b = xo1, m = b - a;
        std::uint8_t* row = target.row(y);
        // [ca, cb): the pixels of the span whose samples may be other than clear.
        int ca = a, cb = b;
        if (s.trimmed) {
            double tlo = -std::numeric_limits<double>::infinity(), thi = std::numeric_limits<double>::infinity();
            within(inv.a, ur, s.cu0, s.cu1, tlo, thi);
            within(inv.b, vr, s.cv0, s.cv1, tlo, thi);
            if (!(thi > tlo)) continue;
            ca = floorIn(tlo - 0.5, a, b);
            cb = std::min(b, ceilIn(thi - 0.5, a, b) + 1);
            if (cb <= ca) continue;
        }

        if (fastAffine && fadeable) {
            // Sampled, faded and blended in one pass.
            detail::AffineRow r;
            const double xc = a + 0.5;
            r.fx = inv.a * xc + ur - 0.5, r.fy = inv.b * xc + vr - 0.5, r.dx = inv.a, r.dy = inv.b;
            r.n = m, r.first = ca - a, r.end = cb - a, r.inner0 = xi0 - a, r.inner1 = xi1 - a;
            r.x0 = a;
            r.edgeA = A, r.edgeB = B;
            detail::drawAffineRow(s.tex, r, s.kind, s.mod, row + a * 4, buf);
            continue;
        }

        // Samples for the span, fringe included, placed as for the whole span
        // whatever part is trimmed; the sampler clamps at the texture's edges.
        if (fastAffine) {
            const double xc = a + 0.5;
            detail::sampleAffineRange(s.tex, inv.a * xc + ur - 0.5, inv.b * xc + vr - 0.5, inv.a, inv.b, m, ca - a,
                                      cb - a, buf);
        } else if (!s.solid) {
            for (int k = ca - a; k < cb - a; ++k) {
                const double xc = a + k + 0.5;
                buf[k] = samplePixel(s, inv.a * xc + ur, inv.b * xc + vr);
            }
        }

        // Coverage of a partly covered pixel, 0..255.
        auto coverage = [&](int x) { return detail::edgeCoverage(A, B, x + 0.5); };
        if (fadeable) {
            // Fading the fringe's samples by their coverage turns the whole span into one blend.
            if (s.solid) std::fill(buf, buf + m, s.solidColor);
            for (int x = ca; x < std::min(xi0, cb); ++x) buf[x - a] = detail::fadePx(buf[x - a], coverage(x));
            for (int x = std::max(xi1, ca); x < cb; ++x) buf[x - a] = detail::fadePx(buf[x - a], coverage(x));
            detail::blendSpan(s.kind, s.blend, row + ca * 4, reinterpret_cast<const std::uint8_t*>(buf + (ca - a)),
                              cb - ca, s.solid ? Modulate{} : s.mod);
            continue;
        }
        auto fringe = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const unsigned c = coverage(x);
                if (c == 0) continue;
                const Px p = s.solid ? s.solidColor : detail::modulatePixel(buf[x - a], s.mod);
                if (p == 0 && s.skipTransparent) continue;
                detail::storePx(row + x * 4, detail::blendPixelCovered(s.kind, s.blend, p, detail::loadPx(row + x * 4), c));
            }
        };
        const int i0 = std::max(xi0, ca), i1 = std::min(xi1, cb);
        fringe(ca, std::min(xi0, cb));
        if (i1 > i0) {
            if (s.solid) detail::blendSolidSpan(s.kind, s.blend, row + i0 * 4, s.solidColor, i1 - i0);
            else
                detail::blendSpan(s.kind, s.blend, row + i0 * 4, reinterpret_cast<const std::uint8_t*>(buf + (i0 - a)),
                                  i1 - i0, s.mod);
        }
        fringe(std::max(xi1, ca), cb);
    }
}

}  // namespace

void moveQuads(std::span<DrawQuad> quads, int dx, int dy) {
    for (DrawQuad& q : quads) {
        q.toTarget = Affine::translation(static_cast<float>(dx), static_cast<float>(dy)) * q.toTarget;
        if (q.clipped) q.clip = {q.clip.x0 + dx, q.clip.y0 + dy, q.clip.x1 + dx, q.clip.y1 + dy};
    }
}

void RenderBackend::drawCleared(std::span<const DrawQuad> quads, Image& target, Color4B clearColour, int originX,
                                int originY) {
    clear(target, clearColour);
    drawAt(quads, target, originX, originY);
}

void RenderBackend::drawAt(std::span<const DrawQuad> quads, Image& target, int originX, int originY) {
    if (originX == 0 && originY == 0) {
        draw(quads, target);
        return;
    }
    std::vector<DrawQuad> moved(quads.begin(), quads.end());
    moveQuads(moved, originX, originY);
    draw(moved, target);
}

std::unique_ptr<RenderBackend> makeSoftwareRenderer(int threads, std::size_t preparedBudget) {
    return std::make_unique<SoftwareRenderer>(threads, preparedBudget);
}

}  // namespace fw
