#pragma once
// Where the exhaust plume runs and how wide it is, world units.
#include <glm/vec3.hpp>

struct PlumeSegment {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    float startWidth = 0.0f;
    float endWidth = 0.0f;
};
