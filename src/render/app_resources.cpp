// Members of the application class (HelloTriangleApplication.h): GPU resource helpers. Every buffer and image
// gets a device-memory allocation of its own; uploads are synchronous one-shot submissions on the graphics
// queue under graphicsQueueMutex. A pool argument left null selects commandPool; the model loader thread
// always passes loaderCommandPool.
#include "render/HelloTriangleApplication.h"

// The first memory type allowed by typeBits that has every requested property.
uint32_t HelloTriangleApplication::findMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    const int32_t index = findMemoryTypeIndex(memory, typeBits, properties);
    if (index < 0) throw std::runtime_error("failed to find suitable memory type!");
    return static_cast<uint32_t>(index);
}

// Maps the whole of a host-visible allocation.
void* HelloTriangleApplication::mapMemory(VkDeviceMemory memory, VkDeviceSize size) {
    void* data = nullptr;
    vkCheck(vkMapMemory(device, memory, 0, size, 0, &data), "vkMapMemory", "failed to map memory!");
    return data;
}

VkDeviceMemory HelloTriangleApplication::allocateMemory(const VkMemoryRequirements& requirements,
                                                       VkMemoryPropertyFlags properties, const char* message) {
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = requirements.size;
    alloc.memoryTypeIndex = findMemoryType(requirements.memoryTypeBits, properties);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkCheck(vkAllocateMemory(device, &alloc, nullptr, &memory), "vkAllocateMemory", message);
    return memory;
}

void HelloTriangleApplication::destroyBuffer(VkBuffer& buffer, VkDeviceMemory& memory) {
    vkDestroyBuffer(device, take(buffer), nullptr);
    vkFreeMemory(device, take(memory), nullptr);
}

void HelloTriangleApplication::createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                                            VkDeviceMemory& memory) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateBuffer(device, &info, nullptr, &buffer), "vkCreateBuffer", "failed to create buffer!");
    VkMemoryRequirements req{};
    vkGetBufferMemoryRequirements(device, buffer, &req);
    memory = allocateMemory(req, properties, "failed to allocate buffer memory!");
    vkCheck(vkBindBufferMemory(device, buffer, memory, 0), "vkBindBufferMemory", "failed to bind buffer memory!");
}

void HelloTriangleApplication::createImage(uint32_t w, uint32_t h, VkSampleCountFlagBits samples, VkFormat format, VkImageTiling tiling,
                                           VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& image, VkDeviceMemory& memory) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {w, h, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.format = format;
    info.tiling = tiling;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = usage;
    info.samples = samples;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateImage(device, &info, nullptr, &image), "vkCreateImage", "failed to create image!");
    VkMemoryRequirements req{};
    vkGetImageMemoryRequirements(device, image, &req);
    memory = allocateMemory(req, properties, "failed to allocate image memory!");
    vkCheck(vkBindImageMemory(device, image, memory, 0), "vkBindImageMemory", "failed to bind image memory!");
}

// A cube-compatible image in device-local memory; callers pass 6 layers.
void HelloTriangleApplication::createImageCubemap(uint32_t w, uint32_t h, uint32_t mipLevels, uint32_t layers, VkFormat format,
                                                  VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {w, h, 1};
    info.mipLevels = mipLevels;
    info.arrayLayers = layers;
    info.format = format;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = usage;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateImage(device, &info, nullptr, &image), "vkCreateImage",
            "createImageCubemap: failed to create image!");
    VkMemoryRequirements req{};
    vkGetImageMemoryRequirements(device, image, &req);
    memory = allocateMemory(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "createImageCubemap: failed to allocate image memory!");
    vkCheck(vkBindImageMemory(device, image, memory, 0), "vkBindImageMemory",
            "createImageCubemap: failed to bind image memory!");
}

VkImageView HelloTriangleApplication::createImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    info.subresourceRange.aspectMask = aspect;
    info.subresourceRange.baseMipLevel = 0;
    info.subresourceRange.levelCount = mipLevels;
    info.subresourceRange.baseArrayLayer = 0;
    info.subresourceRange.layerCount = 1;
    VkImageView view = VK_NULL_HANDLE;
    vkCheck(vkCreateImageView(device, &info, nullptr, &view), "vkCreateImageView", "failed to create image view!");
    return view;
}

// The first candidate whose optimal-tiling features hold DEPTH_STENCIL_ATTACHMENT; asked anew
// by every caller.
VkFormat HelloTriangleApplication::findDepthFormat() {
    for (VkFormat format : {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT}) {
        VkFormatProperties props{};
        vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &props);
        if (props.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) return format;
    }
    throw std::runtime_error("failed to find supported format!");
}

VkCommandBuffer HelloTriangleApplication::beginSingleTimeCommands(VkCommandPool pool) {
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandPool = pool ? pool : commandPool;
    alloc.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    vkCheck(vkAllocateCommandBuffers(device, &alloc, &cmd), "vkAllocateCommandBuffers",
            "failed to allocate command buffers!");
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    const VkResult result = vkBeginCommandBuffer(cmd, &begin);
    if (!vkCheckResult(result, "vkBeginCommandBuffer")) {
        vkFreeCommandBuffers(device, alloc.commandPool, 1, &cmd);
        throw std::runtime_error("failed to begin recording command buffer!");
    }
    return cmd;
}

// Ends, submits and waits for the whole queue, holding graphicsQueueMutex from the submit to the
// end of the wait, then frees the buffer. A failed end, submit or wait throws, so an upload that
// did not happen is never taken for done.
void HelloTriangleApplication::endSingleTimeCommands(VkCommandBuffer cmd, VkCommandPool pool) {
    // The loader thread waits on a fence of its own instead of holding the queue through an idle wait
    // that would also wait for every frame in flight.
    if (pool != VK_NULL_HANDLE && pool == loaderCommandPool) {
        submitLoaderCommands(cmd, pool);
        return;
    }
    const VkCommandPool owner = pool ? pool : commandPool;
    if (!vkCheckResult(vkEndCommandBuffer(cmd), "vkEndCommandBuffer")) {
        vkFreeCommandBuffers(device, owner, 1, &cmd);
        throw std::runtime_error("failed to record command buffer!");
    }
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    {
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        if (!vkCheckResult(vkQueueSubmit(graphicsQueue, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit")) {
            vkFreeCommandBuffers(device, owner, 1, &cmd);
            throw std::runtime_error("failed to submit one-shot command buffer!");
        }
        // After a failed wait the buffer may still be in use: it is left to the pool's end.
        if (!vkCheckResult(vkQueueWaitIdle(graphicsQueue), "vkQueueWaitIdle"))
            throw std::runtime_error("failed to wait for the graphics queue!");
    }
    vkFreeCommandBuffers(device, owner, 1, &cmd);
}

void HelloTriangleApplication::copyBuffer(VkBuffer src, VkBuffer dst, VkDeviceSize size, VkCommandPool pool) {
    VkCommandBuffer cmd = beginSingleTimeCommands(pool);
    VkBufferCopy region{0, 0, size};
    vkCmdCopyBuffer(cmd, src, dst, 1, &region);
    endSingleTimeCommands(cmd, pool);
}

void HelloTriangleApplication::recordLayoutBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                                   const LayoutTransition& t, VkImageAspectFlags aspect, uint32_t levels) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {aspect, 0, levels, 0, 1};
    barrier.srcAccessMask = t.srcAccess;
    barrier.dstAccessMask = t.dstAccess;
    vkCmdPipelineBarrier(cmd, t.srcStage, t.dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

// One barrier over level 0 and layer 0 of a colour image; only the two upload transitions exist.
void HelloTriangleApplication::transitionImageLayout(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                                     VkCommandPool pool) {
    LayoutTransition t;
    if (!layoutTransitionFor(oldLayout, newLayout, t)) throw std::invalid_argument("unsupported layout transition!");
    VkCommandBuffer cmd = beginSingleTimeCommands(pool);
    recordLayoutBarrier(cmd, image, oldLayout, newLayout, t, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    endSingleTimeCommands(cmd, pool);
}

// Clears a one-level depth image to 1.0 and leaves it readable by shaders, so sampling it before
// its first pass finds every texel at the far plane.
void HelloTriangleApplication::clearDepthImage(VkImage image) {
    const VkFormat format = findDepthFormat();
    const VkImageAspectFlags aspect =
        (format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_D24_UNORM_S8_UINT)
            ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)
            : VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT);
    LayoutTransition toDst;
    LayoutTransition toRead;
    layoutTransitionFor(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst);
    layoutTransitionFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, toRead);
    VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
    recordLayoutBarrier(cmd, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst, aspect, 1);
    const VkClearDepthStencilValue clear{1.0f, 0};
    const VkImageSubresourceRange range{aspect, 0, 1, 0, 1};
    vkCmdClearDepthStencilImage(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &range);
    recordLayoutBarrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                        toRead, aspect, 1);
    endSingleTimeCommands(cmd, commandPool);
}

// Six faces one after another in the staging buffer (face i at i * w * h * bytesPerPixel) into
// level 0 of layers 0..5 of an image in TRANSFER_DST_OPTIMAL.
void HelloTriangleApplication::copyBufferToCubemap(VkBuffer staging, VkImage image, uint32_t faceWidth, uint32_t faceHeight,
                                                   uint32_t bytesPerPixel) {
    VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
    std::array<VkBufferImageCopy, 6> regions{};
    const VkDeviceSize faceBytes = VkDeviceSize(faceWidth) * faceHeight * bytesPerPixel;
    for (uint32_t i = 0; i < 6; ++i) {
        regions[i].bufferOffset = faceBytes * i;
        regions[i].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, i, 1};
        regions[i].imageExtent = {faceWidth, faceHeight, 1};
    }
    vkCmdCopyBufferToImage(cmd, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 6, regions.data());
    endSingleTimeCommands(cmd, commandPool);
}

// Staged upload into a new device-local buffer of usage | TRANSFER_DST. Nothing is created, and
// the outputs keep their values, for an empty block (Vulkan has no empty buffers).
void HelloTriangleApplication::createDeviceLocalBuffer(const void* data, VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                                                       VkDeviceMemory& memory) {
    if (size == 0) return;
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    createBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
    void* mapped = mapMemory(stagingMemory, size);
    std::memcpy(mapped, data, size_t(size));
    vkUnmapMemory(device, stagingMemory);
    createBuffer(size, usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, buffer, memory);
    copyBuffer(staging, buffer, size, commandPool);
    vkDestroyBuffer(device, staging, nullptr);
    vkFreeMemory(device, stagingMemory, nullptr);
}

// A device-local vertex buffer of 40-byte gimbal vertices; returns and stores the vertex count.
// An empty list creates nothing and leaves the outputs as they were.
uint32_t HelloTriangleApplication::createVertexBuffer(const std::vector<GimbalVertex>& vertices, VkBuffer& buffer, VkDeviceMemory& memory,
                                                      uint32_t& vertexCount) {
    if (vertices.empty()) return vertexCount;
    const VkDeviceSize size = VkDeviceSize(sizeof(GimbalVertex)) * vertices.size();
    createDeviceLocalBuffer(vertices.data(), size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, buffer, memory);
    vertexCount = static_cast<uint32_t>(size / sizeof(GimbalVertex));
    return vertexCount;
}

// The next mip level of an RGBA picture (see texture_pixels.h).
std::vector<uint8_t> HelloTriangleApplication::downsampleRgba2x2(const uint8_t* pixels, uint32_t w, uint32_t h, uint32_t& newWidth,
                                                                 uint32_t& newHeight) {
    return ::downsampleRgba2x2(pixels, w, h, newWidth, newHeight);
}

// An sRGB texture with a full mip chain built on the CPU, halved first to the model-texture limit;
// left in SHADER_READ_ONLY_OPTIMAL. Returns the number of levels.
uint32_t HelloTriangleApplication::createTextureImage(const uint8_t* pixels, uint32_t w, uint32_t h, VkImage& image, VkDeviceMemory& memory,
                                                      VkCommandPool pool) {
    std::vector<uint8_t> picture(pixels, pixels + size_t(w) * h * 4);
    halveRgbaToLimit(picture, w, h, activeGraphics.modelTextures);
    const std::vector<RgbaLevel> levels = buildRgbaMipChain(std::move(picture), w, h);
    const uint32_t levelCount = static_cast<uint32_t>(levels.size());

    VkDeviceSize total = 0;
    for (const RgbaLevel& level : levels) total += level.pixels.size();
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    createBuffer(total, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
    uint8_t* mapped = static_cast<uint8_t*>(mapMemory(stagingMemory, total));
    std::vector<VkBufferImageCopy> regions(levelCount);
    VkDeviceSize offset = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        std::memcpy(mapped + offset, levels[i].pixels.data(), levels[i].pixels.size());
        regions[i].bufferOffset = offset;
        regions[i].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        regions[i].imageExtent = {levels[i].width, levels[i].height, 1};
        offset += levels[i].pixels.size();
    }
    vkUnmapMemory(device, stagingMemory);

    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {levels[0].width, levels[0].height, 1};
    info.mipLevels = levelCount;
    info.arrayLayers = 1;
    info.format = VK_FORMAT_R8G8B8A8_SRGB;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateImage(device, &info, nullptr, &image), "vkCreateImage", "failed to create texture image!");
    VkMemoryRequirements req{};
    vkGetImageMemoryRequirements(device, image, &req);
    memory = allocateMemory(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "failed to allocate texture memory!");
    vkCheck(vkBindImageMemory(device, image, memory, 0), "vkBindImageMemory", "failed to bind image memory!");

    LayoutTransition toDst;
    LayoutTransition toRead;
    layoutTransitionFor(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst);
    layoutTransitionFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, toRead);
    VkCommandBuffer cmd = beginSingleTimeCommands(pool);
    recordLayoutBarrier(cmd, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst,
                        VK_IMAGE_ASPECT_COLOR_BIT, levelCount);
    vkCmdCopyBufferToImage(cmd, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, levelCount, regions.data());
    recordLayoutBarrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                        toRead, VK_IMAGE_ASPECT_COLOR_BIT, levelCount);
    endSingleTimeCommands(cmd, pool);

    vkDestroyBuffer(device, staging, nullptr);
    vkFreeMemory(device, stagingMemory, nullptr);
    return levelCount;
}

// Linear filtering with linear mips, repeat addressing, anisotropy on at 1.0, LOD 0..1000.
VkSampler HelloTriangleApplication::makeTextureSampler() {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_TRUE;
    info.maxAnisotropy = 1.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_ALWAYS;
    info.minLod = 0.0f;
    info.maxLod = 1000.0f;
    info.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(device, &info, nullptr, &sampler), "vkCreateSampler", "failed to create texture sampler!");
    return sampler;
}

void HelloTriangleApplication::createTextureSampler() { modelTextures.samplers.push_back(makeTextureSampler()); }

// A texture from an image file appended to the set; returns its number. A picture that cannot
// be loaded is replaced by one white pixel (after a line on the error stream). cap >= 1 halves
// the picture on the CPU until neither side exceeds it.
uint32_t HelloTriangleApplication::createTextureFromFile(const std::string& path, VkCommandPool pool, TextureSet& set, int32_t cap) {
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char* loaded = loadImageRgba(path, &w, &h, &channels);
    std::vector<uint8_t> picture;
    uint32_t pw = 1;
    uint32_t ph = 1;
    if (!loaded) {
        std::fprintf(stderr, "failed to load texture image: %s\n", path.c_str());
        std::fflush(stderr);
        picture = {255, 255, 255, 255};
    } else {
        pw = static_cast<uint32_t>(w);
        ph = static_cast<uint32_t>(h);
        picture.assign(loaded, loaded + size_t(pw) * ph * 4);
        std::free(loaded);
    }
    halveRgbaToLimit(picture, pw, ph, cap);
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const uint32_t levels = createTextureImage(picture.data(), pw, ph, image, memory, pool);
    const VkImageView view = createImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, levels);
    const VkSampler sampler = makeTextureSampler();
    set.images.push_back(image);
    set.memories.push_back(memory);
    set.views.push_back(view);
    set.samplers.push_back(sampler);
    return static_cast<uint32_t>(set.images.size() - 1);
}

// The bytes of a compiled shader, from the data pack or else the loose file.
std::vector<unsigned char> HelloTriangleApplication::readShaderFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readPackFileBytes(path, bytes)) throw std::runtime_error("failed to open file: " + path);
    return bytes;
}

// Refuses bytes that are not a SPIR-V module before they reach the driver (a damaged content
// file must end set-up with a message, not crash the shader compiler).
VkShaderModule HelloTriangleApplication::createShaderModule(const std::vector<unsigned char>& code) {
    const uint32_t spirvMagic = 0x07230203;
    uint32_t magic = 0;
    if (code.size() >= sizeof magic) std::memcpy(&magic, code.data(), sizeof magic);
    if (code.size() < 20 || code.size() % 4 != 0 || magic != spirvMagic)
        throw std::runtime_error("failed to create shader module!");
    std::vector<uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), code.size());
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = code.size();
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    vkCheck(vkCreateShaderModule(device, &info, nullptr, &module), "vkCreateShaderModule",
            "failed to create shader module!");
    return module;
}
