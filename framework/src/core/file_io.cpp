// Whole-file reads, crash-safe whole-file writes (POSIX) and where files are found.
#include "fw/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "fw/log.h"

namespace fw {

namespace {

// Game files are pictures and small saves; anything bigger is a mistake.
constexpr off_t kMaxReadBytes = off_t{1} << 30;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, data, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// A name no other writer (thread or process) picks at the same moment.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(static_cast<unsigned long long>(now) & 0xFFFFFFu);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty() || path.back() == '/') {
        log("write: \"%s\" is not a file name", path.c_str());
        return false;
    }
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = temporaryNameFor(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        log("write: cannot create a temporary file beside \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Plain write(2) keeps no user-space buffer, so fsync alone reaches the disk.
    const char* step = nullptr;
    int err = 0;
    if (!writeAll(fd, bytes.data(), bytes.size())) step = "write", err = errno;
    else if (::fsync(fd) != 0) step = "fsync", err = errno;
    if (::close(fd) != 0 && !step) step = "close", err = errno;
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) step = "rename", err = errno;
    if (step) {
        ::unlink(tmp.c_str());
        log("write: \"%s\" not written (%s failed: %s)", path.c_str(), step, std::strerror(err));
        return false;
    }
    // The rename is only durable once the folder's entry is on disk too.
    const std::string folder = folderOf(path);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == EROFS;
        err = errno;
        ::close(dfd);
        if (!synced) {
            log("write: \"%s\" replaced but its folder could not be synced: %s", path.c_str(), std::strerror(err));
            return false;
        }
    }
    return true;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadBytes) {
        ::close(fd);
        return false;
    }
    try {
        out.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            const ssize_t k = ::read(fd, chunk, sizeof chunk);
            if (k < 0) {
                if (errno == EINTR) continue;
                ::close(fd);
                out.clear();
                return false;
            }
            if (k == 0) break;
            if (out.size() + static_cast<std::size_t>(k) > static_cast<std::size_t>(kMaxReadBytes)) {
                ::close(fd);
                out.clear();
                return false;
            }
            out.insert(out.end(), chunk, chunk + k);
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        out.clear();
        return false;
    }
    ::close(fd);
    return true;
}

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setWritablePath(std::string dir) {
    if (dir.empty()) dir = ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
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

}  // namespace fw
