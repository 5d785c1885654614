#pragma once
// Textures as four parallel lists; the entries at one index are one texture, whose number is that
// index. The owner destroys the entries.
#include <vector>

#include <vulkan/vulkan.h>

struct TextureSet {
    std::vector<VkImage> images;
    std::vector<VkDeviceMemory> memories;
    std::vector<VkImageView> views;
    std::vector<VkSampler> samplers;
};
