#pragma once
// One drawable part of a helicopter: one OBJ shape, its de-duplicated vertices and triangle indices,
// and its device-local buffers (null until uploaded; the owner destroys them).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <vulkan/vulkan.h>

#include "scene/ModelPartKind.h"
#include "scene/ModelSlotRun.h"
#include "scene/ModelVertex.h"

struct ModelPart {
    ModelPartKind kind = ModelPartKind::Body;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, into vertices
    std::vector<ModelSlotRun> slotRuns;  // the triangles by texture slot, in order (set with the buffers)
    std::unordered_map<ModelVertex, uint32_t, ModelVertexHash, ModelVertexEqual> vertexMap;  // while built
    VkBuffer vertexBuffer = VK_NULL_HANDLE;  // vertex buffer + transfer destination usage
    VkDeviceMemory vertexBufferMemory = VK_NULL_HANDLE;
    VkBuffer indexBuffer = VK_NULL_HANDLE;   // index buffer + transfer destination usage, 32-bit indices
    VkDeviceMemory indexBufferMemory = VK_NULL_HANDLE;
};
