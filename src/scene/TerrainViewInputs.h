#pragma once
// What one terrain uniform block is made from, gathered by the renderer from its records.
#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct TerrainViewInputs {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};                  // world units
    float width = 0.0f;                   // viewport, pixels
    float height = 0.0f;
    bool live = true;                     // false: a cubemap bake face (no helicopter, no motion)
    float timeSeconds = 0.0f;             // live clock, seconds
    glm::mat4 lightViewProjection{1.0f};  // the model shadow map's matrix of this frame
    glm::mat4 terrainShadowMatrix{1.0f};
    glm::vec3 sunDir{0.5f, -1.0f, 0.3f};  // the airfield's sun_dir, not normalised
    float exposure = 1.3f;
    float fog = 1.0f;                     // the airfield's fog factor
    float clouds = 0.45f;
    float terrainWind = 0.35f;            // the airfield's wind (sway) factor
    bool coast = false;
    glm::vec3 sunColour{0.0f};
    glm::vec3 skyColour{0.0f};
    glm::vec3 groundBounceColour{0.0f};
    float grassRadius = 0.0f;             // world units
    glm::vec3 rotorHub{0.0f};             // world units
    bool crashed = false;
    float rotorThrust = 0.0f;             // main rotor thrust
    float massTimesGravity = 0.0f;
    float spoolUp = 0.0f;                 // 0..1
    bool windActive = false;
    float windDirection = 0.0f;           // radians
    float windSpeed = 0.0f;               // metres per second
    int windPreset = 0;
    float modelScale = 0.004f;
    bool waterPresent = false;
    float waterLevel = 0.0f;              // world units
    glm::vec2 waterMapCentre{0.0f};       // (x, z)
    glm::vec2 waterHalfExtent{0.0f};      // half-extents along x and z
    bool oceanEnabled = false;
    std::array<glm::vec4, 4> splashRings{};  // (x, z, age s, strength)
};
