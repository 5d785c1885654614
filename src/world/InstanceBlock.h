#pragma once
// A few consecutive instances of one run, near each other, with the box that holds everything they draw:
// a view culls the block as a whole.
#include <cstdint>

#include <glm/vec3.hpp>

struct InstanceBlock {
    uint32_t offset = 0;       // from the run's first instance
    uint32_t count = 0;
    glm::vec3 least{0.0f};     // the box's corners, world units
    glm::vec3 most{0.0f};
};
