#pragma once
// The particle quads' state (src/scene/particles_draw.cpp): the blended "dust" pipeline and one
// host-visible vertex buffer per frame slot. Held by the application object as `particles`.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>

#include "render/FrameSlots.h"

struct ParticlesState {
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> vertexBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> vertexMemories{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> vertexMapped{};  // kept mapped for the buffers' life
    uint32_t vertexCount = 0;  // vertices of the current slot's particle quads
};
