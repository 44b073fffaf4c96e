// Textures and the image cache: every picture file is decoded once and shared.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fw/file_io.h"
#include "fw/image.h"
#include "fw/object.h"

namespace fw {

class Texture : public Object {
public:
    static Texture* createWithImage(Image image, std::string name = {});
    bool init(Image image, std::string name);

    int pixelsWide() const { return image_.width; }
    int pixelsHigh() const { return image_.height; }
    Size contentSize() const { return {static_cast<float>(image_.width), static_cast<float>(image_.height)}; }
    const Image& image() const { return image_; }
    // Every write to the texels goes through here, which counts as a change.
    Image& mutableImage() {
        version_ = freshVersion();
        return image_;
    }
    const std::string& name() const { return name_; }
    // Changes whenever the texels may have. Never reused across textures, so a
    // new texture at a freed one's address still tells itself apart.
    std::uint64_t version() const { return version_; }

private:
    static std::uint64_t freshVersion();
    Image image_;
    std::uint64_t version_ = freshVersion();
    std::string name_;
};

class TextureCache {
public:
    static TextureCache& shared();
    // The texture of a picture file, decoded on first use; null (logged once)
    // when the file is missing or damaged.
    Texture* addImage(const std::string& file);
    // Drops the cache's references; textures in use stay alive with their sprites.
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }
    std::size_t decodeCount() const { return decodes_; }

private:
    std::map<std::string, Ref<Texture>> textures_;
    std::size_t decodes_ = 0;
};

}  // namespace fw
