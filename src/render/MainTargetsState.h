#pragma once
// The main pass's own targets of the swap chain's size (app_swapchain.cpp): depth, and the
// multisampled colour image that resolves into the swap-chain image. Held by the application object
// as `mainTargets`; remade with the swap chain.
#include <vulkan/vulkan.h>

struct MainTargetsState {
    VkImage depthImage = VK_NULL_HANDLE;
    VkDeviceMemory depthImageMemory = VK_NULL_HANDLE;
    VkImageView depthImageView = VK_NULL_HANDLE;
    VkImage colorImage = VK_NULL_HANDLE;  // null without multisampling
    VkDeviceMemory colorImageMemory = VK_NULL_HANDLE;
    VkImageView colorImageView = VK_NULL_HANDLE;
};
