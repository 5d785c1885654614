#pragma once
// The two device handles the shared Vulkan helpers (vk_helpers.h) work with; owned by the caller.
#include <vulkan/vulkan.h>

struct GpuDevice {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;  // for memory types and limits
    VkDevice device = VK_NULL_HANDLE;
};
