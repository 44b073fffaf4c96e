// The particle simulation. Both emitter modes follow the behaviour that
// particle files are authored against: gravity mode integrates a velocity with
// gravity plus radial and tangential acceleration, radius mode spins particles
// around the origin while their radius moves from start to end.
#include <algorithm>
#include <cmath>

#include "fw/log.h"
#include "fw/particle_config.h"

namespace fw {
namespace {

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

ColorF randomColor(const ColorF& base, const ColorF& var, Random& r) {
    // Draw order r, g, b, a is part of the determinism: keep it.
    const float cr = clamp01(base.r + var.r * r.signedUnit());
    const float cg = clamp01(base.g + var.g * r.signedUnit());
    const float cb = clamp01(base.b + var.b * r.signedUnit());
    const float ca = clamp01(base.a + var.a * r.signedUnit());
    return {cr, cg, cb, ca};
}

int particleCap(const ParticleConfig& c) { return std::clamp(c.maxParticles, 0, kMaxParticleCount); }

// Particles per second; a rate of 0 means "keep the pool full over one life".
// Returns infinity when every free slot should be filled at once.
float effectiveRate(const ParticleConfig& c) {
    if (c.emissionRate > 0.f && std::isfinite(c.emissionRate)) return c.emissionRate;
    if (c.life > 0.f && std::isfinite(c.life)) return static_cast<float>(particleCap(c)) / c.life;
    return INFINITY;
}

}  // namespace

ParticleConfig galaxyPreset() {
    ParticleConfig c;
    c.mode = ParticleConfig::Mode::Radius;
    c.maxParticles = 200;
    c.duration = -1.f;
    c.life = 4.f;
    c.lifeVar = 1.f;
    // A fixed rate, so a caller that raises the count or shortens the life
    // changes the look without turning the emitter into a fire hose.
    c.emissionRate = 50.f;
    c.angle = 90.f;
    c.angleVar = 360.f;
    c.startSize = 37.f;
    c.startSizeVar = 10.f;
    c.endSize = -1.f;
    // Radius mode: particles start on a wide ring and wind inwards.
    c.startRadius = 160.f;
    c.startRadiusVar = 40.f;
    c.endRadius = 0.f;
    c.endRadiusVar = 10.f;
    c.rotatePerSecond = 120.f;
    c.rotatePerSecondVar = 20.f;
    // Gravity-mode settings for callers that switch the mode: the same spiral
    // made by pulling in and pushing sideways.
    c.speed = 60.f;
    c.speedVar = 10.f;
    c.radialAccel = -80.f;
    c.tangentialAccel = 80.f;
    c.startColor = {0.12f, 0.25f, 0.76f, 1.f};
    c.startColorVar = {0.f, 0.f, 0.f, 0.f};
    c.endColor = {0.f, 0.f, 0.f, 1.f};
    c.endColorVar = {0.f, 0.f, 0.f, 0.f};
    c.blend = kBlendAdditive;
    c.textureFileName = "fire.png";
    return c;
}

ParticleEmitter::ParticleEmitter(ParticleConfig config) : config_(std::move(config)) {
    particles_.reserve(static_cast<std::size_t>(std::min(particleCap(config_), 1024)));
}

void ParticleEmitter::stopEmitting() {
    emitting_ = false;
    emitCounter_ = 0.f;
}

void ParticleEmitter::resetSystem() {
    emitting_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particles_.clear();
}

void ParticleEmitter::emitOne(Random& random) {
    const ParticleConfig& c = config_;
    Particle p;

    p.timeToLive = std::max(0.f, c.life + c.lifeVar * random.signedUnit());
    const float invLife = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;

    p.pos.x = c.sourcePositionVar.x * random.signedUnit();
    p.pos.y = c.sourcePositionVar.y * random.signedUnit();
    p.startPos = {};

    const ColorF start = randomColor(c.startColor, c.startColorVar, random);
    const ColorF end = randomColor(c.endColor, c.endColorVar, random);
    p.color = start;
    p.deltaColor = {(end.r - start.r) * invLife, (end.g - start.g) * invLife, (end.b - start.b) * invLife,
                    (end.a - start.a) * invLife};

    p.size = std::max(0.f, c.startSize + c.startSizeVar * random.signedUnit());
    if (c.endSize < 0.f) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, c.endSize + c.endSizeVar * random.signedUnit());
        p.deltaSize = (endSize - p.size) * invLife;
    }

    const float startSpin = c.startSpin + c.startSpinVar * random.signedUnit();
    const float endSpin = c.endSpin + c.endSpinVar * random.signedUnit();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * invLife;

    const float angle = degToRad(c.angle + c.angleVar * random.signedUnit());
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVar * random.signedUnit();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random.signedUnit();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random.signedUnit();
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * random.signedUnit();
        const float endRadius =
            c.endRadius == -1.f ? startRadius : c.endRadius + c.endRadiusVar * random.signedUnit();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * invLife;
        p.angle = angle;
        p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVar * random.signedUnit());
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleEmitter::update(float dt, Random& random) {
    if (!(dt >= 0.f) || !std::isfinite(dt)) {
        logOnce("particle-bad-dt", "particles: ignoring a time step of %g s", static_cast<double>(dt));
        return;
    }
    const std::size_t cap = static_cast<std::size_t>(particleCap(config_));

    if (emitting_) {
        const float rate = effectiveRate(config_);
        if (std::isinf(rate)) {
            while (particles_.size() < cap) emitOne(random);
        } else if (rate > 0.f) {
            const float interval = 1.f / rate;
            if (particles_.size() < cap) emitCounter_ += dt;
            while (particles_.size() < cap && emitCounter_ > interval) {
                emitOne(random);
                emitCounter_ -= interval;
            }
            // Whatever a full pool could not take is dropped, not banked: a long
            // stall must not come back as a burst.
            emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        if (config_.duration >= 0.f && config_.duration < elapsed_) stopEmitting();
    }

    const bool gravityMode = config_.mode == ParticleConfig::Mode::Gravity;
    const Vec2 gravity = config_.gravity;
    std::size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // Swap-remove: order is irrelevant to drawing additive glows and
            // keeps a full pool cheap.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (gravityMode) {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            if (len > 0.f) radial = p.pos * (1.f / len);
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            const Vec2 accel = radial * p.radialAccel + tangential + gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

}  // namespace fw
