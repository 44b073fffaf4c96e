// Textures and the image cache: every picture file is decoded once and shared.
#pragma once

#include <map>
#include <string>
#include <vector>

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
    Image& mutableImage() { return image_; }
    const std::string& name() const { return name_; }

private:
    Image image_;
    std::string name_;
};

// Where files are found: resource folders for the game's assets, and one
// writable folder for what the game saves.
class FileUtils {
public:
    static FileUtils& shared();
    void setSearchPaths(std::vector<std::string> dirs) { search_ = std::move(dirs); }
    const std::vector<std::string>& searchPaths() const { return search_; }
    void setWritablePath(std::string dir);
    const std::string& writablePath() const { return writable_; }
    // Full path of a resource, or empty when no folder has it. Names that try
    // to leave the resource folders ("..", absolute paths) are never found.
    std::string fullPathFor(const std::string& name) const;
    std::string writableFile(const std::string& name) const;

private:
    std::vector<std::string> search_;
    std::string writable_ = ".";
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
