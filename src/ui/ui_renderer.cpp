#include "ui/ui_renderer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "render/vk_check.h"
#include "ui/ui_draw_plan.h"

namespace {

static_assert(sizeof(ImTextureID) == sizeof(VkDescriptorSet), "texture ids carry descriptor sets");

ImTextureID toTextureId(VkDescriptorSet set) { return reinterpret_cast<ImTextureID>(set); }
VkDescriptorSet toDescriptorSet(ImTextureID id) { return reinterpret_cast<VkDescriptorSet>(id); }

// Scale and translation from UI coordinates to clip space (the imgui.vert push block).
struct UiTransform {
    float scale[2];
    float translate[2];
};

VkShaderModule makeShader(VkDevice device, const std::vector<unsigned char>& code, const char* message) {
    if (code.empty() || code.size() % 4 != 0) throw std::runtime_error(message);
    std::vector<uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), code.size());
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = code.size();
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    vkCheck(vkCreateShaderModule(device, &info, nullptr, &module), "vkCreateShaderModule", message);
    return module;
}

}  // namespace

UiRenderer::~UiRenderer() { destroy(); }

uint32_t UiRenderer::memoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) const {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(setup_.physicalDevice, &memory);
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties) return i;
    throw std::runtime_error("failed to find suitable memory type!");
}

void UiRenderer::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties,
                            VkBuffer& buffer, VkDeviceMemory& memory) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateBuffer(setup_.device, &info, nullptr, &buffer), "vkCreateBuffer", "failed to create buffer!");
    VkMemoryRequirements needs{};
    vkGetBufferMemoryRequirements(setup_.device, buffer, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    try {
        alloc.memoryTypeIndex = memoryType(needs.memoryTypeBits, properties);
        vkCheck(vkAllocateMemory(setup_.device, &alloc, nullptr, &memory), "vkAllocateMemory",
                "failed to allocate buffer memory!");
    } catch (...) {
        vkDestroyBuffer(setup_.device, buffer, nullptr);
        buffer = VK_NULL_HANDLE;
        throw;
    }
    vkCheck(vkBindBufferMemory(setup_.device, buffer, memory, 0), "vkBindBufferMemory",
            "failed to bind buffer memory!");
}

void UiRenderer::init(const UiRendererSetup& setup) {
    destroy();
    setup_ = setup;
    if (setup_.frameCount == 0) setup_.frameCount = 1;
    if (setup_.maxTextures == 0) setup_.maxTextures = 1;
    VkDevice device = setup_.device;

    // Combined image samplers only; sets are freed one by one as pictures and post-effect images go.
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, setup_.maxTextures};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    poolInfo.maxSets = setup_.maxTextures;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool_), "vkCreateDescriptorPool",
            "failed to create UI descriptor pool!");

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

    VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(UiTransform)};
    VkPipelineLayoutCreateInfo pipelineLayoutInfo{};
    pipelineLayoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    pipelineLayoutInfo.setLayoutCount = 1;
    pipelineLayoutInfo.pSetLayouts = &setLayout_;
    pipelineLayoutInfo.pushConstantRangeCount = 1;
    pipelineLayoutInfo.pPushConstantRanges = &push;
    vkCheck(vkCreatePipelineLayout(device, &pipelineLayoutInfo, nullptr, &pipelineLayout_), "vkCreatePipelineLayout",
            "failed to create UI pipeline layout!");

    createPipeline();
    frames_.assign(setup_.frameCount, FrameBuffers{});

    if (ImGui::GetCurrentContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendRendererName = "halvex_vulkan";
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    }
}

void UiRenderer::createPipeline() {
    VkDevice device = setup_.device;
    VkShaderModule vert = makeShader(device, setup_.vertexShader, "failed to create UI vertex shader module!");
    VkShaderModule frag = VK_NULL_HANDLE;
    try {
        frag = makeShader(device, setup_.fragmentShader, "failed to create UI fragment shader module!");
    } catch (...) {
        vkDestroyShaderModule(device, vert, nullptr);
        throw;
    }

    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vert;
    stages[0].pName = "main";
    stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = frag;
    stages[1].pName = "main";

    VkVertexInputBindingDescription vertexBinding{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX};
    VkVertexInputAttributeDescription attributes[3] = {
        {0, 0, VK_FORMAT_R32G32_SFLOAT, uint32_t(offsetof(ImDrawVert, pos))},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, uint32_t(offsetof(ImDrawVert, uv))},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, uint32_t(offsetof(ImDrawVert, col))},
    };
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &vertexBinding;
    vertexInput.vertexAttributeDescriptionCount = 3;
    vertexInput.pVertexAttributeDescriptions = attributes;

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;  // the library's triangles come in both windings
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = setup_.samples;

    // Straight alpha over the scene; the image's alpha gathers coverage.
    VkPipelineColorBlendAttachmentState blendAttachment{};
    blendAttachment.blendEnable = VK_TRUE;
    blendAttachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blendAttachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blendAttachment.colorBlendOp = VK_BLEND_OP_ADD;
    blendAttachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blendAttachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blendAttachment.alphaBlendOp = VK_BLEND_OP_ADD;
    blendAttachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                     VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;

    // No depth test or write, whether or not the subpass has a depth attachment.
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;

    VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = pipelineLayout_;
    info.renderPass = setup_.renderPass;
    info.subpass = setup_.subpass;
    const VkResult result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline_);
    vkDestroyShaderModule(device, frag, nullptr);
    vkDestroyShaderModule(device, vert, nullptr);
    vkCheck(result, "vkCreateGraphicsPipelines", "failed to create UI pipeline!");
}

void UiRenderer::uploadPixels(const unsigned char* rgba, uint32_t width, uint32_t height, VkFormat format,
                              VkImage& image, VkDeviceMemory& memory, VkImageView& view) {
    VkDevice device = setup_.device;
    const VkDeviceSize bytes = VkDeviceSize(width) * VkDeviceSize(height) * 4;

    VkImageCreateInfo imageInfo{};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = format;
    imageInfo.extent = {width, height, 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    vkCheck(vkCreateImage(device, &imageInfo, nullptr, &image), "vkCreateImage", "failed to create image!");
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(device, image, &needs);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    alloc.memoryTypeIndex = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkCheck(vkAllocateMemory(device, &alloc, nullptr, &memory), "vkAllocateMemory",
            "failed to allocate image memory!");
    vkCheck(vkBindImageMemory(device, image, memory, 0), "vkBindImageMemory", "failed to bind image memory!");

    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCheck(vkCreateImageView(device, &viewInfo, nullptr, &view), "vkCreateImageView",
            "failed to create image view!");

    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    auto release = [&] {
        if (fence) vkDestroyFence(device, fence, nullptr);
        if (cmd) vkFreeCommandBuffers(device, setup_.commandPool, 1, &cmd);
        if (staging) vkDestroyBuffer(device, staging, nullptr);
        if (stagingMemory) vkFreeMemory(device, stagingMemory, nullptr);
    };
    try {
        makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
        void* mapped = nullptr;
        vkCheck(vkMapMemory(device, stagingMemory, 0, bytes, 0, &mapped), "vkMapMemory",
                "failed to map staging memory!");
        std::memcpy(mapped, rgba, size_t(bytes));
        vkUnmapMemory(device, stagingMemory);

        VkCommandBufferAllocateInfo cmdInfo{};
        cmdInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        cmdInfo.commandPool = setup_.commandPool;
        cmdInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        cmdInfo.commandBufferCount = 1;
        vkCheck(vkAllocateCommandBuffers(device, &cmdInfo, &cmd), "vkAllocateCommandBuffers",
                "failed to allocate command buffers!");
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkCheck(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "failed to begin recording command buffer!");

        VkImageMemoryBarrier toTransfer{};
        toTransfer.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        toTransfer.srcAccessMask = 0;
        toTransfer.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toTransfer.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        toTransfer.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toTransfer.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toTransfer.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toTransfer.image = image;
        toTransfer.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, 1, &toTransfer);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyBufferToImage(cmd, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        VkImageMemoryBarrier toShader = toTransfer;
        toShader.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toShader.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        toShader.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toShader.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &toShader);
        vkCheck(vkEndCommandBuffer(cmd), "vkEndCommandBuffer", "failed to record command buffer!");

        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        vkCheck(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence", "failed to create fence!");
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &cmd;
        VkResult submitted = VK_SUCCESS;
        if (setup_.queueMutex) {
            std::lock_guard<std::mutex> lock(*setup_.queueMutex);
            submitted = vkQueueSubmit(setup_.queue, 1, &submit, fence);
        } else {
            submitted = vkQueueSubmit(setup_.queue, 1, &submit, fence);
        }
        vkCheck(submitted, "vkQueueSubmit", "failed to submit image upload!");
        vkCheck(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences",
                "failed to wait for image upload!");
    } catch (...) {
        release();
        throw;
    }
    release();
}

void UiRenderer::uploadFonts() {
    if (!ImGui::GetCurrentContext()) throw std::runtime_error("failed to upload UI fonts: no UI context!");
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) throw std::runtime_error("failed to build UI font atlas!");
    destroyFonts();
    // The atlas holds coverage in alpha and white elsewhere: no colour conversion.
    uploadPixels(pixels, uint32_t(width), uint32_t(height), VK_FORMAT_R8G8B8A8_UNORM, fontImage_, fontMemory_,
                 fontView_);
    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = VK_FILTER_LINEAR;
    samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxAnisotropy = 1.0f;
    samplerInfo.minLod = -1000.0f;
    samplerInfo.maxLod = 1000.0f;
    vkCheck(vkCreateSampler(setup_.device, &samplerInfo, nullptr, &fontSampler_), "vkCreateSampler",
            "failed to create UI font sampler!");
    fontSet_ = addTexture(fontSampler_, fontView_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    io.Fonts->SetTexID(fontSet_);
}

void UiRenderer::uploadImage(const unsigned char* rgba, int width, int height, UiImage& entry) {
    if (!rgba || width <= 0 || height <= 0) return;
    UiImage made;
    try {
        uploadPixels(rgba, uint32_t(width), uint32_t(height), VK_FORMAT_R8G8B8A8_SRGB, made.image, made.memory,
                     made.view);
        VkSamplerCreateInfo samplerInfo{};
        samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
        samplerInfo.magFilter = VK_FILTER_LINEAR;
        samplerInfo.minFilter = VK_FILTER_LINEAR;
        samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
        samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        samplerInfo.anisotropyEnable = VK_FALSE;
        samplerInfo.maxAnisotropy = 1.0f;
        samplerInfo.compareEnable = VK_FALSE;
        samplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
        samplerInfo.minLod = 0.0f;
        samplerInfo.maxLod = 0.0f;
        samplerInfo.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
        samplerInfo.unnormalizedCoordinates = VK_FALSE;
        vkCheck(vkCreateSampler(setup_.device, &samplerInfo, nullptr, &made.sampler), "vkCreateSampler",
                "failed to create model preview sampler!");
        made.textureId = addTexture(made.sampler, made.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    } catch (...) {
        destroyImage(made);
        throw;
    }
    made.aspect = float(width) / float(height);
    entry = made;
}

void UiRenderer::destroyImage(UiImage& entry) {
    VkDevice device = setup_.device;
    if (device) {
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
    if (!texture || !pool_) return;
    VkDescriptorSet set = toDescriptorSet(texture);
    vkCheckResult(vkFreeDescriptorSets(setup_.device, pool_, 1, &set), "vkFreeDescriptorSets");
}

bool UiRenderer::ensureBuffer(VkBuffer& buffer, VkDeviceMemory& memory, VkDeviceSize& size, void*& mapped,
                              VkDeviceSize needed, VkBufferUsageFlags usage) {
    const VkDeviceSize wanted = grownBufferSize(size, needed);
    if (buffer && mapped && wanted == size) return true;
    // The slot's previous frame has finished (the caller's contract), so the old buffer can go now;
    // freeing the memory unmaps it.
    if (buffer) vkDestroyBuffer(setup_.device, buffer, nullptr);
    if (memory) vkFreeMemory(setup_.device, memory, nullptr);
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
    mapped = nullptr;
    size = 0;
    try {
        // Host-coherent memory always exists (the Vulkan rules require such a type), so no flushes.
        makeBuffer(wanted, usage, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, buffer,
                   memory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "UI draw buffer of %llu bytes: %s\n", static_cast<unsigned long long>(wanted), e.what());
        return false;
    }
    if (!vkCheckResult(vkMapMemory(setup_.device, memory, 0, wanted, 0, &mapped), "vkMapMemory")) {
        mapped = nullptr;
        return false;
    }
    size = wanted;
    return true;
}

void UiRenderer::setRenderState(const ImDrawData& data, VkCommandBuffer cmd, const FrameBuffers& buffers,
                                VkExtent2D framebuffer) const {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(cmd, 0, 1, &buffers.vertex, &offset);
    vkCmdBindIndexBuffer(cmd, buffers.index, 0, sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    // The display's whole framebuffer, even where it reaches past the image drawn into (scissors clamp).
    float width = data.DisplaySize.x * data.FramebufferScale.x;
    float height = data.DisplaySize.y * data.FramebufferScale.y;
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = float(framebuffer.width);
        height = float(framebuffer.height);
    }
    VkViewport viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    UiTransform transform{};
    transform.scale[0] = 2.0f / data.DisplaySize.x;
    transform.scale[1] = 2.0f / data.DisplaySize.y;
    transform.translate[0] = -1.0f - data.DisplayPos.x * transform.scale[0];
    transform.translate[1] = -1.0f - data.DisplayPos.y * transform.scale[1];
    vkCmdPushConstants(cmd, pipelineLayout_, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(transform), &transform);
}

bool UiRenderer::render(const ImDrawData* data, VkCommandBuffer cmd, uint32_t frame, VkExtent2D framebuffer) {
    if (!data || !pipeline_ || frames_.empty() || !(data->DisplaySize.x > 0.0f) || !(data->DisplaySize.y > 0.0f))
        return true;
    const VkExtent2D extent = framebuffer;
    planDrawSteps(*data, extent, steps_);
    if (steps_.empty()) return true;

    FrameBuffers& buffers = frames_[frame % frames_.size()];
    size_t vertexCount = 0;
    size_t indexCount = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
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
    if (!device) return;
    destroyFonts();
    for (FrameBuffers& f : frames_) {
        if (f.vertex) vkDestroyBuffer(device, f.vertex, nullptr);
        if (f.vertexMemory) vkFreeMemory(device, f.vertexMemory, nullptr);  // unmaps too
        if (f.index) vkDestroyBuffer(device, f.index, nullptr);
        if (f.indexMemory) vkFreeMemory(device, f.indexMemory, nullptr);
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
        if (io.BackendRendererName && std::strcmp(io.BackendRendererName, "halvex_vulkan") == 0) {
            io.BackendRendererName = nullptr;
            io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
        }
    }
    setup_ = UiRendererSetup{};
}
