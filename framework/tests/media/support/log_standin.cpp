// A minimal fw::log for the media tests, benchmark and fuzzer, which link the
// media library without the core. Same behaviour where it matters: lines are
// recorded, logOnce keys are remembered, quiet mode silences stderr.
#include <cstdio>
#include <mutex>
#include <set>

#include "fw/log.h"

namespace fw {
namespace {
std::mutex& mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& record() {
    static std::vector<std::string> r;
    return r;
}
std::set<std::string>& onceKeys() {
    static std::set<std::string> k;
    return k;
}
bool quiet = false;
}  // namespace

void logv(const char* fmt, std::va_list args) {
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    std::lock_guard lock(mutex());
    if (!quiet) std::fprintf(stderr, "%s\n", buf);
    if (record().size() < 100000) record().emplace_back(buf);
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
    {
        std::lock_guard lock(mutex());
        if (!onceKeys().insert(key).second) return;
    }
    std::va_list args;
    va_start(args, fmt);
    logv(fmt, args);
    va_end(args);
}

const std::vector<std::string>& logRecord() { return record(); }

void clearLogRecord() {
    std::lock_guard lock(mutex());
    record().clear();
}

void setLogQuiet(bool q) { quiet = q; }

}  // namespace fw
