// Stand-in for the core library's log, linked into the render tests, benchmark
// and fuzzer only while the core library is not part of the build.
#include <cstdio>
#include <mutex>
#include <set>

#include "fw/log.h"

namespace fw {

namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& record() {
    static std::vector<std::string> r;
    return r;
}
std::set<std::string>& seen() {
    static std::set<std::string> s;
    return s;
}
bool quiet = false;

// Formats into 1024 bytes, so a message keeps at most 1023 characters. It takes mu() itself, and
// std::mutex is not recursive, so callers must not hold that lock.
void emit(const char* fmt, std::va_list args) {
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    std::lock_guard lock(mu());
    record().emplace_back(buf);
    if (!quiet) std::fprintf(stderr, "%s\n", buf);
}
}  // namespace

void logv(const char* fmt, std::va_list args) { emit(fmt, args); }

void log(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    emit(fmt, args);
    va_end(args);
}

void logTagged(const char* tag, const char* fmt, ...) {
    char buf[1024];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    // The text is already formatted, so it goes in as a %s argument; passed as the format, a
    // percent sign in it would be read as a new conversion.
    log("%s: %s", tag, buf);
}

void logOnce(const std::string& key, const char* fmt, ...) {
    {
        // The lock ends with this block because emit() takes the same mutex. Keys stay in seen()
        // even after clearLogRecord(), so a repeated key stays silent.
        std::lock_guard lock(mu());
        if (!seen().insert(key).second) return;
    }
    std::va_list args;
    va_start(args, fmt);
    emit(fmt, args);
    va_end(args);
}

const std::vector<std::string>& logRecord() { return record(); }

void clearLogRecord() {
    std::lock_guard lock(mu());
    record().clear();
}

void setLogQuiet(bool q) { quiet = q; }

}  // namespace fw
