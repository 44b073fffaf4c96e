#include "fw/texture.h"

#include <filesystem>
#include <sys/stat.h>

#include "fw/image.h"
#include "fw/log.h"

namespace fw {

Texture* Texture::createWithImage(Image image, std::string name) {
    return makeAutoreleased<Texture>(std::move(image), std::move(name));
}

bool Texture::init(Image image, std::string name) {
    image_ = std::move(image);
    name_ = std::move(name);
    return true;
}

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setWritablePath(std::string dir) {
    if (dir.empty()) dir.push_back('.');
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Set once at start-up: the moment to sweep away what interrupted saves left.
    removeStaleTemporaries(dir);
    writable_ = std::move(dir);
}

namespace {
bool safeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string FileUtils::fullPathFor(const std::string& name) const {
    // Callers log the miss with the name, so a refused name needs no line of its own.
    if (!safeRelativeName(name)) return {};
    for (const auto& dir : search_) {
        std::string p = dir.empty() ? name : dir + "/" + name;
        if (isRegularFile(p)) return p;
    }
    return {};
}

std::string FileUtils::writableFile(const std::string& name) const { return writable_ + "/" + name; }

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
