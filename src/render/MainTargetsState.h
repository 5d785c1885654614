#pragma once
// The main pass's own targets (app_swapchain.cpp): depth, the multisampled colour image that resolves
// into the pass's result, and on a CPU device the smaller scene image that is the result, stretched
// into the swap-chain image before the post effects. Held by the application object as `mainTargets`;
// remade with the swap chain.
#include <vulkan/vulkan.h>

struct MainTargetsState {
    VkImage depthImage = VK_NULL_HANDLE;
    VkDeviceMemory depthImageMemory = VK_NULL_HANDLE;
    VkImageView depthImageView = VK_NULL_HANDLE;
    VkImage colorImage = VK_NULL_HANDLE;  // null without multisampling
    VkDeviceMemory colorImageMemory = VK_NULL_HANDLE;
    VkImageView colorImageView = VK_NULL_HANDLE;
    VkImage sceneImage = VK_NULL_HANDLE;  // null when the pass renders straight into the swap-chain image
    VkDeviceMemory sceneImageMemory = VK_NULL_HANDLE;
    VkImageView sceneImageView = VK_NULL_HANDLE;
    VkExtent2D sceneExtent = {0, 0};      // pixels the main pass renders; the swap chain's unless scaled
    bool windowTakesBlit = false;         // the swap-chain images were made with TRANSFER_DST usage
    // The stretch's images' own format: the swap chain's, or for the window images (which are views of
    // plain bytes) its UNORM twin, so that the stretch filters the stored bytes.
    VkFormat stretchFormat = VK_FORMAT_UNDEFINED;
};
