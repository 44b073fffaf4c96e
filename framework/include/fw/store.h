// The store module: a key-value store of the game's settings, kept in one file.
// Depends on: core (the log, atomic whole-file writes).

// A small key-value store (floats, integers, booleans under string keys) kept
// in one file in the writable folder. Flushing writes the whole file
// atomically, so a crash leaves either the old or the new content.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace fw {

class KeyValueStore {
public:
    // The file is read on first use; a damaged or unreadable file gives the
    // defaults and one log line.
    void setPath(std::string path);
    const std::string& path() const { return path_; }

    float getFloat(const std::string& key, float def = 0.f);
    int getInteger(const std::string& key, int def = 0);
    bool getBool(const std::string& key, bool def = false);
    void setFloat(const std::string& key, float v);
    void setInteger(const std::string& key, int v);
    void setBool(const std::string& key, bool v);
    bool has(const std::string& key);

    // Writes everything to disk; false (and a log line) when that failed, in
    // which case the previous file is left as it was.
    bool flush();
    std::size_t flushCount() const { return flushes_; }

    // Parses file content; false for anything damaged. Exposed for the fuzzer.
    using Value = std::variant<float, int, bool>;
    static bool parse(const std::string& text, std::map<std::string, Value>& out, std::string* error);
    static std::string serialize(const std::map<std::string, Value>& values);

    void forgetLoaded() { loaded_ = false; values_.clear(); }

private:
    void load();
    std::string path_ = "UserDefault.kv";
    std::map<std::string, Value> values_;
    bool loaded_ = false;
    std::size_t flushes_ = 0;
};

}  // namespace fw
