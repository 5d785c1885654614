#pragma once
// One corner of a particle quad: 32 bytes, the vertex layout of the particle pipeline.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct ParticleVertex {
    glm::vec3 position{0.0f};  // world position of the corner, world units
    glm::vec2 uv{0.0f};        // corner coordinates, 0 or 1 each
    float alpha = 0.0f;        // opacity of the particle
    float phase = 0.0f;        // the particle's phase, unchanged
    float kind = 0.0f;         // ParticleKind
};
static_assert(sizeof(ParticleVertex) == 32, "the particle pipeline reads 32-byte vertices");

// The `kind` values the particle shader tells apart.
enum ParticleKind : int {
    ParticleDust = 0,
    ParticleSnow = 1,
    ParticleSmoke = 2,
    ParticleMist = 3,
    ParticleDroplet = 4,
};
