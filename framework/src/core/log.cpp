/*
 * Formats printf-style messages, prints them to stderr and keeps them in an in-memory record. The
 * variadic functions here all end in logv, which formats the text before it takes the lock, so the
 * lock covers just printing and storing. The state is created on first use and shared by the whole
 * process.
 */
#include "fw/log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace fw {

namespace {
struct LogState {
    std::vector<std::string> record;
    std::set<std::string> onceKeys;
    bool quiet = false;
    // Pictures are saved on a worker thread, which logs when a save fails.
    std::mutex lock;
};
LogState& state() {
    static LogState* s = new LogState();  // outlives every static that logs from its destructor
    return *s;
}
// Keeps a runaway logger from eating the memory of a long run.
constexpr std::size_t kMaxRecord = 200000;
}  // namespace

// The first pass reads a copy of the arguments: a va_list cannot be walked twice, and a line of
// 1024 bytes or more needs a second pass.
void logv(const char* fmt, std::va_list args) {
    char buf[1024];
    std::va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    std::string line;
    if (n >= static_cast<int>(sizeof buf)) {
        // vsnprintf returns the length without the terminator, so a 1500-character line gets 1501
        // bytes here and drops the last one afterwards.
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, args);
        line.resize(static_cast<std::size_t>(n));
    } else if (n >= 0) {
        line.assign(buf, static_cast<std::size_t>(n));
    }
    while (!line.empty() && line.back() == '\n') line.pop_back();
    auto& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.record.size() < kMaxRecord) s.record.push_back(std::move(line));
}

void log(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    logv(fmt, args);
    va_end(args);
}

void logTagged(const char* tag, const char* fmt, ...) {
    std::string f = std::string(tag) + ": " + fmt;
    std::va_list args;
    va_start(args, fmt);
    logv(f.c_str(), args);
    va_end(args);
}

void logOnce(const std::string& key, const char* fmt, ...) {
    if (!state().onceKeys.insert(key).second) return;
    std::va_list args;
    va_start(args, fmt);
    logv(fmt, args);
    va_end(args);
}

const std::vector<std::string>& logRecord() { return state().record; }
void clearLogRecord() { state().record.clear(); }
void setLogQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace fw
