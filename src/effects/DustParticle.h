#pragma once
// One rotor-wash particle (dust or snow). World units and seconds.
#include <cstdint>

#include <glm/vec3.hpp>

struct DustParticle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // world units/s
    float age = 0.0f;          // s since emission
    float lifetime = 0.0f;     // s; removed when age reaches it
    float size = 0.0f;         // 22..38, for the renderer
    float strength = 0.0f;     // emission strength 0..2 at emission
    uint8_t bounced = 0;       // has touched the ground
    float phase = 0.0f;        // 0..1000, per-particle variation for the renderer
    uint8_t snow = 0;          // a snow flake rather than dust
};
