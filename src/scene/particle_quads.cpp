/*
 * Turns the dust, smoke and splash particles of a HeliState into triangle lists, six vertices per
 * drawn particle. A particle's life fraction drives its alpha and size. Its size is in pixels,
 * turned into world units by the camera's per-pixel factor times distance, so quads keep their
 * screen size. Dust, smoke and mist become camera-facing squares, while droplets become streaks
 * along their screen-plane velocity. Output stops before maxVertices would be exceeded.
 */
#include "scene/particle_quads.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "sim/HeliState.h"

namespace {

// Linear ramps clamped to 0..1; callers shift and scale the life fraction so each ramp spans one
// stretch of a particle's life.
float fadeIn(float x) { return std::clamp(x, 0.0f, 1.0f); }
float fadeOut(float x) { return 1.0f - std::clamp(x, 0.0f, 1.0f); }
// Share of its life a particle has lived; past its lifetime (or with none) it counts as fully aged.
float lifeFraction(float age, float lifetime) {
    if (!(lifetime > 0.0f)) return 1.0f;
    return std::clamp(age / lifetime, 0.0f, 1.0f);
}

// Particles whose alpha is at or below this are skipped, except droplets.
constexpr float kFaintestAlpha = 0.003f;

struct Basis {
    glm::vec3 right, up, forward, eye;
    float k;  // world units per pixel at distance 1
};

// Four corners in the shared order (0,0) (1,0) (1,1) (0,1), written as two triangles.
void emit(std::vector<ParticleVertex>& out, const glm::vec3 corners[4], float alpha, float phase, float kind) {
    static const glm::vec2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.push_back(ParticleVertex{corners[i], uv[i], alpha, phase, kind});
}

void emitFacing(std::vector<ParticleVertex>& out, const Basis& b, const glm::vec3& p, float D, float alpha,
                float phase, float kind) {
    const glm::vec3 corners[4] = {p - D * (b.right + b.up), p + D * (b.right - b.up), p + D * (b.right + b.up),
                                  p - D * (b.right - b.up)};
    emit(out, corners, alpha, phase, kind);
}

// True when p lies more than extent behind the plane through the eye facing forward, so not even
// its quad can reach in front.
bool behind(const Basis& b, const glm::vec3& p, float extent) { return glm::dot(p - b.eye, b.forward) < -extent; }

}  // namespace

size_t buildParticleVertices(const HeliState& heli, const ParticleView& camera, std::vector<ParticleVertex>& out,
                             size_t maxVertices) {
    out.clear();
    if (heli.dustParticles.empty() && heli.smokeParticles.empty() && heli.splashParticles.empty()) return 0;

    Basis b;
    const glm::mat4& v = camera.view;
    b.right = glm::vec3(v[0][0], v[1][0], v[2][0]);
    b.up = glm::vec3(v[0][1], v[1][1], v[2][1]);
    b.forward = glm::normalize(glm::cross(b.up, b.right));
    b.eye = camera.eye;
    // Example: a 90 degree field of view on 1080 pixels gives k = 2 / 1080, about 0.00185; the max
    // guards a zero height.
    b.k = 2.0f * std::tan(camera.fovRadians * 0.5f) / std::max(1.0f, camera.heightPixels);

    const size_t particles = heli.dustParticles.size() + heli.smokeParticles.size() + heli.splashParticles.size();
    out.reserve(std::min(maxVertices, particles * 6));
    // Each particle adds exactly six vertices, so stopping once six more would pass maxVertices
    // keeps out within it; with maxVertices below 6 nothing is written.
    const auto full = [&] { return out.size() + 6 > maxVertices; };

    for (const DustParticle& p : heli.dustParticles) {
        if (full()) return out.size();
        const float w = lifeFraction(p.age, p.lifetime);
        // Dust fades in over the first 15% of its life and out over the last 40%; at w = 0.9 and
        // full strength, 0.01125 x 0.25 = 0.0028 falls below kFaintestAlpha.
        const float alpha = 0.01125f * fadeIn(w / 0.15f) * fadeOut((w - 0.6f) / 0.4f) * std::clamp(p.strength, 0.0f, 1.0f);
        if (alpha <= kFaintestAlpha) continue;
        // Half-width D grows from 0.6 to 1.4 times size pixels over the life.
        const float D = (0.8f * w + 0.6f) * p.size * b.k * glm::distance(p.position, b.eye);
        if (behind(b, p.position, D)) continue;
        emitFacing(out, b, p.position, D, alpha, p.phase, p.snow ? float(ParticleSnow) : float(ParticleDust));
    }
    for (const SmokeParticle& p : heli.smokeParticles) {
        if (full()) return out.size();
        const float w = lifeFraction(p.age, p.lifetime);
        const float alpha = 0.4f * fadeIn(w / 0.1f) * fadeOut((w - 0.5f) / 0.5f) * std::clamp(p.strength, 0.0f, 1.0f);
        if (alpha <= kFaintestAlpha) continue;
        const float D = (1.2f * w + 0.6f) * p.size * b.k * glm::distance(p.position, b.eye);
        if (behind(b, p.position, D)) continue;
        emitFacing(out, b, p.position, D, alpha, p.phase, float(ParticleSmoke));
    }
    for (const SplashParticle& p : heli.splashParticles) {
        if (full()) return out.size();
        const float w = lifeFraction(p.age, p.lifetime);
        const float opacity = std::clamp(p.opacity, 0.0f, 1.0f);
        const float dist = glm::distance(p.position, b.eye);
        const float extent = 0.012f * glm::length(p.velocity) + 2.0f * p.size * b.k * dist;
        if (!p.droplet) {
            const float alpha = 0.32f * fadeIn(w / 0.1f) * fadeOut((w - 0.35f) / 0.65f) * opacity;
            if (alpha <= kFaintestAlpha) continue;
            if (behind(b, p.position, extent)) continue;
            const float D = (1.4f * w + 0.6f) * p.size * b.k * dist;
            emitFacing(out, b, p.position, D, alpha, p.phase, float(ParticleMist));
            continue;
        }
        if (behind(b, p.position, extent)) continue;
        // Droplets keep full opacity until 85% of their life and are not tested against
        // kFaintestAlpha.
        const float alpha = 0.85f * opacity * fadeOut((w - 0.85f) / 0.15f);
        // A streak along the velocity as seen on screen, so fast drops read as falling lines.
        const glm::vec3 across = p.velocity - b.forward * glm::dot(p.velocity, b.forward);
        const float length = glm::length(across);
        // Velocity along the view leaves no screen direction, so the streak falls back to the
        // camera's up axis.
        const glm::vec3 a = length > 0.001f ? across / length : b.up;
        const glm::vec3 side = glm::normalize(glm::cross(a, b.forward));
        const float B = p.size * b.k * dist;
        // Half-length is the half-width plus 0.012 per unit of screen-plane speed, e.g. 0.12 world
        // units longer at speed 10.
        const float G = 0.012f * length + B;
        const glm::vec3 corners[4] = {p.position - G * a - B * side, p.position - G * a + B * side,
                                      p.position + G * a + B * side, p.position + G * a - B * side};
        emit(out, corners, alpha, p.phase, float(ParticleDroplet));
    }
    return out.size();
}
