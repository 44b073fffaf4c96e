/*
 * Keeps float, integer and bool settings by string key in memory and saves them as a line-based
 * text file. Getters, setters, has() and flush() all call load() first, which reads the file once
 * per path. Setters change only values_; nothing reaches the disk until flush() writes the whole
 * map. parse() accepts a file completely or not at all, and it must stay in step with serialize(),
 * which writes the same format.
 */
#include "fw/store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "fw/file_io.h"
#include "fw/log.h"

namespace fw {

namespace {
constexpr const char* kMagic = "QCKV 1";
// 1 << 20 is 1,048,576 bytes. load() uses it to bound the read and parse() checks it again for
// text from other callers.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Fields are separated by whitespace, so a raw space would split a key in two: "high score" is
// written as "high%20score". The percent sign is escaped too, which keeps the encoding reversible.
std::string escapeKey(const std::string& k) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, bytes from 0x80 up stay positive and pass through unchanged; a signed char
    // would be negative, match the control range and index hex out of bounds.
    for (unsigned char c : k) {
        if (c <= 0x20 || c == '%' || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reverses escapeKey() and accepts only the upper-case digits it writes. An empty result is
// refused, just as the setters refuse empty keys.
bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be present: "%20" passes, "%2" at the end fails.
        if (i + 2 >= in.size()) return false;
        auto val = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        const int hi = val(in[i + 1]), lo = val(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return !out.empty();
}
}  // namespace

// Values not yet flushed are dropped, and the next access reads the new file.
void KeyValueStore::setPath(std::string path) {
    path_ = std::move(path);
    loaded_ = false;
    values_.clear();
}

bool KeyValueStore::parse(const std::string& text, std::map<std::string, Value>& out, std::string* error) {
    // Clearing the output means a failed parse never leaves half of the entries behind.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        out.clear();
        return false;
    };
    if (text.size() > kMaxFileBytes) return fail("file too large");
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return fail("not a store file");
    std::size_t count = 0;
    bool ended = false;
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        // Even a blank line after the end marker is refused; the newline that closes the marker
        // itself does not count as one.
        if (ended) return fail("content after the end marker");
        std::istringstream ls(line);
        std::string type, key, value, extra;
        if (!(ls >> type)) return fail("empty line " + std::to_string(lineNo));
        if (type == "end") {
            std::size_t n = 0;
            if (!(ls >> value)) return fail("end marker without a count");
            char* endp = nullptr;
            // strtoul signals overflow through errno and does not reset it on success, so an old
            // value would look like a failure.
            errno = 0;
            n = std::strtoul(value.c_str(), &endp, 10);
            if (errno || *endp || n != count) return fail("entry count does not match (truncated file?)");
            ended = true;
            continue;
        }
        // Exactly three fields are allowed; a fourth makes the line malformed.
        if (!(ls >> key >> value) || (ls >> extra)) return fail("malformed line " + std::to_string(lineNo));
        std::string k;
        if (!unescapeKey(key, k)) return fail("bad key on line " + std::to_string(lineNo));
        char* endp = nullptr;
        errno = 0;
        if (type == "f") {
            const float f = std::strtof(value.c_str(), &endp);
            if (errno || *endp || !std::isfinite(f)) return fail("bad float on line " + std::to_string(lineNo));
            out[k] = f;
        } else if (type == "i") {
            // long can be wider than int, so the range is checked before the cast.
            const long v = std::strtol(value.c_str(), &endp, 10);
            if (errno || *endp || v < INT32_MIN || v > INT32_MAX) return fail("bad integer on line " + std::to_string(lineNo));
            out[k] = static_cast<int>(v);
        } else if (type == "b") {
            if (value != "0" && value != "1") return fail("bad bool on line " + std::to_string(lineNo));
            out[k] = value == "1";
        } else {
            return fail("unknown type on line " + std::to_string(lineNo));
        }
        // Counts lines, not distinct keys: a repeated key keeps its last value and still adds one
        // to the total compared with the end marker.
        ++count;
    }
    if (!ended) return fail("no end marker (truncated file?)");
    return true;
}

std::string KeyValueStore::serialize(const std::map<std::string, Value>& values) {
    std::string s = kMagic;
    s += '\n';
    char buf[64];
    for (const auto& [k, v] : values) {
        if (const float* f = std::get_if<float>(&v)) {
            // Nine significant digits are enough to restore a float exactly; 0.1f is written as
            // 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            s += "f " + escapeKey(k) + " " + buf + "\n";
        } else if (const int* i = std::get_if<int>(&v)) {
            s += "i " + escapeKey(k) + " " + std::to_string(*i) + "\n";
        } else {
            s += "b " + escapeKey(k) + " " + (std::get<bool>(v) ? "1" : "0") + "\n";
        }
    }
    s += "end " + std::to_string(values.size()) + "\n";
    return s;
}

void KeyValueStore::load() {
    if (loaded_) return;
    // Set before reading, so a missing or damaged file is tried and logged once, not on each
    // access.
    loaded_ = true;
    values_.clear();
    std::vector<std::uint8_t> bytes;
    std::string why;
    // The limit is applied before the read: a huge file costs nothing.
    if (!readWholeFile(path_, bytes, kMaxFileBytes, &why)) {
        // No file yet is the first start, nothing to report.
        if (why != kFileMissing) log("key-value store \"%s\" cannot be read (%s); using defaults", path_.c_str(), why.c_str());
        return;
    }
    std::string error;
    std::map<std::string, Value> parsed;
    if (!parse(std::string(bytes.begin(), bytes.end()), parsed, &error)) {
        log("key-value store \"%s\" is damaged (%s); using defaults", path_.c_str(), error.c_str());
        return;
    }
    values_ = std::move(parsed);
}

template <class T>
static T readAs(const KeyValueStore::Value& v, T def) {
    // A value stored under another type gives the default; nothing is converted here.
    if (const T* p = std::get_if<T>(&v)) return *p;
    return def;
}

float KeyValueStore::getFloat(const std::string& key, float def) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // A stored integer can be read as a float: 3 gives 3.0. The reverse does not hold, so
    // getInteger() on a stored float returns its default.
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return readAs<float>(it->second, def);
}

int KeyValueStore::getInteger(const std::string& key, int def) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? def : readAs<int>(it->second, def);
}

bool KeyValueStore::getBool(const std::string& key, bool def) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? def : readAs<bool>(it->second, def);
}

void KeyValueStore::setFloat(const std::string& key, float v) {
    load();
    // An empty key would leave its line one field short, and parse() would then reject the whole
    // file.
    if (key.empty()) return;
    values_[key] = v;
}
void KeyValueStore::setInteger(const std::string& key, int v) {
    load();
    if (key.empty()) return;
    values_[key] = v;
}
void KeyValueStore::setBool(const std::string& key, bool v) {
    load();
    if (key.empty()) return;
    values_[key] = v;
}
bool KeyValueStore::has(const std::string& key) {
    load();
    return values_.count(key) != 0;
}

bool KeyValueStore::flush() {
    // Without this, a flush before any other access would replace the existing file with an empty
    // store.
    load();
    // Counts attempts, including those whose write fails.
    ++flushes_;
    const std::string text = serialize(values_);
    if (!writeFileAtomically(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        log("key-value store \"%s\" could not be written; the previous file is kept", path_.c_str());
        return false;
    }
    return true;
}

}  // namespace fw
