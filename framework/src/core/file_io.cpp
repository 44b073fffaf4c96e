// Whole-file reads, crash-safe whole-file writes (POSIX) and where files are found.
#include "fw/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    FileUtils::shared().noteWritten(path);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes, std::string* why) {
    out.clear();
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        out.clear();
        return false;
    };
    // Non-blocking, so that a FIFO or a device put where a file should be
    // cannot hold the game in open(); then only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse(errno == ENOENT ? kFileMissing : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    const std::size_t limit = std::min<std::size_t>(maxBytes, static_cast<std::size_t>(kMaxReadBytes));
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return refuse(std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) + " allowed");
    }
    try {
        out.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            const ssize_t k = ::read(fd, chunk, sizeof chunk);
            if (k < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(fd);
                return refuse(std::strerror(err));
            }
            if (k == 0) break;
            // The file may grow while it is read.
            if (out.size() + static_cast<std::size_t>(k) > limit) {
                ::close(fd);
                return refuse("grew past the " + std::to_string(limit) + " bytes allowed while it was read");
            }
            out.insert(out.end(), chunk, chunk + k);
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return refuse("out of memory");
    }
    ::close(fd);
    return true;
}

bool isTemporaryOfAtomicWrite(const std::string& name, long* pid) {
    // NAME.tmp-PID-COUNTER-STAMP, as temporaryNameFor makes them.
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    std::size_t i = at + 5;
    long numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const std::size_t from = i;
        long v = 0;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - from < 12) v = v * 10 + (name[i++] - '0');
        if (i == from) return false;
        numbers[k] = v;
        if (k < 2) {
            if (i >= name.size() || name[i] != '-') return false;
            ++i;
        }
    }
    if (i != name.size()) return false;
    if (pid) *pid = numbers[0];
    return true;
}

int removeStaleTemporaries(const std::string& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long pid = 0;
        if (!isTemporaryOfAtomicWrite(name, &pid)) continue;
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        // A writer that is still running (another instance sharing the folder)
        // keeps its file; the rest were left by writes that never finished.
        if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0) log("writable folder \"%s\": removed %d unfinished temporary files", dir.c_str(), removed);
    return removed;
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

void FileUtils::noteWritten(const std::string& path) const {
    if (!written_) return;
    const std::string& dir = writable_;
    if (path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/') written_(path);
}

}  // namespace fw
