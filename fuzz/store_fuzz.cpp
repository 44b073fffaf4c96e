// Feeds arbitrary bytes to the key-value store's reader: it must never crash,
// and whatever it accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "fw/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, fw::KeyValueStore::Value> values;
    std::string error;
    if (!fw::KeyValueStore::parse(std::string(reinterpret_cast<const char*>(data), size), values, &error)) return 0;
    std::map<std::string, fw::KeyValueStore::Value> again;
    if (!fw::KeyValueStore::parse(fw::KeyValueStore::serialize(values), again, &error) || again != values) std::abort();
    return 0;
}
