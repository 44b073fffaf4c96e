// Particle emitters: the description format (XML property lists in the common
// emitter format) and the simulation. The scene graph's particle node wraps a
// ParticleEmitter and turns its particles into quads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/random.h"
#include "fw/types.h"

namespace fw {

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight alpha
};

struct ParticleConfig {
    enum class Mode { Gravity = 0, Radius = 1 };
    Mode mode = Mode::Gravity;
    int maxParticles = 100;
    float duration = -1.f;      // seconds; -1 emits forever
    float emissionRate = 0.f;   // particles per second; 0 derives maxParticles / life
    float life = 1.f, lifeVar = 0.f;
    float angle = 90.f, angleVar = 0.f;  // degrees
    float startSize = 10.f, startSizeVar = 0.f;
    float endSize = -1.f, endSizeVar = 0.f;  // -1: keep the start size
    float startSpin = 0.f, startSpinVar = 0.f, endSpin = 0.f, endSpinVar = 0.f;
    ColorF startColor{1, 1, 1, 1}, startColorVar{}, endColor{1, 1, 1, 0}, endColorVar{};
    Vec2 sourcePositionVar;  // points
    // Gravity mode
    Vec2 gravity;
    float speed = 0.f, speedVar = 0.f;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    // Radius mode
    float startRadius = 0.f, startRadiusVar = 0.f, endRadius = -1.f, endRadiusVar = 0.f;  // endRadius -1: keep start
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    BlendFunc blend = kBlendNormal;
    std::string textureFileName;
};

// Parses an XML property list. Unknown keys are ignored; missing keys keep the
// defaults above. Malformed XML, nesting deeper than a small cap, or an input
// over 1 MB gives nullopt and the reason in *error.
std::optional<ParticleConfig> parseParticlePlist(std::string_view xml, std::string* error = nullptr);
// Reads the file and parses it. A missing or unreadable file gives nullopt and
// logs once per path.
std::optional<ParticleConfig> loadParticlePlistFile(const std::string& path, std::string* error = nullptr);

// Largest particle count an emitter will hold, whatever the description asks.
inline constexpr int kMaxParticleCount = 10000;

// The built-in spiralling galaxy, in radius mode.
ParticleConfig galaxyPreset();

struct Particle {
    Vec2 pos;        // relative to the emitter's origin, in points
    Vec2 startPos;   // emitter origin offset when born (gravity mode direction/radial reference)
    Vec2 dir;        // gravity mode velocity
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    ColorF color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleConfig config);

    // Advances by dt seconds, emitting with `random`. Emission stops once the
    // duration has passed.
    void update(float dt, Random& random);
    void stopEmitting();
    void resetSystem();

    bool isEmitting() const { return emitting_; }
    // True once emission has stopped and the last particle has died.
    bool finished() const { return !emitting_ && particles_.empty(); }

    const std::vector<Particle>& particles() const { return particles_; }
    ParticleConfig& config() { return config_; }
    const ParticleConfig& config() const { return config_; }

private:
    void emitOne(Random& random);

    ParticleConfig config_;
    std::vector<Particle> particles_;
    float emitCounter_ = 0.f;
    float elapsed_ = 0.f;
    bool emitting_ = true;
};

}  // namespace fw
