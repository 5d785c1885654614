#pragma once
// One picture of the user interface, uploaded once and cached under a key until the renderer's cleanup.
#include <imgui.h>
#include <vulkan/vulkan.h>

struct UiImage {
    VkImage image = VK_NULL_HANDLE;          // R8G8B8A8_SRGB, one mip level; null when loading failed
    VkDeviceMemory memory = VK_NULL_HANDLE;  // device-local
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;      // the image's own sampler
    ImTextureID textureId = nullptr;         // null when loading failed; callers test this field
    float aspect = 1.0f;                     // width / height; 1.0 when loading failed
};
