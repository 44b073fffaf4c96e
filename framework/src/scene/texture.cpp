#include "fw/texture.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "fw/log.h"
#include "fw/thread_priority.h"

namespace fw {

std::uint64_t Texture::freshVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Texture* Texture::createWithImage(Image image, std::string name) {
    return makeAutoreleased<Texture>(std::move(image), std::move(name));
}

bool Texture::init(Image image, std::string name) {
    image_ = std::move(image);
    width_ = image_.width;
    height_ = image_.height;
    pending_ = false;
    name_ = std::move(name);
    version_ = freshVersion();
    return true;
}

void Texture::initPending(std::string name, int width, int height) {
    name_ = std::move(name);
    width_ = width;
    height_ = height;
    pending_ = true;
}

const Image& Texture::image() const {
    if (pending_) TextureCache::shared().decodePixels(*this);
    return image_;
}

// Every write to the texels goes through here, which counts as a change.
Image& Texture::mutableImage() {
    image();
    version_ = freshVersion();
    return image_;
}

namespace {
// Whole pages of a picture that are clear go back to the system. They read as
// zeros again afterwards, which is what they held, and count for nothing until
// something writes there: sprites with wide clear margins (hair, tools, eyelids
// over a face) are often half clear, and a scene holds many pictures ahead.
void releaseClearPages(Image& image) {
#ifdef __linux__
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || page % sizeof(std::uint64_t) || image.pixels.size() < 4 * page) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(image.pixels.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + image.pixels.size()) / page * page;
    auto clear = [&](std::uintptr_t at) {
        const auto* words = reinterpret_cast<const std::uint64_t*>(at);
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < page / sizeof(std::uint64_t); ++i) any |= words[i];
        return any == 0;
    };
    std::uintptr_t run = 0;  // start of the clear pages before `at`, or 0
    for (std::uintptr_t at = first; at <= end; at += page) {
        if (at < end && clear(at)) {
            if (!run) run = at;
        } else if (run) {
            madvise(reinterpret_cast<void*>(run), at - run, MADV_DONTNEED);
            run = 0;
        }
    }
#else
    (void)image;
#endif
}

// Blocks under the allocator's mapping threshold are freed into the heap,
// which keeps their pages; after a scene's pictures go, hand those back too.
void giveBackFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A picture from its file, with its clear pages given back.
std::optional<Image> decodeFile(const std::string& path, std::string* error) {
    std::optional<Image> image = loadPngFile(path, error);
    if (image) releaseClearPages(*image);
    return image;
}

// The size a PNG file declares, read from its header alone; false for anything
// that is not a PNG of an acceptable size (the decoder then says what is wrong).
bool readPngSize(const std::string& path, int& width, int& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[24];
    const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto be = [&](int at) {
        return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) | h[at + 3];
    };
    const std::uint32_t w = be(16), hh = be(20);
    if (w == 0 || hh == 0 || w > kMaxImageSide || hh > kMaxImageSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}
}  // namespace

// One thread decoding queued pictures in order. It only reads files and
// decodes; the cache, the textures and the log stay on the main thread, which
// takes each result when the game asks for that picture.
struct TextureCache::Loader {
    // Longer than the largest picture takes to decode on a core of its own.
    static constexpr std::chrono::milliseconds kStarvedLoader{40};

    struct Job {
        std::string path;
        enum State { Queued, Decoding, Done } state = Queued;
        std::optional<Image> image;
        std::string error;
    };

    Loader() : thread_([this] { run(); }) {}
    ~Loader() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            queue_.clear();
        }
        work_.notify_all();
        thread_.join();
    }

    bool has(const std::string& file) const { return jobs_.count(file) != 0; }

    void add(const std::string& file, std::string path) {
        auto job = std::make_shared<Job>();
        job->path = std::move(path);
        jobs_[file] = job;
        {
            std::lock_guard lock(m_);
            queue_.push_back(job);
        }
        work_.notify_one();
    }

    // The picture of `file` if it was queued: decoded here when the loader has
    // not started it, waited for when it is decoding, taken when done.
    std::optional<std::optional<Image>> take(const std::string& file, std::string& error) {
        auto it = jobs_.find(file);
        if (it == jobs_.end()) return std::nullopt;
        std::shared_ptr<Job> job = std::move(it->second);
        jobs_.erase(it);
        std::unique_lock lock(m_);
        // The loader runs only in time nothing else wants. Should the core be
        // taken by others while the game waits, the picture is decoded here
        // instead, and the loader's copy thrown away when it comes.
        const bool started = job->state != Job::Queued;
        if (!started) std::erase(queue_, job);
        if (!started || !done_.wait_for(lock, kStarvedLoader, [&] { return job->state == Job::Done; })) {
            lock.unlock();
            return std::optional<std::optional<Image>>(std::in_place, decodeFile(job->path, &error));
        }
        error = std::move(job->error);
        return std::optional<std::optional<Image>>(std::in_place, std::move(job->image));
    }

    // Forgets the pictures `keep` says no to: queued ones are never decoded, one
    // being decoded is thrown away when done.
    template <class Keep>
    std::size_t forgetUnless(Keep keep) {
        std::size_t n = 0;
        std::unique_lock lock(m_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (keep(it->first)) {
                ++it;
                continue;
            }
            std::erase(queue_, it->second);
            if (it->second->image) throwAway(std::move(it->second->image->pixels));
            it = jobs_.erase(it);
            ++n;
        }
        std::vector<std::vector<std::uint8_t>> overflow = takeOverflow();
        if (!trash_.empty()) work_.notify_one();
        lock.unlock();
        return n;
    }

    // Hands pixels nobody will read again to the loader to free: giving a
    // large block back to the system unmaps it page by page, which is better
    // done in the time the frames leave than in a scene change's frame.
    void discard(std::vector<std::vector<std::uint8_t>> pixels) {
        if (pixels.empty()) return;
        std::vector<std::vector<std::uint8_t>> overflow;
        {
            std::lock_guard lock(m_);
            for (auto& p : pixels) throwAway(std::move(p));
            overflow = takeOverflow();
        }
        work_.notify_one();
    }

    // While paused, nothing new is started; what is being decoded finishes.
    void setPaused(bool paused) {
        {
            std::lock_guard lock(m_);
            paused_ = paused;
        }
        if (!paused) work_.notify_one();
    }

private:
    // The loader frees only in time nothing else wants, so on a core kept busy
    // it may never get to the pile. Past this much the thread that adds to it
    // frees the pile itself: a slower scene change, but memory stays bounded.
    static constexpr std::size_t kTrashLimit = std::size_t{24} << 20;

    void throwAway(std::vector<std::uint8_t> pixels) {  // with m_ held
        trashBytes_ += pixels.capacity();
        trash_.push_back(std::move(pixels));
    }

    // The pile when it is over the limit, for the caller to free once it has let go of m_.
    std::vector<std::vector<std::uint8_t>> takeOverflow() {  // with m_ held
        std::vector<std::vector<std::uint8_t>> pile;
        if (trashBytes_ > kTrashLimit) {
            pile = std::move(trash_);
            trash_.clear();
            trashBytes_ = 0;
        }
        return pile;
    }

    void run() {
        // Behind the main thread on a shared core: a frame must never wait for
        // a picture it does not need yet.
        runBehindFrames();
        std::unique_lock lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || (!paused_ && !queue_.empty()) || !trash_.empty(); });
            if (stop_) return;
            // Freed before the next decode takes more.
            if (!trash_.empty()) {
                std::vector<std::vector<std::uint8_t>> freeing = std::move(trash_);
                trash_.clear();
                trashBytes_ = 0;
                lock.unlock();
                freeing.clear();
                giveBackFreedHeap();
                lock.lock();
                continue;
            }
            std::shared_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            job->state = Job::Decoding;
            lock.unlock();
            std::string error;
            std::optional<Image> image = decodeFile(job->path, &error);
            lock.lock();
            job->image = std::move(image);
            job->error = std::move(error);
            job->state = Job::Done;
            done_.notify_all();
        }
    }

    std::map<std::string, std::shared_ptr<Job>> jobs_;  // main thread only
    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::vector<std::uint8_t>> trash_;
    std::size_t trashBytes_ = 0;
    bool paused_ = false;
    bool stop_ = false;
    std::thread thread_;
};

TextureCache& TextureCache::shared() {
    static TextureCache instance;
    return instance;
}

TextureCache::~TextureCache() = default;

Texture* TextureCache::adopt(const std::string& file, std::optional<Image> image, const std::string& error) {
    ++decodes_;
    if (!image) {
        logOnce("damaged:" + file, "image \"%s\" could not be read: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    auto* tex = new Texture();
    tex->init(std::move(*image), file);
    textures_[file] = Ref<Texture>::adopt(tex);
    return tex;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    const std::string path = FileUtils::shared().fullPathFor(file);
    if (path.empty()) {
        logOnce("missing:" + file, "image not found: \"%s\"", file.c_str());
        return nullptr;
    }
    int width = 0, height = 0;
    if (readPngSize(path, width, height)) {
        ++decodes_;
        auto* tex = new Texture();
        tex->initPending(file, width, height);
        textures_[file] = Ref<Texture>::adopt(tex);
        return tex;
    }
    std::string error;
    if (loader_) loader_->take(file, error);  // a prefetch of it goes to waste
    error.clear();
    return adopt(file, decodeFile(path, &error), error);
}

void TextureCache::decodePixels(const Texture& t) {
    t.pending_ = false;
    if (observer_) observer_(t.name_);
    std::string error;
    std::optional<Image> image;
    if (auto taken = loader_ ? loader_->take(t.name_, error) : std::nullopt) {
        image = std::move(*taken);
    } else {
        const std::string path = FileUtils::shared().fullPathFor(t.name_);
        if (path.empty()) error = "the file has gone";
        else image = decodeFile(path, &error);
    }
    if (image && (image->width != t.width_ || image->height != t.height_)) {
        image.reset();
        error = "its size changed since it was opened";
    }
    if (!image) {
        // It stays an empty picture of its size: drawn as nothing.
        logOnce("damaged:" + t.name_, "image \"%s\" could not be read: %s", t.name_.c_str(), error.c_str());
        return;
    }
    t.image_ = std::move(*image);
}

TextureCache::Hold TextureCache::prefetch(const std::vector<std::string>& files) {
    const Hold hold = nextHold_++;
    std::vector<std::string>& kept = holds_[hold];
    for (const std::string& file : files) {
        if (std::find(kept.begin(), kept.end(), file) != kept.end()) continue;
        kept.push_back(file);
        ++held_[file];
        // A scene built already has textures for what it shows later, still without pixels.
        if (auto it = textures_.find(file); it != textures_.end() && it->second->hasPixels()) continue;
        if (loader_ && loader_->has(file)) continue;
        std::string path = FileUtils::shared().fullPathFor(file);
        if (path.empty() || !startLoader()) continue;
        loader_->add(file, std::move(path));
    }
    return hold;
}

bool TextureCache::loaderHas(const std::string& file) const { return loader_->has(file); }

bool TextureCache::startLoader() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;  // no threads: every picture decodes when first drawn
#else
    if (loader_) return true;
    if (noLoader_) return false;
    try {
        loader_ = std::make_unique<Loader>();
        loader_->setPaused(loaderPaused_);
    } catch (const std::system_error& e) {
        log("pictures: no loader thread (%s); each decodes when first drawn", e.what());
        noLoader_ = true;
    }
    return loader_ != nullptr;
#endif
}

void TextureCache::pauseLoader() {
    if (loaderPaused_) return;
    loaderPaused_ = true;
    if (loader_) loader_->setPaused(true);
}

void TextureCache::resumeLoader() {
    if (!loaderPaused_) return;
    loaderPaused_ = false;
    if (loader_) loader_->setPaused(false);
}

void TextureCache::dropHold(Hold hold) {
    auto it = holds_.find(hold);
    if (it == holds_.end()) return;
    for (const std::string& file : it->second)
        if (auto h = held_.find(file); h != held_.end() && --h->second <= 0) held_.erase(h);
    holds_.erase(it);
}

std::size_t TextureCache::releaseUnused() {
    std::size_t n = 0;
    std::vector<std::vector<std::uint8_t>> freed;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->refCount() == 1 && !held_.count(it->first)) {
            if (loader_ && !it->second->image_.pixels.empty()) freed.push_back(std::move(it->second->image_.pixels));
            it = textures_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    // A picture some sprite is waiting to show keeps its place on the loader.
    if (loader_) {
        n += loader_->forgetUnless([&](const std::string& file) { return held_.count(file) || textures_.count(file); });
        loader_->discard(std::move(freed));
    }
    return n;
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    holds_.clear();
    held_.clear();
    if (loader_) loader_->forgetUnless([](const std::string&) { return false; });
}

std::size_t TextureCache::bytes() const {
    std::size_t n = 0;
    for (const auto& [file, tex] : textures_) n += tex->pixelBytes();
    return n;
}

}  // namespace fw
