// Textures and the image cache: every picture file is decoded once and shared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/object.h"

namespace fw {

class TextureCache;

// A picture. One from a file knows its size at once (from the file's header)
// and gets its pixels the first time something needs them, which is when it is
// first drawn on screen: a scene can hold many pictures it has not shown yet.
// Pixels are only ever filled in on the main thread.
class Texture : public Object {
public:
    static Texture* createWithImage(Image image, std::string name = {});
    bool init(Image image, std::string name);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // The pixels, decoded first if they have not been; empty if the file turned out damaged.
    const Image& image() const;
    Image& mutableImage();
    bool hasPixels() const { return !pending_; }
    std::size_t pixelBytes() const { return image_.pixels.size(); }
    const std::string& name() const { return name_; }
    // Changes whenever the texels may have. Never reused across textures, so a
    // new texture at a freed one's address still tells itself apart. Pixels
    // decoded late are no change: nothing saw the texture without them.
    std::uint64_t version() const { return version_; }

private:
    friend class TextureCache;
    void initPending(std::string name, int width, int height);
    static std::uint64_t freshVersion();

    mutable Image image_;
    mutable bool pending_ = false;
    int width_ = 0, height_ = 0;
    std::uint64_t version_ = freshVersion();
    std::string name_;
};

// Pictures are decoded once and shared. Decoding can start early on a loader
// thread (prefetch), so that a scene about to be shown finds its pictures ready;
// whatever asks for a picture still takes it on the main thread (addImage), and
// waits only for one the loader is decoding at that moment, so what a frame shows
// never depends on the loader's timing.
class TextureCache {
public:
    // Keeps prefetched pictures in the cache until dropped (see releaseUnused).
    using Hold = std::uint64_t;

    static TextureCache& shared();
    ~TextureCache();
    // The texture of a picture file, its pixels decoded when first needed (or
    // already by the loader); null (logged once) when the file is missing or
    // not a picture.
    Texture* addImage(const std::string& file);
    // Queues the files not yet decoded for the loader thread, in order; missing
    // ones are skipped here and logged when asked for. Every file stays cached
    // (however little it is used) until the hold is dropped.
    Hold prefetch(const std::vector<std::string>& files);
    void dropHold(Hold hold);
    // Holds back decoding ahead until resumed (a decode under way finishes):
    // a scene change lets the old scene's pictures go before the new
    // scene's prefetch takes memory. Pictures asked for meanwhile still come.
    void pauseLoader();
    void resumeLoader();
    // Whether the loader has the file, queued, being decoded or done and unclaimed.
    bool isPrefetched(const std::string& file) const { return loader_ && loaderHas(file); }
    // Drops what only the cache refers to and no hold keeps: textures no sprite
    // uses any more and prefetched pictures nobody claimed. The count dropped.
    std::size_t releaseUnused();
    // Drops the cache's references; textures in use stay alive with their sprites.
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }
    bool contains(const std::string& file) const { return textures_.count(file) != 0; }
    std::size_t decodeCount() const { return decodes_; }
    // Pixel bytes of the textures the cache holds (not of pictures still waiting).
    std::size_t bytes() const;
    // Called with the file of every picture whose pixels are needed, when they are (null: nobody listens).
    void setPixelsObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

private:
    friend class Texture;
    struct Loader;
    Texture* adopt(const std::string& file, std::optional<Image> image, const std::string& error);
    bool loaderHas(const std::string& file) const;
    bool startLoader();
    // Fills a pending texture's pixels: the loader's result, or decoded here.
    void decodePixels(const Texture& texture);

    std::map<std::string, Ref<Texture>> textures_;
    std::map<Hold, std::vector<std::string>> holds_;
    std::map<std::string, int> held_;
    Hold nextHold_ = 1;
    std::size_t decodes_ = 0;
    std::unique_ptr<Loader> loader_;
    bool noLoader_ = false;
    bool loaderPaused_ = false;
    std::function<void(const std::string&)> observer_;
};

}  // namespace fw
