#pragma once
// What makeImage creates: a 2-D image (cube-compatible with the flag and six layers) with a memory
// allocation of its own. Filled with designated initialisers; the defaults give a one-level,
// single-sample, optimally tiled, device-local image.
#include <cstdint>

#include <vulkan/vulkan.h>

struct ImageDesc {
    uint32_t width = 1;   // texels
    uint32_t height = 1;  // texels
    uint32_t levels = 1;
    uint32_t layers = 1;
    VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
    VkImageUsageFlags usage = 0;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    VkImageTiling tiling = VK_IMAGE_TILING_OPTIMAL;
    VkImageCreateFlags flags = 0;
    VkMemoryPropertyFlags memory = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    const char* failure = "failed to create image!";  // the exception's text when vkCreateImage fails
};
