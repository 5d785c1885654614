#pragma once
// A floating-point RGBA painting surface: linear colour, alpha 0..1.
#include <glm/vec4.hpp>
#include <vector>

struct FloatImage {
    int width = 0;                   // texels per row
    int height = 0;                  // rows
    std::vector<glm::vec4> texels;   // row-major; texel (x, y) at y * width + x, y grows downwards
};
