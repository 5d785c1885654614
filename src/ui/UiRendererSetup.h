#pragma once
// What the user-interface draw-data renderer is built on. The handles stay owned by the caller and
// must outlive the renderer.
#include <cstdint>
#include <mutex>
#include <vector>

#include <vulkan/vulkan.h>

struct UiRendererSetup {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;          // graphics queue for the font upload
    std::mutex* queueMutex = nullptr;        // held around every submit to `queue`; may be null
    VkCommandPool commandPool = VK_NULL_HANDLE;  // of the queue's family, for one-shot uploads
    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t subpass = 0;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    uint32_t frameCount = 3;                 // frames in flight, each with its own vertex/index buffers
    uint32_t maxTextures = 1000;             // descriptor sets: font atlas, pictures, post-effect images
    std::vector<unsigned char> vertexShader;    // SPIR-V of shaders/imgui.vert
    std::vector<unsigned char> fragmentShader;  // SPIR-V of shaders/imgui.frag
};
