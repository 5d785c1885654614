#pragma once
// Draws the user-interface library's draw data with Vulkan: its own pipeline (imgui shaders), the font
// atlas, per-frame vertex and index buffers, and one descriptor set per texture id. Main thread only;
// the caller keeps a frame slot's buffers out of use until that slot's previous frame has finished.
#include <vector>

#include <imgui.h>
#include <vulkan/vulkan.h>

#include "render/GpuDevice.h"
#include "render/OneShotQueue.h"
#include "ui/UiDrawStep.h"
#include "ui/UiImage.h"
#include "ui/UiRendererSetup.h"

class UiRenderer {
public:
    UiRenderer() = default;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    ~UiRenderer();

    // Creates the descriptor pool, set layout, pipeline layout and pipeline; marks the current ImGui
    // context as drawn by a renderer with vertex offsets. Throws std::runtime_error ("failed to ...").
    void init(const UiRendererSetup& setup);
    // Builds the current context's font atlas (as RGBA), uploads it under the queue mutex and makes it
    // the atlas's texture id. Throws std::runtime_error on failure.
    void uploadFonts();
    // Uploads a picture (RGBA8, width x height x 4, rows top to bottom) into the empty `entry` as an sRGB image
    // with its view, linear clamping sampler and texture id, and sets its aspect. On failure nothing made
    // is kept, `entry` is unchanged and std::runtime_error is thrown ("failed to create model preview
    // sampler!" for the sampler). The UiImageUpload hook of the picture cache.
    void uploadImage(const unsigned char* rgba, int width, int height, UiImage& entry);
    // Destroys a picture of uploadImage (texture id, sampler, view, image, memory; null handles skipped)
    // and empties the entry. The picture must not be in a frame still running.
    void destroyImage(UiImage& entry);
    // A texture id for a sampled image in `layout` (normally shader-read-only). Throws on failure.
    ImTextureID addTexture(VkSampler sampler, VkImageView view, VkImageLayout layout);
    // Frees a texture id of addTexture; null is ignored. The id must not be in a frame still running.
    void removeTexture(ImTextureID texture);
    // Records `data` into `cmd`, inside a begun pass of the set-up's render pass, with frame slot
    // `frame`'s buffers (grown when too small); scissors are clamped to `framebuffer`. False (reported
    // on the error stream, nothing recorded) when a buffer could not grow.
    bool render(const ImDrawData* data, VkCommandBuffer cmd, uint32_t frame, VkExtent2D framebuffer);
    // Destroys everything made here (after the device has gone idle); safe to call twice.
    void destroy();

    ImTextureID fontTexture() const { return fontSet_; }
    VkPipeline pipeline() const { return pipeline_; }
    VkPipelineLayout pipelineLayout() const { return pipelineLayout_; }

private:
    struct FrameBuffers {
        VkBuffer vertex = VK_NULL_HANDLE;
        VkDeviceMemory vertexMemory = VK_NULL_HANDLE;
        VkDeviceSize vertexSize = 0;
        void* vertexMapped = nullptr;
        VkBuffer index = VK_NULL_HANDLE;
        VkDeviceMemory indexMemory = VK_NULL_HANDLE;
        VkDeviceSize indexSize = 0;
        void* indexMapped = nullptr;
    };

    // A device-local 2D image of `format` with its view, filled from RGBA8 pixels through a staging
    // buffer and a one-shot submission (under the queue mutex), left shader-read-only. Throws; handles
    // already made are left in the outputs for the caller to destroy.
    void uploadPixels(const unsigned char* rgba, uint32_t width, uint32_t height, VkFormat format, VkImage& image,
                      VkDeviceMemory& memory, VkImageView& view);
    // The set-up's device handles for the shared helpers (render/vk_helpers.h).
    GpuDevice gpu() const;
    // The set-up's queue for uploads: fenced, the queue mutex held for the submit only.
    OneShotQueue uploadQueue() const;
    bool ensureBuffer(VkBuffer& buffer, VkDeviceMemory& memory, VkDeviceSize& size, void*& mapped, VkDeviceSize needed,
                      VkBufferUsageFlags usage);
    void createPipeline();
    void setRenderState(const ImDrawData& data, VkCommandBuffer cmd, const FrameBuffers& buffers,
                        VkExtent2D framebuffer) const;
    void destroyFonts();

    UiRendererSetup setup_;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout_ = VK_NULL_HANDLE;
    VkPipeline pipeline_ = VK_NULL_HANDLE;
    VkImage fontImage_ = VK_NULL_HANDLE;
    VkDeviceMemory fontMemory_ = VK_NULL_HANDLE;
    VkImageView fontView_ = VK_NULL_HANDLE;
    VkSampler fontSampler_ = VK_NULL_HANDLE;
    ImTextureID fontSet_ = nullptr;
    std::vector<FrameBuffers> frames_;
    std::vector<UiDrawStep> steps_;  // reused every frame
};
