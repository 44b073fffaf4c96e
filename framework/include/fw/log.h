// The framework's debug log. Lines go to stderr and to an in-memory record that
// the headless runner dumps and the tests read.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace fw {

// printf-style; one call is one line (a trailing newline is not needed).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* fmt, std::va_list args);
// Logs with a tag prefix, as "TAG: text".
void logTagged(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Logs the line only the first time this key is seen in the process.
void logOnce(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Lines logged since the start (or the last clearLogRecord), oldest first.
const std::vector<std::string>& logRecord();
void clearLogRecord();
// Quiet stops the copy to stderr (tests and benchmarks); the record is always kept.
void setLogQuiet(bool quiet);

}  // namespace fw
