#pragma once
// Sky of procedural airfields by single scattering: radiance, the three light values of the terrain
// shading and the HDR sky cube map (half floats, world/half_float.h).
#include "world/AtmosphereParams.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

struct TerrainParams;

// Light values derived from the sky.
struct SkyLight {
    glm::vec3 sunColour{0.0f};     // sun light colour for shading
    glm::vec3 skyAmbient{0.0f};    // sky irradiance on a horizontal surface divided by pi
    glm::vec3 groundColour{0.0f};  // radiance of the distant ground
};

// The sky cube map: six faces (+X, -X, +Y, -Y, +Z, -Z) of size x size texels, 4 half floats each.
struct SkyCubemap {
    int size = 0;
    std::vector<uint16_t> texels;
};

// The default atmosphere, or the coast variant (thinner, lower haze and an absorbing layer).
AtmosphereParams makeAtmosphere(bool coast);

// Unit vector towards the sun for a sunlight travel direction (normalise(-sunDir)).
glm::vec3 sunLightDirection(glm::vec3 sunDir);

// Sky radiance (RGB, unbounded) seen from 2 m above the ground along unit direction view, sun towards light.
glm::vec3 computeSkyRadiance(const AtmosphereParams& atmosphere, glm::vec3 view, glm::vec3 light);

// Sun colour, sky ambient and ground colour; reads seed, lighterTerrain and beach of params.
SkyLight computeSkyLight(const AtmosphereParams& atmosphere, glm::vec3 light, const TerrainParams& params);

// The HDR sky cube (128 per face, 64 with lighterTerrain) with the ground below the horizon.
SkyCubemap fillSkyCubemap(const AtmosphereParams& atmosphere, glm::vec3 light, const TerrainParams& params,
                          glm::vec3 groundColour);

