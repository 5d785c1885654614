#pragma once
// The stick-gimbal display's state (src/scene/gimbals.cpp): its pipeline and the three meshes of
// misc/gimbal.obj (base, cradle, stick) with the model's placement. Held by the application object
// as `gimbals`.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>

struct GimbalsState {
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::array<VkBuffer, 3> meshBuffers{};  // base, cradle, stick; null when the model failed to load
    std::array<VkDeviceMemory, 3> meshMemories{};
    std::array<uint32_t, 3> vertexCounts{};
    float centre[3] = {0.0f, 0.0f, 0.0f};  // centre of the model's bounding box, model units
    float pivot[3] = {0.0f, 0.0f, 0.0f};   // (centre x, lowest y, centre z) of that box, model units
    float scale = 1.0f;                    // 1.4 / the box's largest extent
};
