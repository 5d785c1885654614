// Members of the application class (HelloTriangleApplication.h): GPU resource helpers. Every buffer and image
// gets a device-memory allocation of its own; uploads are synchronous one-shot submissions on the graphics
// queue under graphicsQueueMutex. A pool argument left null selects commandPool; the model loader thread
// always passes modelLoader.commandPool.
#include "render/HelloTriangleApplication.h"

#include "render/scene_geometry.h"

GpuDevice HelloTriangleApplication::gpuDevice() const { return GpuDevice{physicalDevice, device}; }

OneShotQueue HelloTriangleApplication::oneShotQueue(VkCommandPool pool) {
    // The loader thread waits on a fence of its own instead of holding the queue through an idle wait
    // that would also wait for every frame in flight.
    const bool loader = pool != VK_NULL_HANDLE && pool == modelLoader.commandPool;
    return OneShotQueue{device, graphicsQueue, &graphicsQueueMutex, pool ? pool : commandPool,
                        loader ? OneShotWait::Fence : OneShotWait::QueueIdle};
}

uint32_t HelloTriangleApplication::findMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
    return pickMemoryType(physicalDevice, typeBits, properties);
}

void* HelloTriangleApplication::mapMemory(VkDeviceMemory memory, VkDeviceSize size) {
    return mapWhole(device, memory, size);
}

VkDeviceMemory HelloTriangleApplication::allocateMemory(const VkMemoryRequirements& requirements,
                                                       VkMemoryPropertyFlags properties, const char* message) {
    return allocateDeviceMemory(gpuDevice(), requirements, properties, message);
}

void HelloTriangleApplication::destroyBuffer(VkBuffer& buffer, VkDeviceMemory& memory) {
    freeBuffer(device, buffer, memory);
}

void HelloTriangleApplication::createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                                            VkDeviceMemory& memory) {
    makeBuffer(gpuDevice(), size, usage, properties, buffer, memory);
}

void HelloTriangleApplication::createImage(uint32_t w, uint32_t h, VkSampleCountFlagBits samples, VkFormat format, VkImageTiling tiling,
                                           VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& image, VkDeviceMemory& memory) {
    makeImage(gpuDevice(),
              {.width = w, .height = h, .format = format, .usage = usage, .samples = samples, .tiling = tiling,
               .memory = properties},
              image, memory);
}

// A cube-compatible image in device-local memory; callers pass 6 layers.
void HelloTriangleApplication::createImageCubemap(uint32_t w, uint32_t h, uint32_t mipLevels, uint32_t layers, VkFormat format,
                                                  VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory) {
    makeImage(gpuDevice(),
              {.width = w, .height = h, .levels = mipLevels, .layers = layers, .format = format, .usage = usage,
               .flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT, .failure = "createImageCubemap: failed to create image!"},
              image, memory);
}

VkImageView HelloTriangleApplication::createImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels) {
    return makeImageView(device, image, format, aspect, mipLevels);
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
    return beginOneShot(oneShotQueue(pool));
}

// The main thread's uploads wait for the whole queue, holding graphicsQueueMutex from the submit to
// the end of the wait; the loader thread's wait on a fence (see oneShotQueue).
void HelloTriangleApplication::endSingleTimeCommands(VkCommandBuffer cmd, VkCommandPool pool) {
    endOneShot(oneShotQueue(pool), cmd);
}

void HelloTriangleApplication::copyBuffer(VkBuffer src, VkBuffer dst, VkDeviceSize size, VkCommandPool pool) {
    VkCommandBuffer cmd = beginSingleTimeCommands(pool);
    VkBufferCopy region{0, 0, size};
    vkCmdCopyBuffer(cmd, src, dst, 1, &region);
    endSingleTimeCommands(cmd, pool);
}

void HelloTriangleApplication::recordLayoutBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                                   const LayoutTransition& t, VkImageAspectFlags aspect, uint32_t levels) {
    recordImageBarrier(cmd, image, oldLayout, newLayout, t, aspect, levels);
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

// Every face's levels from the staging buffer (laid out as cubeStagingOffset says) into an image in
// TRANSFER_DST_OPTIMAL.
void HelloTriangleApplication::copyBufferToCubemap(VkBuffer staging, VkImage image, uint32_t side,
                                                   uint32_t bytesPerPixel, uint32_t levels) {
    VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
    std::vector<VkBufferImageCopy> regions;
    for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t levelSide = std::max(1u, side >> level);
            VkBufferImageCopy& r = regions.emplace_back();
            r.bufferOffset = cubeStagingOffset(side, levels, bytesPerPixel, face, level);
            r.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, face, 1};
            r.imageExtent = {levelSide, levelSide, 1};
        }
    }
    vkCmdCopyBufferToImage(cmd, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, uint32_t(regions.size()),
                           regions.data());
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

    makeImage(gpuDevice(),
              {.width = levels[0].width, .height = levels[0].height, .levels = levelCount,
               .format = VK_FORMAT_R8G8B8A8_SRGB, .usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
               .failure = "failed to create texture image!"},
              image, memory);
    std::vector<ImageLevel> uploads;
    for (const RgbaLevel& level : levels)
        uploads.push_back({level.pixels.data(), level.pixels.size(), level.width, level.height});
    uploadImageLevels(gpuDevice(), oneShotQueue(pool), image, uploads);
    return levelCount;
}

// Linear filtering with linear mips, repeat addressing, anisotropy on at 1.0, LOD 0..1000.
VkSampler HelloTriangleApplication::makeTextureSampler() {
    return makeSampler(device,
                       {.addressMode = VK_SAMPLER_ADDRESS_MODE_REPEAT, .anisotropy = true, .maxAnisotropy = 1.0f,
                        .maxLod = 1000.0f},
                       "failed to create texture sampler!");
}

void HelloTriangleApplication::createTextureSampler() { modelTextures.own.samplers.push_back(makeTextureSampler()); }

// A texture from an image file appended to the set; returns its number. A picture that cannot
// be loaded is replaced by one white pixel (after a line on the error stream). cap >= 1 halves
// the picture on the CPU until neither side exceeds it.
uint32_t HelloTriangleApplication::createTextureFromFile(const std::string& path, VkCommandPool pool, TextureSet& set, int32_t cap) {
    const DecodedPicture loaded = loadPicture(path);
    std::vector<uint8_t> picture;
    uint32_t pw = 1;
    uint32_t ph = 1;
    if (!loaded.pixels) {
        std::fprintf(stderr, "failed to load texture image: %s\n", path.c_str());
        std::fflush(stderr);
        picture = {255, 255, 255, 255};
    } else {
        pw = static_cast<uint32_t>(loaded.width);
        ph = static_cast<uint32_t>(loaded.height);
        picture.assign(loaded.pixels, loaded.pixels + size_t(pw) * ph * 4);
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

VkShaderModule HelloTriangleApplication::createShaderModule(const std::vector<unsigned char>& code) {
    return makeShaderModule(device, code, "failed to create shader module!");
}
