#pragma once
// The drift of the wind pattern across grass, trees and water: accumulated over the whole run and
// shared by every view that fills terrain uniforms.
#include <glm/vec2.hpp>

struct WindDrift {
    glm::vec2 offset{0.0f};     // world units, each component in [0, 4096)
    double lastSeconds = 0.0;   // clock of the previous update
    bool started = false;       // false until the first update
};
