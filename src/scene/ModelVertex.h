#pragma once
// The 36-byte helicopter vertex, also the vertex-buffer layout of every model pipeline (binding 0,
// stride 36): position at 0, normal at 12, uv at 24, texture slot (R8_UINT) at 32, three zero bytes.
#include <cstddef>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Texture slot of a vertex that is drawn without a texture.
inline constexpr uint8_t kNoTextureSlot = 255;

struct ModelVertex {
    glm::vec3 position{0.0f};           // model units, as in the OBJ
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // the OBJ normal, (0, 1, 0) when the OBJ has none
    glm::vec2 uv{0.0f};                 // (u, 1 - v); palette coordinates for palette-coloured faces
    uint8_t slot = kNoTextureSlot;      // texture slot of the model's set; any slot past the array is untextured
    uint8_t padding[3] = {0, 0, 0};     // always zero
};
static_assert(sizeof(ModelVertex) == 36, "ModelVertex is the 36-byte vertex-buffer layout");
static_assert(offsetof(ModelVertex, normal) == 12 && offsetof(ModelVertex, uv) == 24 &&
                  offsetof(ModelVertex, slot) == 32,
              "ModelVertex field offsets are the pipelines' vertex input offsets");

// Hash of the eight floats (slot not hashed), for the per-part de-duplication map.
struct ModelVertexHash {
    size_t operator()(const ModelVertex& v) const noexcept;
};
// Equality of the eight floats with float == (+0 equals -0, NaN never matches); slot not compared.
struct ModelVertexEqual {
    bool operator()(const ModelVertex& a, const ModelVertex& b) const noexcept;
};
