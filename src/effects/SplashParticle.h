#pragma once
// One water particle: a droplet that falls under gravity, or mist that hangs over the water.
#include <cstdint>

#include <glm/vec3.hpp>

struct SplashParticle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // world units/s
    float age = 0.0f;          // s since emission
    float lifetime = 0.0f;     // s; removed when age reaches it
    float size = 0.0f;         // for the renderer
    float opacity = 0.0f;
    float phase = 0.0f;        // 0..100, per-particle variation for the renderer
    uint8_t droplet = 0;       // 1 droplet, 0 mist
};
