#pragma once
// The loading screen's state (app_lifetime.cpp): its picture, one descriptor set per frame slot and
// its pipeline. Held by the application object as `intro`.
#include <vulkan/vulkan.h>

#include <array>

#include "render/FrameSlots.h"

struct LoadingScreenState {
    VkDescriptorSetLayout descriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    std::array<VkDescriptorSet, MAX_FRAMES_IN_FLIGHT> descriptorSets{};
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkImage image = VK_NULL_HANDLE;  // the picture of kIntroImagePath
    VkDeviceMemory imageMemory = VK_NULL_HANDLE;
    VkImageView imageView = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};
