// Feeds arbitrary bytes to the replay reader: it must never crash, and every
// replay it accepts must come back the same from the lines the monkey would
// write for its events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "headless/replay.h"

namespace {
bool same(const ReplayEvent& a, const ReplayEvent& b) {
    return a.kind == b.kind && a.fingers == b.fingers && a.text == b.text &&
           std::memcmp(a.tilt, b.tilt, sizeof a.tilt) == 0 && b.time <= a.time && b.time > a.time - 1e-5;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReplayError error;
    auto events = parseReplay(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!events) {
        if (error.line < 1 || error.message.empty()) std::abort();
        return 0;
    }
    std::string written;
    for (const ReplayEvent& e : *events) written += formatReplayEvent(e) + "\n";
    auto again = parseReplay(written, error);
    if (!again || again->size() != events->size()) std::abort();
    for (std::size_t i = 0; i < events->size(); ++i)
        if (!same((*events)[i], (*again)[i])) std::abort();
    return 0;
}
