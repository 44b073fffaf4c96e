// Files: where the game's resources and saves are (FileUtils), whole-file reads
// and crash-safe whole-file writes (POSIX).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fw {

// Writes through a temporary file in the same folder: flush and fsync, rename
// over the target, fsync of the folder. A reader sees either the old file or
// the whole new one.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
// Reads a whole regular file of at most maxBytes (capped at 1 GiB). Never
// blocks on a FIFO or a device, and checks the size before reading anything;
// false, with the reason in *why (kFileMissing when there is no such file),
// for a missing, refused or unreadable file.
inline constexpr const char* kFileMissing = "no such file";
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes = SIZE_MAX,
                   std::string* why = nullptr);

// True for a name that writeFileAtomically's temporary files have; *pid is the
// process that made it.
bool isTemporaryOfAtomicWrite(const std::string& name, long* pid = nullptr);
// Removes from `dir` the temporary files of atomic writes that never finished
// (their process is gone), with one log line when there were any. Returns how many.
int removeStaleTemporaries(const std::string& dir);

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

    // Told the path of each file a write put into the writable folder, once it
    // is whole there: a host whose folder is only a copy of its real storage
    // keeps that storage up to date (null: nobody listens).
    void setWrittenObserver(std::function<void(const std::string&)> observer) { written_ = std::move(observer); }
    void noteWritten(const std::string& path) const;
    // A host that brings some resources in after the game has started says
    // whether any are still on their way (null: all were there from the start).
    void setArrivalCheck(std::function<bool()> stillArriving) { arriving_ = std::move(stillArriving); }
    bool resourcesArriving() const { return arriving_ && arriving_(); }

private:
    std::vector<std::string> search_;
    std::string writable_ = ".";
    std::function<void(const std::string&)> written_;
    std::function<bool()> arriving_;
};

}  // namespace fw
