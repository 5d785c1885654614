// Rotor wash, exhaust smoke and water splash: emission rates, lifetimes, removal, the rings, and
// the caps that keep the lists within the particle vertex buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>

#include "effects/particles.h"
#include "tests/effects/wreck_fixture.h"

namespace {

// 120 steps per simulated second, so wash(0.5f) runs 60 updates.
constexpr float kDt = 1.0f / 120.0f;

// The box helicopter hovering at height y with thrust = ratio x weight, rotor at full speed.
struct ParticleRig : WreckRig {
    // ratio 1 makes thrust equal to weight. Dust is on and snow off, so emitted particles are dust
    // unless a test changes the settings.
    explicit ParticleRig(float y = 0.3f, float ratio = 1.0f) {
        heli.position = glm::vec3(0.0f, y, 0.0f);
        heli.thrustPumped = ratio * params.mass * params.gravity;
        heli.rotorLoad = 1.0f;
        settings.airfieldSettings.dust = true;
        settings.airfieldSettings.snow = false;
    }
    // The step count is rounded to the nearest integer, so seconds need not be a multiple of dt;
    // wash(kDt) runs exactly one step.
    void wash(float seconds, float dt = kDt) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) updateRotorWash(heli, settings, params, dt);
    }
    void smoke(float seconds, float dt = kDt) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) updateExhaustSmoke(heli, settings, params, dt);
    }
    void water(float seconds, float dt = kDt) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) updateWaterSplash(heli, settings, params, dt);
    }
    // The tests treat every splash particle that is not a droplet as mist.
    int droplets() const {
        int n = 0;
        for (const SplashParticle& p : heli.splashParticles) n += p.droplet ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(RotorWash, EmissionFollowsHeightAndThrust) {
    struct Case {
        float y, ratio;
        size_t after;  // particles after 0.5 s (none has reached its lifetime yet)
    } cases[] = {{0.3f, 1.0f, 1100}, {0.0f, 1.0f, 1100}, {2.15f, 1.0f, 550}, {4.0f, 1.0f, 0},
                 {10.0f, 2.0f, 0},   {0.3f, 0.5f, 550},  {0.3f, 2.0f, 2000}, {0.3f, -1.0f, 1100}};
    // The table expects about 1100 particles after 0.5 s at full effect. Height 2.15 halves that
    // and height 4 stops it. Thrust ratio 0.5 halves it, ratio 2 gives 2000, and a negative ratio
    // counts the same as 1.
    for (const Case& c : cases) {
        ParticleRig rig(c.y, c.ratio);
        rig.wash(0.5f);
        EXPECT_NEAR(double(rig.heli.dustParticles.size()), double(c.after), 1.0) << c.y << " " << c.ratio;
    }
}

TEST(RotorWash, ParticlesCarryTheirRangesAndExpire) {
    ParticleRig rig;
    rig.wash(0.5f);
    ASSERT_FALSE(rig.heli.dustParticles.empty());
    // Rotor radius: a blade half-extent of 950 times scale 0.004 gives 3.8, matching the
    // last-but-one LargestHalfExtent case.
    const float R = 950.0f * 0.004f;
    for (const DustParticle& p : rig.heli.dustParticles) {
        EXPECT_GE(p.lifetime, 1.2f);
        EXPECT_LE(p.lifetime, 2.4f);
        EXPECT_GE(p.size, 22.0f);
        EXPECT_LE(p.size, 38.0f);
        EXPECT_GE(p.phase, 0.0f);
        EXPECT_LE(p.phase, 1000.0f);
        EXPECT_FLOAT_EQ(p.strength, 1.0f);
        EXPECT_FALSE(p.snow);
        EXPECT_LE(glm::length(glm::vec2(p.position.x, p.position.z)), R + 10.0f);  // thrown about, not flung away
        EXPECT_GE(p.position.y, 0.0f);
    }
    // 2.45 s is just past the longest lifetime of 2.4 s.
    rig.heli.position.y = 10.0f;  // no more emission; everything ends within the longest lifetime
    rig.wash(2.45f);
    EXPECT_TRUE(rig.heli.dustParticles.empty());
}

TEST(RotorWash, NoEmissionOverWaterOrWithoutBlades) {
    {
        ParticleRig rig;
        // The water setup from the splash tests; here it must stop dust from being raised.
        WreckRig::useTerrain(true, 3.0f);
        rig.wash(0.5f);
        EXPECT_TRUE(rig.heli.dustParticles.empty());
    }
    {
        ParticleRig rig;
        // With the blade box emptied, no dust may be raised; largestHalfExtent of an inverted box
        // is 0.
        rig.heli.partBoxes[PartBoxBlades] = kEmptyPartBounds;
        rig.wash(0.5f);
        EXPECT_TRUE(rig.heli.dustParticles.empty());
    }
}

TEST(RotorWash, DustSnowOrBoth) {
    struct Case {
        bool dust, snow;
        int minSnow, maxSnow;  // of 1100
    } cases[] = {{true, false, 0, 0}, {false, true, 1100, 1100}, {true, true, 450, 650}};
    for (const Case& c : cases) {
        ParticleRig rig;
        rig.settings.airfieldSettings.dust = c.dust;
        rig.settings.airfieldSettings.snow = c.snow;
        rig.wash(0.5f);
        int snow = 0;
        for (const DustParticle& p : rig.heli.dustParticles) snow += p.snow ? 1 : 0;
        EXPECT_GE(snow, c.minSnow);
        EXPECT_LE(snow, c.maxSnow);
    }
    // Turning dust off must clear the list and the emission in a single step rather than letting
    // particles fade out.
    ParticleRig rig;
    rig.wash(0.2f);
    rig.settings.airfieldSettings.dust = false;
    rig.wash(kDt);
    EXPECT_TRUE(rig.heli.dustParticles.empty());
    EXPECT_EQ(rig.heli.dustEmission, 0.0f);
}

TEST(RotorWash, DustRollsOutwardOnceItTouchesTheGround) {
    struct Case {
        glm::vec3 offset;
        bool outwardX;
    } cases[] = {{{2.0f, 0.05f, 0.0f}, true}, {{0.0f, 0.05f, 0.0f}, false}};
    for (const Case& c : cases) {
        // Height 10 and ratio 0 stop new emission, so the list holds only the hand-placed
        // particle.
        ParticleRig rig(10.0f, 0.0f);
        DustParticle p;
        // Placed 0.05 above the ground below the helicopter and falling at 5 m/s, it covers 0.1 m
        // in one 0.02 s step and crosses the ground.
        p.position = rig.heli.position * glm::vec3(1, 0, 1) + c.offset;
        p.velocity = glm::vec3(0.0f, -5.0f, 0.0f);
        p.lifetime = 10.0f;
        p.strength = 1.0f;
        rig.heli.dustParticles.push_back(p);
        rig.wash(0.02f, 0.02f);
        const DustParticle& q = rig.heli.dustParticles.at(0);
        EXPECT_TRUE(q.bounced);
        EXPECT_EQ(q.position.y, 0.0f);
        EXPECT_EQ(q.velocity.y, 0.0f);
        const float speed = glm::length(glm::vec2(q.velocity.x, q.velocity.z));
        EXPECT_GE(speed, 0.6f * 4.5f - 1e-3f);  // (0.6 .. 1) x (1 - s + 4.5 s)
        EXPECT_LE(speed, 4.5f + 1e-3f);
        // With zero offset there is no outward direction, so only the speed is checked.
        if (c.outwardX) {
            EXPECT_GT(q.velocity.x, 0.0f);
            EXPECT_NEAR(q.velocity.z, 0.0f, 1e-5f);
        }
        // Once bounced it slides on the ground.
        rig.heli.dustParticles[0].velocity.y = -3.0f;
        // A second step checks that a bounced particle's downward velocity is zeroed again.
        rig.wash(0.02f, 0.02f);
        EXPECT_EQ(rig.heli.dustParticles.at(0).velocity.y, 0.0f);
    }
}

TEST(ExhaustSmoke, RateFollowsSpoolUpAndStopsAtItsCap) {
    struct Case {
        float spool;
        double perSecond;
    } cases[] = {{0.0f, 22.0}, {1.0f, 220.0}, {0.5f, 110.0}};
    for (const Case& c : cases) {
        ParticleRig rig;
        rig.settings.smoke_enabled = true;
        rig.heli.rotorLoad = c.spool;
        rig.smoke(1.0f);
        EXPECT_NEAR(double(rig.heli.smokeParticles.size()), c.perSecond, 1.0) << c.spool;
        for (const SmokeParticle& p : rig.heli.smokeParticles) {
            EXPECT_GE(p.lifetime, 1.5f);
            EXPECT_LE(p.lifetime, 3.0f);
            EXPECT_GE(p.size, 10.0f);
            EXPECT_LE(p.size, 22.0f);
            EXPECT_FLOAT_EQ(p.strength, c.spool > 0.0f ? c.spool : 0.1f);
        }
    }
    ParticleRig rig;
    rig.settings.smoke_enabled = true;
    size_t most = 0;
    // 360 steps make 3 s, the longest smoke lifetime, so the list must reach its cap exactly and
    // never pass it.
    for (int i = 0; i < 360; ++i) {
        rig.smoke(kDt);
        most = std::max(most, rig.heli.smokeParticles.size());
        ASSERT_LE(rig.heli.smokeParticles.size(), kMaxSmokeParticles);
    }
    EXPECT_EQ(most, kMaxSmokeParticles);
    rig.settings.smoke_enabled = false;
    rig.smoke(kDt);
    EXPECT_TRUE(rig.heli.smokeParticles.empty());
    EXPECT_EQ(rig.heli.smokeEmission, 0.0f);
}

TEST(ExhaustSmoke, LeavesTheOutletAlongItsDirection) {
    ParticleRig rig;
    rig.settings.smoke_enabled = true;
    rig.settings.smoke_pos = {10.0f, 20.0f, -30.0f};
    rig.settings.smoke_dir = {0.0f, 0.0f, -1.0f};
    rig.heli.pose = glm::mat4(1.0f);
    // The pose translates by (5, 6, 7) without rotation, so the outlet (10, 20, -30) lands at x
    // 15, z -23, where the newest particle should still be.
    rig.heli.pose[3] = glm::vec4(5.0f, 6.0f, 7.0f, 1.0f);
    rig.smoke(0.1f);
    ASSERT_FALSE(rig.heli.smokeParticles.empty());
    glm::vec3 mean(0.0f);
    for (const SmokeParticle& p : rig.heli.smokeParticles) mean += glm::normalize(p.velocity);
    mean = glm::normalize(mean);
    EXPECT_LT(mean.z, -0.8f);
    EXPECT_NEAR(rig.heli.smokeParticles.back().position.x, 15.0f, 0.5f);
    EXPECT_NEAR(rig.heli.smokeParticles.back().position.z, -23.0f, 0.5f);
}

TEST(WaterSplash, ImpactStrengthSetsDropletsAndMist) {
    struct Case {
        float speed;
        int droplets, mist;
        float strength;
    } cases[] = {{25.0f, 480, 80, 1.0f}, {5.0f, 168, 28, 0.35f}, {50.0f, 768, 128, 1.6f}, {12.5f, 240, 40, 0.5f}};
    for (const Case& c : cases) {
        ParticleRig rig(3.0f);
        WreckRig::useTerrain(true, 3.0f);
        rig.heli.crashed = true;  // no rotor spray
        rig.heli.splashEvent = true;
        rig.heli.waterImpactSpeed = c.speed;
        // A single 1e-4 s step consumes the event while the particles and the ring barely age.
        rig.water(1e-4f, 1e-4f);
        EXPECT_FALSE(rig.heli.splashEvent);
        EXPECT_EQ(rig.droplets(), c.droplets) << c.speed;
        EXPECT_EQ(int(rig.heli.splashParticles.size()) - rig.droplets(), c.mist) << c.speed;
        EXPECT_FLOAT_EQ(rig.heli.splashRings[0].strength, c.strength);
        EXPECT_LT(rig.heli.splashRings[0].age, 0.001f);
        // Droplets fall back into the water, mist hangs until its lifetime ends.
        rig.water(4.1f, 1.0f / 60.0f);
        EXPECT_TRUE(rig.heli.splashParticles.empty());
    }
}

TEST(WaterSplash, NearlyFullListTakesOnlyDroplets) {
    ParticleRig rig(3.0f);
    WreckRig::useTerrain(true, 3.0f);
    rig.heli.crashed = true;
    SplashParticle mist;
    mist.position = glm::vec3(0.0f, 4.0f, 0.0f);
    mist.lifetime = 100.0f;
    // 1700 long-lived mist particles. Together the two expectations require a cap of 1700 + 100,
    // so the 100 free slots all go to droplets.
    rig.heli.splashParticles.assign(1700, mist);
    rig.heli.splashEvent = true;
    rig.heli.waterImpactSpeed = 25.0f;
    rig.water(1e-4f, 1e-4f);
    EXPECT_EQ(rig.heli.splashParticles.size(), kMaxSplashParticles);
    EXPECT_EQ(rig.droplets(), 100);
}

TEST(WaterSplash, RingsRestartOldestFirst) {
    ParticleRig rig(3.0f);
    WreckRig::useTerrain(true, 3.0f);
    rig.heli.crashed = true;
    // Five impacts at x = 0..4, each one step after the last.
    for (int k = 0; k < 5; ++k) {
        rig.heli.position.x = float(k);
        rig.heli.splashEvent = true;
        rig.heli.waterImpactSpeed = 25.0f;
        rig.water(0.01f, 0.01f);
    }
    // Impacts 0..3 took rings 0..3; the fifth restarted ring 0, the oldest.
    EXPECT_FLOAT_EQ(rig.heli.splashRings[0].x, 4.0f);
    for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(rig.heli.splashRings[size_t(k)].x, float(k));
    // Ring 0 was restarted last, so it is the youngest.
    EXPECT_LT(rig.heli.splashRings[0].age, rig.heli.splashRings[1].age);

    // Without water everything stops and the rings park.
    resetTreeWorld();
    rig.heli.splashEvent = true;
    rig.water(kDt);
    EXPECT_TRUE(rig.heli.splashParticles.empty());
    EXPECT_FALSE(rig.heli.splashEvent);
    // 1e9 marks a parked ring.
    for (const SplashRing& ring : rig.heli.splashRings) EXPECT_EQ(ring.age, 1e9f);
}

TEST(WaterSplash, RotorSprayOverWaterUnlessCrashed) {
    struct Case {
        bool crashed;
        float y;
        bool spray;
    } cases[] = {{false, 3.5f, true}, {true, 3.5f, false}, {false, 3.0f + 1.5f + 9.0f + 0.5f, false}};
    for (const Case& c : cases) {
        ParticleRig rig(c.y);
        WreckRig::useTerrain(true, 3.0f);
        rig.heli.crashed = c.crashed;
        rig.water(1.0f);
        EXPECT_EQ(!rig.heli.splashParticles.empty(), c.spray) << c.y;
        if (c.spray) {
            EXPECT_NEAR(double(rig.heli.splashParticles.size()), 90.0 * 0.8, 25.0);
        }
    }
}

TEST(ParticleCaps, ListsNeverOutgrowTheVertexBuffer) {
    // At ground level with thrust twice the weight, dust emission runs as high as the table above
    // allows.
    ParticleRig rig(0.0f, 2.0f);
    WreckRig::useTerrain(true, -0.5f);  // water somewhere, not under the helicopter at the origin
    rig.settings.smoke_enabled = true;
    // Overfull lists (whoever filled them) come back within their caps.
    rig.heli.dustParticles.resize(2500, DustParticle{.lifetime = 100.0f});
    rig.heli.smokeParticles.resize(500, SmokeParticle{.lifetime = 100.0f});
    rig.heli.splashParticles.resize(2000, SplashParticle{.lifetime = 100.0f});
    // 200 steps of 0.05 s make 10 s, with a fresh 60 m/s impact in every step.
    for (int i = 0; i < 200; ++i) {
        rig.heli.splashEvent = true;
        rig.heli.waterImpactSpeed = 60.0f;
        updateRotorWash(rig.heli, rig.settings, rig.params, 0.05f);
        updateExhaustSmoke(rig.heli, rig.settings, rig.params, 0.05f);
        updateWaterSplash(rig.heli, rig.settings, rig.params, 0.05f);
        ASSERT_LE(rig.heli.dustParticles.size(), kMaxDustParticles);
        ASSERT_LE(rig.heli.smokeParticles.size(), kMaxSmokeParticles);
        ASSERT_LE(rig.heli.splashParticles.size(), kMaxSplashParticles);
        // All three lists share one vertex buffer, so their combined size must fit it after every
        // step.
        const size_t vertices = (rig.heli.dustParticles.size() + rig.heli.smokeParticles.size() +
                                 rig.heli.splashParticles.size()) * kVerticesPerParticle;
        ASSERT_LE(vertices, kParticleBufferVertices);
    }
}

TEST(ParticleGeometry, LargestHalfExtent) {
    struct Case {
        // The box holds min x, y, z and then max x, y, z. The result is the larger absolute bound
        // on the longest axis, times scale, with ties going to the earlier axis. In the second
        // case x is longest (5 against 3 and 4), so max(1, 4) x 2 = 8.
        std::array<float, 6> box;
        float scale, expect;
    } cases[] = {
        {{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f}, 1.0f, 0.0f},
        {{-1.0f, -2.0f, -3.0f, 4.0f, 1.0f, 1.0f}, 2.0f, 8.0f},      // x longest: max(1, 4)
        {{0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 1.0f}, 1.0f, 2.0f},         // y not strictly longer: x
        {{0.0f, -5.0f, 0.0f, 2.0f, 1.0f, 1.0f}, 1.0f, 5.0f},        // y
        {{-950.0f, 295.0f, -35.0f, 950.0f, 305.0f, 35.0f}, 0.004f, 3.8f},
        {{0.0f, 0.0f, -7.0f, 2.0f, 2.0f, 1.0f}, 1.0f, 7.0f},        // z
    };
    for (const Case& c : cases) EXPECT_NEAR(largestHalfExtent(c.box, c.scale), c.expect, 1e-5f);
}
