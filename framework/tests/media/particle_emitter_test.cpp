/*
 * Steps particle emitters by hand and compares counts and particle state with values worked out on
 * paper. A test fills a ParticleConfig, builds an emitter from it and advances it in steps of 1/60
 * s, mostly through run. The random source is passed in with every update, so a fixed seed makes a
 * test repeatable. Motion and fading are checked on a single particle with no spread, where the
 * result follows directly from the settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fw/log.h"
#include "fw/particle_config.h"

namespace {

// Sixty steps make one second, so the step counts below convert directly: 30 steps are 0.5 s.
constexpr float kStep = 1.f / 60.f;

// One particle that never dies during the test and starts exactly at the origin.
fw::ParticleConfig singleParticle(fw::ParticleConfig::Mode mode) {
    // Fields not set here keep their defaults, and tests add what they need.
    fw::ParticleConfig c;
    c.mode = mode;
    c.maxParticles = 1;
    // About 16.7 births fall due in the first step, so the only slot is filled in the first update
    // and the particle's age matches the number of steps.
    c.emissionRate = 1000.f;
    c.life = 10.f;
    c.angle = 0.f;
    return c;
}

void run(fw::ParticleEmitter& e, fw::Random& r, int steps) {
    for (int i = 0; i < steps; ++i) e.update(kStep, r);
}

TEST(ParticleEmitter, EmitsAtTheRateAndKeepsToTheCap) {
    struct Case {
        const char* name;
        int maxParticles;
        float rate, life, seconds;
        int expected;
        // Allows for one birth more or less through rounding of the step sums.
        int tolerance = 1;
    };
    // A rate of 0 means count divided by life: 100 / 2 s = 50 per second, hence 50 particles after
    // one second. With an explicit rate, 10 per second for 3 s gives 30, as none has died yet.
    const Case cases[] = {
        {"explicit rate", 1000, 10.f, 10.f, 3.f, 30},
        {"rate derived from count and life", 100, 0.f, 2.f, 1.f, 50},
        // Deaths and births alternate frame by frame, so a full pool hovers just under the cap.
        {"pool full at steady state", 100, 0.f, 2.f, 5.f, 99, 2},
        {"cap wins over a high rate", 20, 1000.f, 5.f, 1.f, 20},
        {"zero life fills nothing that lives", 50, 0.f, 0.f, 1.f, 0},
        {"zero count emits nothing", 0, 100.f, 1.f, 1.f, 0},
    };
    for (const Case& k : cases) {
        fw::ParticleConfig c;
        c.maxParticles = k.maxParticles;
        c.emissionRate = k.rate;
        c.life = k.life;
        fw::ParticleEmitter e(c);
        fw::Random r(1);
        // Rounded, because a float product just below a whole number would lose a step if cut off.
        run(e, r, static_cast<int>(std::lround(k.seconds * 60)));
        EXPECT_NEAR(static_cast<int>(e.particles().size()), k.expected, k.tolerance) << k.name;
        // The cap has no tolerance; it must not be exceeded even by one.
        EXPECT_LE(static_cast<int>(e.particles().size()), k.maxParticles) << k.name;
    }
}

TEST(ParticleEmitter, LongStallDoesNotBankABurst) {
    fw::ParticleConfig c;
    c.maxParticles = 10;
    c.emissionRate = 5.f;
    c.life = 1.f;
    fw::ParticleEmitter e(c);
    fw::Random r(1);
    // 100 s at 5 per second would owe 500 births.
    e.update(100.f, r);  // fills the pool, which then dies at once
    EXPECT_TRUE(e.particles().empty());
    run(e, r, 1);
    // A banked counter would refill all ten at once; the rate allows at most one or two.
    EXPECT_LE(e.particles().size(), 2u);
}

TEST(ParticleEmitter, FiniteDurationStopsThenFinishes) {
    fw::ParticleConfig c;
    c.maxParticles = 100;
    c.emissionRate = 60.f;
    c.life = 0.25f;
    c.duration = 0.5f;
    fw::ParticleEmitter e(c);
    fw::Random r(3);
    // 29 steps are 0.483 s, just short of the duration; two more make 0.517 s.
    run(e, r, 29);
    EXPECT_TRUE(e.isEmitting());
    run(e, r, 2);  // past 0.5 s
    EXPECT_FALSE(e.isEmitting());
    EXPECT_FALSE(e.finished()) << "the last particles are still alive";
    const std::size_t left = e.particles().size();
    EXPECT_GT(left, 0u);
    // 16 steps are 0.267 s, longer than the life of 0.25 s, so even a particle born in the last
    // emitting step is gone.
    run(e, r, 16);  // one more life
    EXPECT_TRUE(e.finished());
    EXPECT_TRUE(e.particles().empty());

    // Starts the duration anew, so a finished emitter can be used again.
    e.resetSystem();
    EXPECT_TRUE(e.isEmitting());
    run(e, r, 6);
    EXPECT_FALSE(e.particles().empty());
    // Stops well before the 0.5 s are over. Living particles still run out, and 20 steps or 0.333
    // s are enough for that.
    e.stopEmitting();
    run(e, r, 20);
    EXPECT_TRUE(e.finished());
}

TEST(ParticleEmitter, InfiniteDurationKeepsEmitting) {
    fw::ParticleConfig c;
    // The duration stays at its default, which means no end.
    c.life = 0.1f;
    fw::ParticleEmitter e(c);
    fw::Random r(3);
    // 30 seconds, or 300 lives of a particle.
    run(e, r, 60 * 30);
    EXPECT_TRUE(e.isEmitting());
    EXPECT_FALSE(e.particles().empty());
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    fw::ParticleConfig c = fw::galaxyPreset();
    c.mode = fw::ParticleConfig::Mode::Gravity;
    // The spreads make the result depend on the random numbers, so that equal seeds prove
    // something.
    c.sourcePositionVar = {20.f, 10.f};
    c.startColorVar = {0.2f, 0.2f, 0.2f, 0.2f};
    // Builds a new emitter and random source on each call, so the seed is the only difference
    // between runs. The list is returned by value and outlives the emitter.
    auto simulate = [&](std::uint64_t seed) {
        fw::ParticleEmitter e(c);
        fw::Random r(seed);
        run(e, r, 120);
        return e.particles();
    };
    const auto a = simulate(42), b = simulate(42), other = simulate(43);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without tolerance: the same seed must repeat every bit of the
        // calculation.
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].color.r, b[i].color.r);
        // The other run may hold fewer particles, hence the bound.
        if (i < other.size() && !(a[i].pos == other[i].pos)) differs = true;
    }
    EXPECT_TRUE(differs) << "a different seed must give a different picture";
}

TEST(ParticleEmitter, GravityModeFollowsVelocityAndGravity) {
    auto c = singleParticle(fw::ParticleConfig::Mode::Gravity);
    c.speed = 100.f;
    c.gravity = {0.f, -50.f};
    fw::ParticleEmitter e(c);
    fw::Random r(5);
    run(e, r, 60);
    ASSERT_EQ(e.particles().size(), 1u);
    const fw::Particle& p = e.particles()[0];
    // 100 points per second for one second.
    EXPECT_NEAR(p.pos.x, 100.f, 0.5f);
    // Semi-implicit Euler over 60 steps: -g t^2 / 2 plus half a step's worth.
    EXPECT_NEAR(p.pos.y, -25.f, 0.6f);
    EXPECT_NEAR(p.dir.y, -50.f, 1e-3f);
}

TEST(ParticleEmitter, RadialAndTangentialAccelerationActAroundTheOrigin) {
    auto c = singleParticle(fw::ParticleConfig::Mode::Gravity);
    // Spread on x alone puts the particle on the horizontal axis, where radial force acts along x
    // and tangential force along y.
    c.sourcePositionVar = {10.f, 0.f};
    fw::Random r(9);

    c.radialAccel = 100.f;
    fw::ParticleEmitter out(c);
    run(out, r, 1);
    const float x0 = out.particles()[0].pos.x;
    // At the exact centre there is no outward direction, so the test needs a start beside it.
    ASSERT_NE(x0, 0.f);
    run(out, r, 30);
    // Half a second at 100 adds about 0.5 * 100 * 0.25 = 12.5 points, well over the 5 asked for.
    EXPECT_GT(std::fabs(out.particles()[0].pos.x), std::fabs(x0) + 5.f) << "radial pushes away";
    EXPECT_EQ(std::signbit(out.particles()[0].pos.x), std::signbit(x0));
    // A purely radial push along the axis must not leak into y.
    EXPECT_FLOAT_EQ(out.particles()[0].pos.y, 0.f);

    c.radialAccel = 0.f;
    c.tangentialAccel = 100.f;
    fw::ParticleEmitter side(c);
    run(side, r, 1);
    const float sx = side.particles()[0].pos.x;
    run(side, r, 30);
    // Counter-clockwise: a particle right of the origin moves up, one left of it down.
    EXPECT_GT(side.particles()[0].pos.y * sx, 0.f);
}

TEST(ParticleEmitter, RadiusModeSpinsAndShrinksTheRadius) {
    auto c = singleParticle(fw::ParticleConfig::Mode::Radius);
    c.life = 1.f;
    c.startRadius = 100.f;
    c.endRadius = 0.f;
    c.rotatePerSecond = 90.f;
    fw::ParticleEmitter e(c);
    fw::Random r(2);
    run(e, r, 30);  // 0.5 s into a 1 s life
    ASSERT_EQ(e.particles().size(), 1u);
    const fw::Particle& p = e.particles()[0];
    // Half of the life is over: the radius has gone from 100 to 50 and the angle has turned 90 *
    // 0.5 = 45 degrees.
    EXPECT_NEAR(p.radius, 50.f, 0.01f);
    EXPECT_NEAR(p.angle, fw::degToRad(45.f), 1e-4f);
    // Sine and cosine of 45 degrees are both sqrt(0.5), so h is 35.36. The position is minus the
    // direction times the radius, which puts the particle at lower left.
    const float h = std::sqrt(0.5f) * 50.f;
    EXPECT_NEAR(p.pos.x, -h, 0.01f);
    EXPECT_NEAR(p.pos.y, -h, 0.01f);

    // End radius -1 keeps the start radius for the whole life.
    c.endRadius = -1.f;
    fw::ParticleEmitter ring(c);
    // 50 steps are 0.83 s, so the particle is still in its first life.
    run(ring, r, 50);
    EXPECT_FLOAT_EQ(ring.particles()[0].radius, 100.f);
}

TEST(ParticleEmitter, SizeColourAndSpinMoveFromStartToEnd) {
    auto c = singleParticle(fw::ParticleConfig::Mode::Gravity);
    c.life = 1.f;
    c.startSize = 10.f;
    c.endSize = 30.f;
    c.startSpin = 0.f;
    c.endSpin = 180.f;
    c.startColor = {1.f, 0.f, 0.f, 1.f};
    c.endColor = {0.f, 1.f, 0.f, 0.f};
    fw::ParticleEmitter e(c);
    fw::Random r(4);
    run(e, r, 30);
    const fw::Particle& p = e.particles()[0];
    // Halfway through the life each value is the mean of start and end, such as (10 + 30) / 2 =
    // 20.
    EXPECT_NEAR(p.size, 20.f, 1e-3f);
    EXPECT_NEAR(p.rotation, 90.f, 1e-3f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);

    // As with the end radius, -1 means the start value is kept.
    c.endSize = -1.f;
    fw::ParticleEmitter same(c);
    run(same, r, 30);
    EXPECT_FLOAT_EQ(same.particles()[0].size, 10.f);
}

TEST(ParticleEmitter, GalaxyPresetSpiralsInwards) {
    const fw::ParticleConfig g = fw::galaxyPreset();
    EXPECT_EQ(g.mode, fw::ParticleConfig::Mode::Radius);
    EXPECT_EQ(g.blend, fw::kBlendAdditive);
    EXPECT_EQ(g.textureFileName, "fire.png");
    EXPECT_GT(g.startColor.b, g.startColor.r);

    fw::ParticleEmitter e(g);
    fw::Random r(7);
    run(e, r, 60);
    ASSERT_FALSE(e.particles().empty());
    for (const fw::Particle& p : e.particles()) {
        // Negative means the radius shrinks over the particle's life.
        EXPECT_LT(p.deltaRadius, 0.f) << "every particle winds towards the centre";
        EXPECT_GT(p.degreesPerSecond, 0.f);
    }
    // The game's water spray: more particles, a very short life; the rate stays sane.
    fw::ParticleEmitter spray(g);
    // Changes the emitter's own config after it was built, so later updates must work from the
    // current values.
    spray.config().maxParticles = 2000;
    spray.config().life = 0.01f;
    spray.config().textureFileName = "waterdrop11_ipad.png";
    run(spray, r, 60);
    // A life of 10 ms is shorter than one step of 16.7 ms, so few particles may be left after an
    // update despite the pool of 2000.
    EXPECT_LE(spray.particles().size(), 60u);
}

TEST(ParticleEmitter, BadTimeStepIsIgnored) {
    fw::setLogQuiet(true);
    fw::ParticleEmitter e(fw::ParticleConfig{});
    fw::Random r(1);
    // Ten good steps first, so that there is a particle whose state a bad step could spoil.
    run(e, r, 10);
    const auto before = e.particles().size();
    e.update(NAN, r);
    e.update(-1.f, r);
    e.update(INFINITY, r);
    EXPECT_EQ(e.particles().size(), before);
    // A NaN that had entered the state would stay there, and the count alone would not show it.
    EXPECT_TRUE(std::isfinite(e.particles()[0].pos.y));
}

}  // namespace
