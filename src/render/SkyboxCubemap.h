#pragma once
// The sky cube every airfield is drawn in: image, memory, its two views, sampler and its size.
#include <cstdint>

#include <vulkan/vulkan.h>

struct SkyboxCubemap {
    VkImage image = VK_NULL_HANDLE;          // 6 layers, cube compatible, device local
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;       // CUBE view over every level and the 6 layers
    VkImageView facesView = VK_NULL_HANDLE;  // 2D_ARRAY view of the same: a CPU device's sky box reads it
    VkSampler sampler = VK_NULL_HANDLE;
    uint32_t width = 0;                      // texels of level 0 of a face
    uint32_t height = 0;
    uint32_t mipLevels = 0;
};
