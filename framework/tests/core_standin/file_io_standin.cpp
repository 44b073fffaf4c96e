// Minimal file helpers for building the core tests before the codec library exists.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "fw/image.h"

namespace fw {
// A failed open leaves out as it was.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Lies beside the target, so the rename stays within one file system.
    const std::string tmp = path + ".tmp";
    {
        // This inner scope closes the stream before the rename, so buffered bytes reach the file
        // first.
        std::ofstream f(tmp, std::ios::binary);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}
// Reports failure for every path; the error text is optional.
std::optional<Image> loadPngFile(const std::string&, std::string* error) {
    if (error) *error = "no codec in this build";
    return std::nullopt;
}
}  // namespace fw
