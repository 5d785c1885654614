#pragma once
// The frame loop's state (app_frame.cpp): per frame slot the command buffer, its semaphores and
// fence, the scene descriptor set and the shadow passes' set, the slot and swap-chain image being
// recorded, and the flags that steer the loop. Held by the application object as `frameControl`.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

#include "render/FrameSlots.h"

struct FrameControlState {
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;  // the scene sets' and shadow sets' pool
    std::vector<VkDescriptorSet> sceneSets;            // one per frame slot; empty until allocated
    std::vector<VkDescriptorSet> shadowSets;           // the shadow passes' sets, one per frame slot
    std::array<VkCommandBuffer, MAX_FRAMES_IN_FLIGHT> commandBuffers{};
    std::array<VkSemaphore, MAX_FRAMES_IN_FLIGHT> imageAvailable{};
    std::array<VkSemaphore, MAX_FRAMES_IN_FLIGHT> renderFinished{};
    std::array<VkFence, MAX_FRAMES_IN_FLIGHT> inFlight{};  // created signalled
    uint32_t slot = 0;        // frame slot being recorded, 0..MAX_FRAMES_IN_FLIGHT-1
    uint32_t imageIndex = 0;  // swap-chain image of the frame being recorded
    VkCommandBuffer recording = VK_NULL_HANDLE;  // the command buffer being recorded (UI callbacks)
    bool framebufferResized = false;  // rebuild the swap chain after the next present
    bool loopStopped = false;         // the render loop gave up (a failed acquire or a frame that threw)
    bool sceneReady = false;          // the scene is set up: frames draw it, else the loading screen
};
