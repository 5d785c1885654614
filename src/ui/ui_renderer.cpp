/*
 * Draws the UI library's draw data (ImGui) with Vulkan. init builds a descriptor pool, set layout,
 * pipeline layout, pipeline and one empty buffer slot per frame; uploadFonts and uploadImage turn
 * RGBA pixels into sampled images. Each image gets a descriptor set that is handed to ImGui as its
 * texture id, so no lookup table is needed. Each frame, render sizes the slot's host-visible
 * buffers with ensureBuffer, copies every draw list into them, then replays the steps from
 * planDrawSteps, with setRenderState rebinding state where needed. destroy releases everything and
 * resets setup_, and init calls destroy first, so the renderer can be set up again.
 */
#include "ui/ui_renderer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "render/pipeline_builder.h"
#include "render/vk_check.h"
#include "render/vk_helpers.h"
#include "ui/ui_draw_plan.h"

namespace {

// The casts below round-trip only when both types have the same width; a 32-bit build, where
// non-dispatchable Vulkan handles are 64-bit integers, stops compiling here instead.
static_assert(sizeof(ImTextureID) == sizeof(VkDescriptorSet), "texture ids carry descriptor sets");

// The texture id given to ImGui is the descriptor set handle itself, and render turns it straight
// back into a set to bind.
ImTextureID toTextureId(VkDescriptorSet set) { return reinterpret_cast<ImTextureID>(set); }
VkDescriptorSet toDescriptorSet(ImTextureID id) { return reinterpret_cast<VkDescriptorSet>(id); }

// Scale and translation from UI coordinates to clip space (the imgui.vert push block).
struct UiTransform {
    // Must match the vertex shader's push block: scale at byte 0 and translate at byte 8, 16 bytes
    // in all, which is also the push-constant range made in init.
    float scale[2];
    float translate[2];
};

}  // namespace

// destroy returns at once when no device was set, so a renderer that was never set up is destroyed
// without any Vulkan calls.
UiRenderer::~UiRenderer() { destroy(); }

GpuDevice UiRenderer::gpu() const { return GpuDevice{setup_.physicalDevice, setup_.device}; }

OneShotQueue UiRenderer::uploadQueue() const {
    return OneShotQueue{setup_.device, setup_.queue, setup_.queueMutex, setup_.commandPool, OneShotWait::Fence};
}

void UiRenderer::init(const UiRendererSetup& setup) {
    // Releases anything from an earlier init so a second call does not leak the old pool, pipeline
    // or buffers.
    destroy();
    setup_ = setup;
    // A zero count would give a pool with maxSets 0 and no frame slots; both are raised to 1.
    if (setup_.frameCount == 0) setup_.frameCount = 1;
    if (setup_.maxTextures == 0) setup_.maxTextures = 1;
    VkDevice device = setup_.device;

    // Combined image samplers only; sets are freed one by one as pictures and post-effect images go.
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, setup_.maxTextures};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Needed for removeTexture's vkFreeDescriptorSets. maxSets bounds the font, every picture and
    // every other addTexture id together, and allocation past it throws.
    poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    poolInfo.maxSets = setup_.maxTextures;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool_), "vkCreateDescriptorPool",
            "failed to create UI descriptor pool!");

    // Set 0, binding 0, read by the fragment shader as the texture for each draw.
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    layoutInfo.bindingCount = 1;
    layoutInfo.pBindings = &binding;
    vkCheck(vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &setLayout_), "vkCreateDescriptorSetLayout",
            "failed to create UI descriptor set layout!");

    // The vertex-stage push range is the 16 bytes that setRenderState pushes.
    pipelineLayout_ = makePipelineLayout(device, {setLayout_}, sizeof(UiTransform), VK_SHADER_STAGE_VERTEX_BIT,
                                         "failed to create UI pipeline layout!");

    // Needs pipelineLayout_ to exist already.
    createPipeline();
    // Slots start with no buffers; render creates and grows each slot's buffers when it first uses
    // them.
    frames_.assign(setup_.frameCount, FrameBuffers{});

    // The vertex-offset flag lets ImGui emit commands with a vertex offset, which render passes
    // through per step. destroy clears the flag only while the name still matches.
    if (ImGui::GetCurrentContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendRendererName = "halvex_vulkan";
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    }
}

void UiRenderer::createPipeline() {
    // The library's triangles come in both windings (nothing culled); no depth test or write, whether or
    // not the subpass has a depth attachment; straight alpha over the scene.
    pipeline_ = buildPipeline(
        setup_.device,
        {.vertexCode = setup_.vertexShader,
         .fragmentCode = setup_.fragmentShader,
         .bindings = {{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX}},
         .attributes = {{0, 0, VK_FORMAT_R32G32_SFLOAT, uint32_t(offsetof(ImDrawVert, pos))},
                        {1, 0, VK_FORMAT_R32G32_SFLOAT, uint32_t(offsetof(ImDrawVert, uv))},
                        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, uint32_t(offsetof(ImDrawVert, col))}},
         .blend = Blend::Alpha,
         .samples = setup_.samples,
         .renderPass = setup_.renderPass,
         .subpass = setup_.subpass,
         .layout = pipelineLayout_,
         .failure = "failed to create UI pipeline!"});
}

void UiRenderer::uploadPixels(const unsigned char* rgba, uint32_t width, uint32_t height, VkFormat format,
                              VkImage& image, VkDeviceMemory& memory, VkImageView& view) {
    makeImage(gpu(),
              {.width = width, .height = height, .format = format,
               .usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT},
              image, memory);
    view = makeImageView(setup_.device, image, format, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // Tightly packed 4-byte texels, computed in size_t; for example, 512 x 256 gives 524288 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uploadImageLevels(gpu(), uploadQueue(), image, {ImageLevel{rgba, bytes, width, height}});
}

void UiRenderer::uploadFonts() {
    // Throws rather than returning, so the caller learns that no atlas was made.
    if (!ImGui::GetCurrentContext()) throw std::runtime_error("failed to upload UI fonts: no UI context!");
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) throw std::runtime_error("failed to build UI font atlas!");
    // Drops any earlier atlas, its set and the atlas's texture id first, so calling this again
    // replaces the fonts.
    destroyFonts();
    // The atlas holds coverage in alpha and white elsewhere: no colour conversion.
    uploadPixels(pixels, uint32_t(width), uint32_t(height), VK_FORMAT_R8G8B8A8_UNORM, fontImage_, fontMemory_,
                 fontView_);
    // A level-of-detail range of -1000 to 1000 leaves mip level selection unclamped.
    fontSampler_ =
        makeSampler(setup_.device, {.minLod = -1000.0f, .maxLod = 1000.0f}, "failed to create UI font sampler!");
    fontSet_ = addTexture(fontSampler_, fontView_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // Draw commands that use the font then carry fontSet_, which render binds like any other
    // texture id.
    io.Fonts->SetTexID(fontSet_);
}

void UiRenderer::uploadImage(const unsigned char* rgba, int width, int height, UiImage& entry) {
    // Bad input returns quietly: nothing is made, nothing is thrown and `entry` stays as it was.
    if (!rgba || width <= 0 || height <= 0) return;
    // Everything is built into a local first, so `entry` is only written once every step has
    // worked.
    UiImage made;
    try {
        uploadPixels(rgba, uint32_t(width), uint32_t(height), VK_FORMAT_R8G8B8A8_SRGB, made.image, made.memory,
                     made.view);
        made.sampler = makeSampler(setup_.device, {}, "failed to create model preview sampler!");
        made.textureId = addTexture(made.sampler, made.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    } catch (...) {
        // destroyImage skips null handles and removeTexture ignores a null id, so this releases
        // exactly what was made before the throw.
        destroyImage(made);
        throw;
    }
    // Width over height; for example, 640 x 480 gives 1.333.
    made.aspect = float(width) / float(height);
    entry = made;
}

void UiRenderer::destroyImage(UiImage& entry) {
    VkDevice device = setup_.device;
    // With no device, for example after destroy, the handles are only forgotten and the entry is
    // still emptied.
    if (device) {
        // The set refers to the sampler and view, so it goes first.
        removeTexture(entry.textureId);
        if (entry.sampler) vkDestroySampler(device, entry.sampler, nullptr);
        if (entry.view) vkDestroyImageView(device, entry.view, nullptr);
        if (entry.image) vkDestroyImage(device, entry.image, nullptr);
        if (entry.memory) vkFreeMemory(device, entry.memory, nullptr);
    }
    entry = UiImage{};
}

ImTextureID UiRenderer::addTexture(VkSampler sampler, VkImageView view, VkImageLayout layout) {
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = pool_;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &setLayout_;
    VkDescriptorSet set = VK_NULL_HANDLE;
    // Throws through vkCheck when the pool is full, which happens after maxTextures live sets.
    vkCheck(vkAllocateDescriptorSets(setup_.device, &alloc, &set), "vkAllocateDescriptorSets",
            "failed to allocate UI texture descriptor set!");
    VkDescriptorImageInfo image{sampler, view, layout};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(setup_.device, 1, &write, 0, nullptr);
    return toTextureId(set);
}

void UiRenderer::removeTexture(ImTextureID texture) {
    // A null id, or a pool that destroy has already taken down along with all its sets, makes this
    // a no-op.
    if (!texture || !pool_) return;
    VkDescriptorSet set = toDescriptorSet(texture);
    // A failure is only reported, not thrown.
    vkCheckResult(vkFreeDescriptorSets(setup_.device, pool_, 1, &set), "vkFreeDescriptorSets");
}

bool UiRenderer::ensureBuffer(VkBuffer& buffer, VkDeviceMemory& memory, VkDeviceSize& size, void*& mapped,
                              VkDeviceSize needed, VkBufferUsageFlags usage) {
    const VkDeviceSize wanted = grownBufferSize(size, needed);
    // Keeps the buffer when it exists, is mapped and the growth rule gives the same size as now.
    if (buffer && mapped && wanted == size) return true;
    // The slot's previous frame has finished (the caller's contract), so the old buffer can go now;
    // freeing the memory unmaps it.
    freeBuffer(setup_.device, buffer, memory);
    // Cleared before the new buffer is made, so after any failure the slot is empty and the next
    // frame starts again from nothing.
    mapped = nullptr;
    size = 0;
    try {
        // Host-coherent memory always exists (the Vulkan rules require such a type), so no flushes.
        makeBuffer(gpu(), wanted, usage, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                   buffer, memory);
    } catch (const std::exception& e) {
        // Reported and turned into false; render then skips this frame's UI.
        std::fprintf(stderr, "UI draw buffer of %llu bytes: %s\n", static_cast<unsigned long long>(wanted), e.what());
        return false;
    }
    // The whole range is mapped once and stays mapped until the memory is freed.
    if (!vkCheckResult(vkMapMemory(setup_.device, memory, 0, wanted, 0, &mapped), "vkMapMemory")) {
        mapped = nullptr;
        return false;
    }
    // The size is recorded only once mapping has worked, so a failed map leaves size 0 and forces
    // a retry.
    size = wanted;
    return true;
}

void UiRenderer::setRenderState(const ImDrawData& data, VkCommandBuffer cmd, const FrameBuffers& buffers,
                                VkExtent2D framebuffer) const {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(cmd, 0, 1, &buffers.vertex, &offset);
    // Picked from ImDrawIdx's width at compile time: 2 bytes gives UINT16, otherwise UINT32.
    vkCmdBindIndexBuffer(cmd, buffers.index, 0, sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    // The display's whole framebuffer, even where it reaches past the image drawn into (scissors clamp).
    float width = data.DisplaySize.x * data.FramebufferScale.x;
    float height = data.DisplaySize.y * data.FramebufferScale.y;
    // The negated tests also catch NaN as well as zero or negative sizes, which then fall back to
    // the framebuffer.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = float(framebuffer.width);
        height = float(framebuffer.height);
    }
    VkViewport viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    UiTransform transform{};
    // Maps DisplayPos..DisplayPos+DisplaySize onto -1..1. For example, DisplayPos (100, 0) and
    // size (1280, 720) give scale x 0.0015625 and translate x -1.15625, so x=100 lands at -1 and
    // x=1380 at +1.
    transform.scale[0] = 2.0f / data.DisplaySize.x;
    transform.scale[1] = 2.0f / data.DisplaySize.y;
    transform.translate[0] = -1.0f - data.DisplayPos.x * transform.scale[0];
    transform.translate[1] = -1.0f - data.DisplayPos.y * transform.scale[1];
    vkCmdPushConstants(cmd, pipelineLayout_, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(transform), &transform);
}

bool UiRenderer::render(const ImDrawData* data, VkCommandBuffer cmd, uint32_t frame, VkExtent2D framebuffer) {
    // Nothing to draw is not a failure, so true is returned and nothing is recorded.
    if (!data || !pipeline_ || frames_.empty() || !(data->DisplaySize.x > 0.0f) || !(data->DisplaySize.y > 0.0f))
        return true;
    const VkExtent2D extent = framebuffer;
    // Fills the reused steps_ from the command lists; an empty plan leaves the buffers untouched.
    planDrawSteps(*data, extent, steps_);
    if (steps_.empty()) return true;

    // Wraps the frame counter onto the slots; for example, frame 5 with 2 slots uses slot 1.
    FrameBuffers& buffers = frames_[frame % frames_.size()];
    size_t vertexCount = 0;
    size_t indexCount = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        // Null lists are skipped here and in the copy loop, so the totals match what is copied.
        if (!data->CmdLists[n]) continue;
        vertexCount += size_t(data->CmdLists[n]->VtxBuffer.Size);
        indexCount += size_t(data->CmdLists[n]->IdxBuffer.Size);
    }
    // A buffer that cannot grow (out of memory) skips this frame's UI; the next frame tries again.
    if (!ensureBuffer(buffers.vertex, buffers.vertexMemory, buffers.vertexSize, buffers.vertexMapped,
                      vertexCount * sizeof(ImDrawVert), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT) ||
        !ensureBuffer(buffers.index, buffers.indexMemory, buffers.indexSize, buffers.indexMapped,
                      indexCount * sizeof(ImDrawIdx), VK_BUFFER_USAGE_INDEX_BUFFER_BIT))
        return false;
    // Lists are packed back to back, each starting where the previous one ended in both buffers.
    auto* vertexOut = static_cast<ImDrawVert*>(buffers.vertexMapped);
    auto* indexOut = static_cast<ImDrawIdx*>(buffers.indexMapped);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        if (!list) continue;
        if (list->VtxBuffer.Size > 0)
            std::memcpy(vertexOut, list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        if (list->IdxBuffer.Size > 0)
            std::memcpy(indexOut, list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        vertexOut += list->VtxBuffer.Size;
        indexOut += list->IdxBuffer.Size;
    }

    // Sets the starting state; ResetRenderState steps reapply it after a user callback.
    setRenderState(*data, cmd, buffers, extent);
    for (const UiDrawStep& step : steps_) {
        switch (step.kind) {
        case UiDrawStepKind::ResetRenderState:
            setRenderState(*data, cmd, buffers, extent);
            break;
        case UiDrawStepKind::UserCallback:
            step.command->UserCallback(step.list, step.command);
            break;
        case UiDrawStepKind::Draw: {
            // The descriptor set is bound only on steps that ask for it; otherwise the last bound
            // texture stays.
            if (step.bindTexture) {
                VkDescriptorSet set = toDescriptorSet(step.texture);
                vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_, 0, 1, &set, 0, nullptr);
            }
            vkCmdSetScissor(cmd, 0, 1, &step.scissor);
            vkCmdDrawIndexed(cmd, step.indexCount, 1, step.firstIndex, step.vertexOffset, 0);
            break;
        }
        }
    }
    // Later passes of the same command buffer may expect the full scissor.
    VkRect2D full{{0, 0}, extent};
    vkCmdSetScissor(cmd, 0, 1, &full);
    return true;
}

void UiRenderer::destroyFonts() {
    VkDevice device = setup_.device;
    if (fontSet_) {
        removeTexture(fontSet_);
        fontSet_ = nullptr;
        // Clears the atlas's id so ImGui no longer holds a set that has just been freed.
        if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
    }
    if (fontSampler_) vkDestroySampler(device, fontSampler_, nullptr);
    if (fontView_) vkDestroyImageView(device, fontView_, nullptr);
    if (fontImage_) vkDestroyImage(device, fontImage_, nullptr);
    if (fontMemory_) vkFreeMemory(device, fontMemory_, nullptr);
    fontSampler_ = VK_NULL_HANDLE;
    fontView_ = VK_NULL_HANDLE;
    fontImage_ = VK_NULL_HANDLE;
    fontMemory_ = VK_NULL_HANDLE;
}

void UiRenderer::destroy() {
    VkDevice device = setup_.device;
    // No device means init never ran or destroy already did, which is what makes a second call
    // harmless.
    if (!device) return;
    destroyFonts();
    for (FrameBuffers& f : frames_) {
        // Other handles of every slot are cleared with the slots themselves.
        freeBuffer(device, f.vertex, f.vertexMemory);  // unmaps too
        freeBuffer(device, f.index, f.indexMemory);
    }
    frames_.clear();
    if (pipeline_) vkDestroyPipeline(device, pipeline_, nullptr);
    if (pipelineLayout_) vkDestroyPipelineLayout(device, pipelineLayout_, nullptr);
    if (setLayout_) vkDestroyDescriptorSetLayout(device, setLayout_, nullptr);
    if (pool_) vkDestroyDescriptorPool(device, pool_, nullptr);  // frees every texture id with it
    pipeline_ = VK_NULL_HANDLE;
    pipelineLayout_ = VK_NULL_HANDLE;
    setLayout_ = VK_NULL_HANDLE;
    pool_ = VK_NULL_HANDLE;
    if (ImGui::GetCurrentContext()) {
        ImGuiIO& io = ImGui::GetIO();
        // Clears the name and flag only if this renderer still owns them, leaving another
        // renderer's setup on the context alone.
        if (io.BackendRendererName && std::strcmp(io.BackendRendererName, "halvex_vulkan") == 0) {
            io.BackendRendererName = nullptr;
            io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
        }
    }
    // A reset setup has no device, so later destroy calls, including the destructor's, return at
    // once.
    setup_ = UiRendererSetup{};
}
