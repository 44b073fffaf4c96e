#include "fw/texture.h"

#include <atomic>

#include "fw/log.h"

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
    name_ = std::move(name);
    version_ = freshVersion();
    return true;
}

TextureCache& TextureCache::shared() {
    static TextureCache instance;
    return instance;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    const std::string path = FileUtils::shared().fullPathFor(file);
    if (path.empty()) {
        logOnce("missing:" + file, "image not found: \"%s\"", file.c_str());
        return nullptr;
    }
    std::string error;
    auto image = loadPngFile(path, &error);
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

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace fw
