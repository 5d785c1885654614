#pragma once
// Vertex layout the tree shaders read: 48 bytes of 32-bit floats, in the tree's own frame (base
// point at the origin, y up, world units at scale 1).
#include <cstddef>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct TreeVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit normal
    glm::vec2 uv{0.0f};
    float leaf = 0.0f;     // 0 bark, 1 foliage card
    float ambient = 1.0f;  // brightness factor: low near the trunk foot and inside the crown
    float sway = 0.0f;     // bending weight: 0 at the trunk foot, larger towards tips and outer foliage
    float zero = 0.0f;     // always 0
};

static_assert(sizeof(TreeVertex) == 48, "tree shaders read 48-byte vertices");
static_assert(offsetof(TreeVertex, normal) == 12 && offsetof(TreeVertex, uv) == 24 &&
                  offsetof(TreeVertex, leaf) == 32 && offsetof(TreeVertex, ambient) == 36 &&
                  offsetof(TreeVertex, sway) == 40 && offsetof(TreeVertex, zero) == 44,
              "tree vertex layout");
