#pragma once
// One frame slot's copy of a finished swap-chain image for the screenshot writer, screen sharing and,
// without a swap chain, the window.
#include <vulkan/vulkan.h>

struct ReadbackSlot {
    VkBuffer buffer = VK_NULL_HANDLE;        // transfer destination, width x height x 4 bytes
    VkDeviceMemory memory = VK_NULL_HANDLE;  // host-visible
    void* mapped = nullptr;                  // kept mapped for the buffer's life
    bool pending = false;                    // a copy was recorded into this slot
    bool forScreenshot = false;
    bool forScreenShare = false;
    bool forWindow = false;                  // shown in the window when the frame is done
};
