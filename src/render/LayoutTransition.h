#pragma once
// Access masks and pipeline stages of one image layout barrier.
#include <vulkan/vulkan.h>

struct LayoutTransition {
    VkAccessFlags srcAccess = 0;
    VkAccessFlags dstAccess = 0;
    VkPipelineStageFlags srcStage = 0;
    VkPipelineStageFlags dstStage = 0;
};
