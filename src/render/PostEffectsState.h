#pragma once
// The post effects' state (post_effects.cpp): the window-backdrop blur, the heat shimmer, the exhaust
// plume's mask and the sun's glare. Held by the application object as `post`.
#include <imgui.h>
#include <vulkan/vulkan.h>

#include <chrono>
#include <cstdint>
#include <vector>

struct PostEffectsState {
    VkSampler blurSampler = VK_NULL_HANDLE;
    VkRenderPass blurRenderPass = VK_NULL_HANDLE;
    VkDescriptorSetLayout blurDescriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool blurDescriptorPool = VK_NULL_HANDLE;
    VkPipelineLayout blurPipelineLayout = VK_NULL_HANDLE;
    VkPipeline blurPipeline = VK_NULL_HANDLE;
    VkPipelineLayout shimmerPipelineLayout = VK_NULL_HANDLE;
    VkPipeline shimmerPipeline = VK_NULL_HANDLE;
    VkPipelineLayout plumeMaskPipelineLayout = VK_NULL_HANDLE;
    VkPipeline plumeMaskPipeline = VK_NULL_HANDLE;
    VkPipelineLayout backdropPipelineLayout = VK_NULL_HANDLE;
    VkPipeline backdropPipeline = VK_NULL_HANDLE;
    uint32_t blurPoolSets = 0;  // sets blurDescriptorPool was made for: two per swap-chain image
    // Targets of the current swap chain, one entry per swap-chain image (createPostEffectTargets;
    // destroyed by destroyPostEffectTargets from cleanupSwapChain).
    VkExtent2D blurExtent{1, 1};  // a quarter of the swap chain per side, at least 1
    std::vector<VkImage> blurImages;
    std::vector<VkDeviceMemory> blurImageMemories;
    std::vector<VkImageView> blurImageViews;
    std::vector<VkFramebuffer> blurFramebuffers;
    std::vector<VkDescriptorSet> blurSourceSets;      // the finished swap-chain image, for blur and shimmer
    std::vector<VkDescriptorSet> windowBackdropSets;  // the blur image, for the window backdrops
    std::vector<VkImage> shimmerImages;               // 512 x 512
    std::vector<VkDeviceMemory> shimmerImageMemories;
    std::vector<VkImageView> shimmerImageViews;
    std::vector<VkFramebuffer> shimmerFramebuffers;
    // UI texture ids of the blur and shimmer views (blurSampler, shader-read-only), one per swap-chain
    // image in image order; empty while no UI renderer exists. The frame composition draws
    // shimmerUiTextures[imageIndex] over shimmerRect when shimmerVisible.
    std::vector<ImTextureID> blurUiTextures;
    std::vector<ImTextureID> shimmerUiTextures;
    bool shimmerVisible = false;                    // this frame's shimmer pass ran
    float shimmerRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // its xmin, ymin, xmax, ymax, framebuffer pixels
    float shimmerUvMax[2] = {1.0f, 1.0f};           // the target's corner shimmerRect maps onto
    float sunGlareLevel = 0.0f;                     // the glare's eased dimming level, 0..1
    bool shimmerClockStarted = false;
    std::chrono::steady_clock::time_point shimmerClockStart{};  // first shimmer pass that drew
};
