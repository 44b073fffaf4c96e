// Feeds arbitrary bytes to the particle description reader and runs whatever
// it accepts for a few frames, so that accepted-but-extreme settings reach the
// simulation too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fw/log.h"
#include "fw/particle_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        fw::setLogQuiet(true);
        return true;
    }();
    (void)quiet;
    fw::clearLogRecord();

    auto config = fw::parseParticlePlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!config) return 0;
    fw::ParticleEmitter emitter(*config);
    fw::Random random(size);
    for (int i = 0; i < 8; ++i) emitter.update(1.f / 60.f, random);
    emitter.stopEmitting();
    emitter.update(0.5f, random);
    return 0;
}
