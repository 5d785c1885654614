#pragma once
// Single-scattering atmosphere of the procedural sky. Lengths in metres, scattering coefficients per metre.
#include <glm/vec3.hpp>

struct AtmosphereParams {
    float planetRadius = 6360000.0f;
    float atmosphereRadius = 6420000.0f;
    float rayleighHeight = 7994.0f;   // scale height of the air
    float mieHeight = 1200.0f;        // scale height of the haze (800 on coast airfields)
    float mieG = 0.76f;               // anisotropy of the Mie phase function
    glm::vec3 rayleighBeta{5.8e-6f, 1.35e-5f, 3.31e-5f};
    float mieBeta = 2.1e-5f;          // 4.2e-6 on coast airfields
    glm::vec3 absorptionBeta{0.0f, 0.0f, 0.0f};  // absorbing layer of coast airfields, follows the air
    float sunIntensity = 20.0f;
};
