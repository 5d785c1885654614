#pragma once
// One exhaust smoke particle. World units and seconds.
#include <glm/vec3.hpp>

struct SmokeParticle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // world units/s
    float age = 0.0f;          // s since emission
    float lifetime = 0.0f;     // s; removed when age reaches it
    float size = 0.0f;         // 10..22, for the renderer
    float strength = 0.0f;     // spool-up factor 0.1..1 at emission
    float phase = 0.0f;        // 0..1000, per-particle variation for the renderer
};
