// Particle quads: alpha and size rules per list, camera-facing corners, droplet streaks, skipping
// and the cap at the particle vertex buffer.
#include "scene/particle_quads.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "effects/particles.h"
#include "sim/HeliState.h"

namespace {

// Eye at (0, 0, 10) looking at the origin, 90 degree field over 200 pixels: k = 0.01, so a particle
// at the origin (distance 10) of size s has D = growth x s x 0.1.
ParticleView frontView() {
    ParticleView v;
    v.eye = glm::vec3(0.0f, 0.0f, 10.0f);
    v.view = glm::lookAt(v.eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The field is in radians: k = 2 tan(fov / 2) / height, here 2 × 1 / 200 = 0.01.
    v.fovRadians = 3.14159265f / 2.0f;
    v.heightPixels = 200.0f;
    return v;
}

// Size defaults to 30, so a mid-life dust particle in front of this view gives D = 3; phase 7 is
// the value the corner test expects on every vertex.
DustParticle dust(float age, float lifetime, float strength, float size = 30.0f) {
    DustParticle p;
    p.age = age;
    p.lifetime = lifetime;
    p.strength = strength;
    p.size = size;
    p.phase = 7.0f;
    return p;
}

SmokeParticle smoke(float age, float lifetime, float strength) {
    SmokeParticle p;
    p.age = age;
    p.lifetime = lifetime;
    p.strength = strength;
    p.size = 10.0f;
    return p;
}

SplashParticle splash(float age, float lifetime, float opacity, bool droplet) {
    SplashParticle p;
    p.age = age;
    p.lifetime = lifetime;
    p.opacity = opacity;
    p.size = 2.0f;
    // The droplet flag is stored as an integer: 1 makes a streaked droplet (kind 4), 0 makes mist
    // (kind 3).
    p.droplet = droplet ? 1 : 0;
    return p;
}

// Builds against the front view and checks that the returned count matches what was written, so
// every test that uses it also checks that the two agree; the cap defaults to the whole particle
// buffer.
std::vector<ParticleVertex> build(const HeliState& heli, size_t cap = kParticleBufferVertices) {
    std::vector<ParticleVertex> out;
    const size_t count = buildParticleVertices(heli, frontView(), out, cap);
    EXPECT_EQ(count, out.size());
    return out;
}

TEST(ParticleQuadsTest, EmptyListsGiveNoVertices) {
    HeliState heli;
    // The output starts with twelve entries, and the expectation below shows that the builder
    // replaces its contents instead of appending to them.
    std::vector<ParticleVertex> out(12);
    EXPECT_EQ(buildParticleVertices(heli, frontView(), out, kParticleBufferVertices), 0u);
    EXPECT_TRUE(out.empty());
}

TEST(ParticleQuadsTest, AlphaAndKindFollowEachListsFade) {
    struct Case {
        const char* name;
        HeliState heli;
        float alpha;  // < 0: skipped
        float kind;
    };
    std::vector<Case> cases;
    // Each case starts from an empty HeliState, and fill puts one particle into one list, so each
    // case yields at most one quad.
    auto add = [&](const char* name, float alpha, float kind, auto fill) {
        Case c{name, HeliState{}, alpha, kind};
        fill(c.heli);
        cases.push_back(std::move(c));
    };
    // Dust at strength 1 gives 0.01125 at mid-life. At 0.1 s of a 2 s life it gives a third of
    // that, at 1.6 s half, and a strength of 2 gives the same as 1.
    add("dust full", 0.01125f, 0, [](HeliState& h) { h.dustParticles = {dust(1, 2, 1)}; });
    add("dust fading in", 0.00375f, 0, [](HeliState& h) { h.dustParticles = {dust(0.1f, 2, 1)}; });
    add("dust fading out", 0.005625f, 0, [](HeliState& h) { h.dustParticles = {dust(1.6f, 2, 1)}; });
    add("dust strength above 1 counts as 1", 0.01125f, 0, [](HeliState& h) { h.dustParticles = {dust(1, 2, 2)}; });
    // Negative strength, a strength of 0.2 and an age past the lifetime each leave the particle
    // out entirely, rather than drawing it at alpha 0.
    add("dust negative strength", -1, 0, [](HeliState& h) { h.dustParticles = {dust(1, 2, -0.5f)}; });
    add("dust too faint", -1, 0, [](HeliState& h) { h.dustParticles = {dust(1, 2, 0.2f)}; });
    add("dust past its lifetime", -1, 0, [](HeliState& h) { h.dustParticles = {dust(3, 2, 1)}; });
    add("snow", 0.01125f, 1, [](HeliState& h) {
        h.dustParticles = {dust(1, 2, 1)};
        h.dustParticles[0].snow = 1;
    });
    // Smoke is kind 2. At strength 1 and 0.1 s in it reaches 0.2; at strength 0.5 and 1.5 s it
    // gives 0.1.
    add("smoke", 0.1f, 2, [](HeliState& h) { h.smokeParticles = {smoke(1.5f, 2, 0.5f)}; });
    add("smoke fading in", 0.2f, 2, [](HeliState& h) { h.smokeParticles = {smoke(0.1f, 2, 1)}; });
    add("smoke past its lifetime", -1, 2, [](HeliState& h) { h.smokeParticles = {smoke(5, 2, 1)}; });
    // Mist is kind 3. An opacity of 3 at 0.5 s gives 0.32, double the 0.16 seen at opacity 1 and
    // 0.1 s.
    add("mist", 0.16f, 3, [](HeliState& h) { h.splashParticles = {splash(0.1f, 2, 1, false)}; });
    add("mist opacity above 1", 0.32f, 3, [](HeliState& h) { h.splashParticles = {splash(0.5f, 2, 3, false)}; });
    add("mist past its lifetime", -1, 3, [](HeliState& h) { h.splashParticles = {splash(3, 2, 1, false)}; });
    // Droplets are kind 4 with alpha 0.85 × opacity. In the last 15 % of life (1.85 of 2 s) this
    // halves to 0.425, and past its lifetime a droplet still gets a quad at alpha 0, unlike the
    // other past-lifetime cases here.
    add("droplet", 0.85f * 0.5f, 4, [](HeliState& h) { h.splashParticles = {splash(1, 2, 0.5f, true)}; });
    add("droplet in its last 15 %", 0.425f, 4, [](HeliState& h) { h.splashParticles = {splash(1.85f, 2, 1, true)}; });
    add("droplet past its lifetime is kept", 0.0f, 4, [](HeliState& h) { h.splashParticles = {splash(3, 2, 1, true)}; });

    for (const Case& c : cases) {
        const std::vector<ParticleVertex> v = build(c.heli);
        if (c.alpha < 0) {
            EXPECT_TRUE(v.empty()) << c.name;
            continue;
        }
        // A kept particle is one quad of six vertices (two triangles), all sharing its alpha and
        // kind.
        ASSERT_EQ(v.size(), 6u) << c.name;
        for (const ParticleVertex& x : v) {
            EXPECT_NEAR(x.alpha, c.alpha, 1e-6f) << c.name;
            EXPECT_EQ(x.kind, c.kind) << c.name;
        }
    }
}

TEST(ParticleQuadsTest, QuadCornersAndSizeFaceTheCamera) {
    HeliState heli;
    heli.dustParticles = {dust(1, 2, 1)};  // w = 0.5: D = (0.4 + 0.6) x 30 x 0.01 x 10 = 3
    const std::vector<ParticleVertex> v = build(heli);
    ASSERT_EQ(v.size(), 6u);
    // Half-size 3 along the view's right (x) and up (y). Both triangles start at the lower-left
    // corner and share the diagonal to the upper right, with uv running 0..1 across the quad.
    const glm::vec3 corners[6] = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, -3, 0}, {3, 3, 0}, {-3, 3, 0}};
    const glm::vec2 uvs[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(glm::distance(v[i].position, corners[i]), 0.0f, 1e-4f) << i;
        EXPECT_EQ(v[i].uv, uvs[i]) << i;
        EXPECT_EQ(v[i].phase, 7.0f);
    }

    // A turned camera: the quad lies across the view direction and keeps its on-screen size.
    ParticleView turned;
    turned.eye = glm::vec3(5.0f, 8.0f, -3.0f);
    const glm::vec3 p(1.0f, 2.0f, 4.0f);
    turned.view = glm::lookAt(turned.eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    turned.fovRadians = 0.8f;
    turned.heightPixels = 720.0f;
    heli.dustParticles[0].position = p;
    std::vector<ParticleVertex> out;
    ASSERT_EQ(buildParticleVertices(heli, turned, out, kParticleBufferVertices), 6u);
    // forward is the camera's view direction, not the line from the eye to p, so the check is that
    // the quad lies across the view axis.
    const glm::vec3 forward = glm::normalize(glm::vec3(0.0f) - turned.eye);
    const float k = 2.0f * std::tan(0.4f) / 720.0f;
    // Growth is 1.0 at this particle's mid-life (0.4 + 0.6), so D is size × k × distance from the
    // eye and grows with distance.
    const float D = 1.0f * 30.0f * k * glm::distance(p, turned.eye);
    for (const ParticleVertex& x : out) {
        EXPECT_NEAR(glm::dot(x.position - p, forward), 0.0f, 1e-4f);
        // Each corner sits D along both the right and the up axes, so its distance from the centre
        // is D√2.
        EXPECT_NEAR(glm::distance(x.position, p), D * std::sqrt(2.0f), 1e-4f);
    }
}

TEST(ParticleQuadsTest, DropletsAreStreaksAlongTheirScreenVelocity) {
    HeliState heli;
    heli.splashParticles = {splash(0.5f, 2, 1, true)};
    heli.splashParticles[0].size = 1.0f;
    heli.splashParticles[0].velocity = glm::vec3(0.0f, -10.0f, 3.0f);  // the z part runs along the view
    // B = 1 x 0.01 x 10 = 0.1; G = 0.012 x 10 + B = 0.22; a = (0, -1, 0), side = (1, 0, 0).
    std::vector<ParticleVertex> v = build(heli);
    ASSERT_EQ(v.size(), 6u);
    // Half-width B across the streak (x) and half-length G along it (y). Corners 0 and 1 lie at
    // +y, opposite the downward screen velocity a.
    const glm::vec3 corners[4] = {{-0.1f, 0.22f, 0}, {0.1f, 0.22f, 0}, {0.1f, -0.22f, 0}, {-0.1f, -0.22f, 0}};
    // Two triangles over the four corners, both starting at corner 0.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(glm::distance(v[i].position, corners[order[i]]), 0.0f, 1e-5f) << i;

    // Moving straight along the view: a short streak along the camera's up.
    heli.splashParticles[0].velocity = glm::vec3(0.0f, 0.0f, -5.0f);
    v = build(heli);
    ASSERT_EQ(v.size(), 6u);
    // Corner 0 now sits at −B = −0.1 and corner 2 at +0.1.
    EXPECT_NEAR(v[0].position.y, -0.1f, 1e-5f);
    EXPECT_NEAR(v[2].position.y, 0.1f, 1e-5f);
}

TEST(ParticleQuadsTest, ParticlesBehindTheCameraAreSkipped) {
    HeliState heli;
    // Both dust particles are at mid-life with growth 1. The second one's size of 200 gives D =
    // 200 × 0.01 × 1 = 2 at one unit behind the eye.
    heli.dustParticles = {dust(1, 2, 1), dust(1, 2, 1, 200.0f)};
    heli.dustParticles[0].position = glm::vec3(0.0f, 0.0f, 20.0f);  // 10 behind, D = 3
    heli.dustParticles[1].position = glm::vec3(0.0f, 0.0f, 11.0f);  // 1 behind, D = 2: reaches in front
    heli.smokeParticles = {smoke(1, 2, 1)};
    heli.smokeParticles[0].position = glm::vec3(0.0f, 0.0f, 30.0f);
    heli.splashParticles = {splash(1, 2, 1, true)};
    heli.splashParticles[0].position = glm::vec3(0.0f, 0.0f, 15.0f);
    // Only the second dust particle is drawn. The first dust particle, the smoke 20 behind and the
    // droplet 5 behind are all dropped.
    const std::vector<ParticleVertex> v = build(heli);
    ASSERT_EQ(v.size(), 6u);
    // The kept quad stays in the plane z = 11, across the view axis.
    EXPECT_NEAR(v[0].position.z, 11.0f, 1e-5f);
}

TEST(ParticleQuadsTest, ListsAreWrittenDustSmokeSplashAndCappedAtTheBuffer) {
    HeliState heli;
    // Each list filled to its own cap fills the buffer exactly.
    heli.dustParticles.assign(kMaxDustParticles, dust(1, 2, 1));
    heli.smokeParticles.assign(kMaxSmokeParticles, smoke(1, 2, 1));
    heli.splashParticles.assign(kMaxSplashParticles, splash(1, 2, 1, true));
    std::vector<ParticleVertex> v = build(heli);
    ASSERT_EQ(v.size(), kParticleBufferVertices);
    EXPECT_EQ(v.front().kind, 0.0f);
    // Dust comes first, so the first vertex after the last dust quad is smoke, and splash droplets
    // close the buffer.
    EXPECT_EQ(v[kMaxDustParticles * 6].kind, 2.0f);
    EXPECT_EQ(v.back().kind, 4.0f);

    // Lists beyond their caps never write past the buffer.
    heli.dustParticles.assign(kMaxDustParticles * 10, dust(1, 2, 1));
    v = build(heli);
    EXPECT_EQ(v.size(), kParticleBufferVertices);
    EXPECT_EQ(v.back().kind, 0.0f);

    // Only whole quads fit a smaller limit.
    EXPECT_EQ(build(heli, 17).size(), 12u);
    EXPECT_EQ(build(heli, 5).size(), 0u);
}

}  // namespace
