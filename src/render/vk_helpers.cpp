/*
 * Holds the renderer's shared Vulkan creation and submission steps. Memory choice goes through
 * findMemoryTypeIndex. Buffers and images are each bound to an allocation of their own, and every
 * failing call is named through vkCheck or vkCheckResult. One-shot command buffers follow a fixed
 * order: beginOneShot allocates and begins, the caller records, and endOneShot ends, submits,
 * waits, then frees. uploadImageLevels chains all of these: it makes a staging buffer, maps and
 * fills it, records a barrier, a copy and a second barrier, and submits. On a failed wait it
 * deliberately keeps the staging buffer.
 */
#include "render/vk_helpers.h"

#include <cstring>
#include <stdexcept>

#include "render/vk_check.h"
#include "render/vulkan_choices.h"

// Takes the lowest-index memory type that is allowed by typeBits and has every requested property
// flag. Extra flags on that type do not disqualify it.
uint32_t pickMemoryType(VkPhysicalDevice physicalDevice, uint32_t typeBits, VkMemoryPropertyFlags properties) {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    const int32_t index = findMemoryTypeIndex(memory, typeBits, properties);
    if (index < 0) throw std::runtime_error("failed to find suitable memory type!");
    return static_cast<uint32_t>(index);
}

VkDeviceMemory allocateDeviceMemory(const GpuDevice& gpu, const VkMemoryRequirements& requirements,
                                    VkMemoryPropertyFlags properties, const char* failure) {
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = requirements.size;
    alloc.memoryTypeIndex = pickMemoryType(gpu.physicalDevice, requirements.memoryTypeBits, properties);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    // The allocation has exactly the required size. The handle is returned unbound, so the caller
    // binds it and frees it.
    vkCheck(vkAllocateMemory(gpu.device, &alloc, nullptr, &memory), "vkAllocateMemory", failure);
    return memory;
}

// Reports failure as a returned message instead of throwing, so callers can fall back while frames
// keep running.
const char* tryMakeBuffer(const GpuDevice& gpu, VkDeviceSize size, VkBufferUsageFlags usage,
                          std::initializer_list<VkMemoryPropertyFlags> preferences, VkBuffer& buffer,
                          VkDeviceMemory& memory, VkMemoryPropertyFlags* granted) {
    // Outputs start null, so freeBuffer in the failure path destroys only what this call actually
    // made.
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (!vkCheckResult(vkCreateBuffer(gpu.device, &info, nullptr, &buffer), "vkCreateBuffer")) {
        buffer = VK_NULL_HANDLE;
        return "failed to create buffer!";
    }
    VkMemoryRequirements req{};
    vkGetBufferMemoryRequirements(gpu.device, buffer, &req);
    VkPhysicalDeviceMemoryProperties types{};
    vkGetPhysicalDeviceMemoryProperties(gpu.physicalDevice, &types);
    int32_t type = -1;
    // Preferences are tried in order against the buffer's allowed types. For example,
    // {DEVICE_LOCAL|HOST_VISIBLE, HOST_VISIBLE|HOST_COHERENT} takes the first only when some
    // allowed type has both of its flags.
    for (VkMemoryPropertyFlags wanted : preferences) {
        type = findMemoryTypeIndex(types, req.memoryTypeBits, wanted);
        if (type >= 0) break;
    }
    const char* failure = nullptr;
    if (type < 0) {
        failure = "failed to find suitable memory type!";
    } else {
        VkMemoryAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        alloc.allocationSize = req.size;
        alloc.memoryTypeIndex = static_cast<uint32_t>(type);
        if (!vkCheckResult(vkAllocateMemory(gpu.device, &alloc, nullptr, &memory), "vkAllocateMemory")) {
            memory = VK_NULL_HANDLE;
            failure = "failed to allocate buffer memory!";
        } else if (!vkCheckResult(vkBindBufferMemory(gpu.device, buffer, memory, 0), "vkBindBufferMemory")) {
            failure = "failed to bind buffer memory!";
        }
    }
    if (failure) {
        // Covers every partial state: a buffer alone, or a buffer with unbound memory. Both
        // outputs end up null.
        freeBuffer(gpu.device, buffer, memory);
        return failure;
    }
    // Reports the chosen type's full flags, which may include more than was asked for, such as
    // HOST_CACHED.
    if (granted) *granted = types.memoryTypes[type].propertyFlags;
    return nullptr;
}

void makeBuffer(const GpuDevice& gpu, VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties,
                VkBuffer& buffer, VkDeviceMemory& memory) {
    // A single preference, with the failure text turned into an exception.
    if (const char* failure = tryMakeBuffer(gpu, size, usage, {properties}, buffer, memory))
        throw std::runtime_error(failure);
}

void freeBuffer(VkDevice device, VkBuffer& buffer, VkDeviceMemory& memory) {
    if (buffer) vkDestroyBuffer(device, buffer, nullptr);
    if (memory) vkFreeMemory(device, memory, nullptr);
    // Resetting the caller's handles makes a second call harmless.
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
}

void* mapWhole(VkDevice device, VkDeviceMemory memory, VkDeviceSize size) {
    void* data = nullptr;
    // Maps from offset 0 with no flags. Throws if the memory cannot be mapped.
    vkCheck(vkMapMemory(device, memory, 0, size, 0, &data), "vkMapMemory", "failed to map memory!");
    return data;
}

void makeImage(const GpuDevice& gpu, const ImageDesc& desc, VkImage& image, VkDeviceMemory& memory) {
    // Outputs start null, so a failed vkCreateImage throws with nothing to clean up.
    image = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.flags = desc.flags;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {desc.width, desc.height, 1};
    // Creates a 2-D image with one depth slice. Mip count, layers, samples, tiling and usage all
    // come from the description.
    info.mipLevels = desc.levels;
    info.arrayLayers = desc.layers;
    info.format = desc.format;
    info.tiling = desc.tiling;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = desc.usage;
    info.samples = desc.samples;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateImage(gpu.device, &info, nullptr, &image), "vkCreateImage", desc.failure);
    // Once the image exists, any later failure destroys it and frees memory only if allocation got
    // that far, then rethrows with both outputs null.
    try {
        VkMemoryRequirements req{};
        vkGetImageMemoryRequirements(gpu.device, image, &req);
        memory = allocateDeviceMemory(gpu, req, desc.memory, "failed to allocate image memory!");
        vkCheck(vkBindImageMemory(gpu.device, image, memory, 0), "vkBindImageMemory", "failed to bind image memory!");
    } catch (...) {
        vkDestroyImage(gpu.device, image, nullptr);
        if (memory) vkFreeMemory(gpu.device, memory, nullptr);
        image = VK_NULL_HANDLE;
        memory = VK_NULL_HANDLE;
        throw;
    }
}

VkImageView makeImageView(VkDevice device, VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t levels,
                          const char* failure) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    // Views start at mip level 0 and cover one layer, matching the 2-D view type.
    info.subresourceRange = {aspect, 0, levels, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    vkCheck(vkCreateImageView(device, &info, nullptr, &view), "vkCreateImageView", failure);
    return view;
}

VkSampler makeSampler(VkDevice device, const SamplerDesc& desc, const char* failure) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = desc.filter;
    info.minFilter = desc.filter;
    info.mipmapMode = desc.mipmapMode;
    // The same address mode applies on all three axes. Depth compare is off, and the border colour
    // is used only by clamp-to-border modes.
    info.addressModeU = info.addressModeV = info.addressModeW = desc.addressMode;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = desc.anisotropy ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = desc.maxAnisotropy;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_ALWAYS;
    info.minLod = desc.minLod;
    info.maxLod = desc.maxLod;
    info.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(device, &info, nullptr, &sampler), "vkCreateSampler", failure);
    return sampler;
}

VkShaderModule makeShaderModule(VkDevice device, const std::vector<unsigned char>& code, const char* failure) {
    // A damaged content file must end set-up with a message, not crash the shader compiler.
    const uint32_t spirvMagic = 0x07230203;
    uint32_t magic = 0;
    // Copies the first word rather than casting, because byte storage need not be 4-aligned. The
    // size guard keeps the copy in bounds.
    if (code.size() >= sizeof magic) std::memcpy(&magic, code.data(), sizeof magic);
    // Anything shorter than the five-word header, not a whole number of words, or without the
    // magic fails with the caller's message.
    if (code.size() < 20 || code.size() % 4 != 0 || magic != spirvMagic) throw std::runtime_error(failure);
    // pCode must point at 32-bit words, so the bytes are copied into an aligned word vector.
    // codeSize stays in bytes.
    std::vector<uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), code.size());
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = code.size();
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    vkCheck(vkCreateShaderModule(device, &info, nullptr, &module), "vkCreateShaderModule", failure);
    return module;
}

VkCommandBuffer beginOneShot(const OneShotQueue& queue) {
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandPool = queue.pool;
    alloc.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    vkCheck(vkAllocateCommandBuffers(queue.device, &alloc, &cmd), "vkAllocateCommandBuffers",
            "failed to allocate command buffers!");
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // On a failed begin the buffer is freed at once, so the caller never gets a half-made command
    // buffer.
    if (!vkCheckResult(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer")) {
        vkFreeCommandBuffers(queue.device, queue.pool, 1, &cmd);
        throw std::runtime_error("failed to begin recording command buffer!");
    }
    return cmd;
}

namespace {

// vkQueueSubmit under the queue lock (when there is one).
VkResult submitLocked(const OneShotQueue& queue, const VkSubmitInfo& submit, VkFence fence) {
    // A null mutex means the caller does not share the queue, so the submit goes unlocked.
    if (!queue.queueMutex) return vkQueueSubmit(queue.queue, 1, &submit, fence);
    std::lock_guard<std::mutex> lock(*queue.queueMutex);
    return vkQueueSubmit(queue.queue, 1, &submit, fence);
}

}  // namespace

void endOneShot(const OneShotQueue& queue, VkCommandBuffer cmd) {
    const VkDevice device = queue.device;
    if (!vkCheckResult(vkEndCommandBuffer(cmd), "vkEndCommandBuffer")) {
        vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
        throw std::runtime_error("failed to record command buffer!");
    }
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    // The idle wait holds the lock from submit to vkQueueWaitIdle. While it waits, no other thread
    // can submit to this queue.
    if (queue.wait == OneShotWait::QueueIdle) {
        std::unique_lock<std::mutex> lock;
        if (queue.queueMutex) lock = std::unique_lock<std::mutex>(*queue.queueMutex);
        if (!vkCheckResult(vkQueueSubmit(queue.queue, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit")) {
            vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
            throw std::runtime_error("failed to submit one-shot command buffer!");
        }
        // On a failed wait the lock is released as the exception leaves, but the command buffer is
        // kept because it may still run.
        if (!vkCheckResult(vkQueueWaitIdle(queue.queue), "vkQueueWaitIdle"))
            throw OneShotStillRunning("failed to wait for the graphics queue!");
        // The lock is dropped before freeing, since freeing needs only the pool.
        lock = {};
        vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
        return;
    }
    // The fence path lets just this submission be waited on, instead of the whole queue.
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    if (!vkCheckResult(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence")) {
        vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
        throw std::runtime_error("failed to create upload fence!");
    }
    if (!vkCheckResult(submitLocked(queue, submit, fence), "vkQueueSubmit")) {
        vkDestroyFence(device, fence, nullptr);
        vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
        throw std::runtime_error("failed to submit one-shot command buffer!");
    }
    // The wait needs no queue lock: the frames keep submitting and presenting meanwhile.
    if (!vkCheckResult(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences"))
        throw OneShotStillRunning("failed to wait for an upload!");
    vkDestroyFence(device, fence, nullptr);
    vkFreeCommandBuffers(device, queue.pool, 1, &cmd);
}

void setWholeViewport(VkCommandBuffer cmd, VkExtent2D extent) {
    // Viewport depth runs from 0 to 1. The scissor covers the same full rectangle.
    const VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
}

void recordImageBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                        const LayoutTransition& t, VkImageAspectFlags aspect, uint32_t levels) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Starts at mip level 0 on one array layer, covering the given level count.
    barrier.subresourceRange = {aspect, 0, levels, 0, 1};
    barrier.srcAccessMask = t.srcAccess;
    barrier.dstAccessMask = t.dstAccess;
    // No dependency flags and no memory or buffer barriers, just this one image barrier between
    // the transition's stages.
    vkCmdPipelineBarrier(cmd, t.srcStage, t.dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

void uploadImageLevels(const GpuDevice& gpu, const OneShotQueue& queue, VkImage image,
                       const std::vector<ImageLevel>& levels) {
    if (levels.empty()) throw std::invalid_argument("an image upload needs a level");
    const uint32_t levelCount = static_cast<uint32_t>(levels.size());
    std::vector<VkBufferImageCopy> regions(levelCount);
    VkDeviceSize total = 0;
    // Levels are packed back to back in one staging buffer. Sizes 64, 16 and 4 give offsets 0, 64
    // and 80 and a total of 84 bytes. A zero row length and image height mean tightly packed rows.
    for (uint32_t i = 0; i < levelCount; ++i) {
        regions[i].bufferOffset = total;
        regions[i].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        regions[i].imageExtent = {levels[i].width, levels[i].height, 1};
        total += levels[i].size;
    }
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    // Host-coherent memory makes the memcpy visible to the copy without an explicit flush.
    makeBuffer(gpu, total, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
               VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
    try {
        auto* mapped = static_cast<unsigned char*>(mapWhole(gpu.device, stagingMemory, total));
        for (uint32_t i = 0; i < levelCount; ++i)
            std::memcpy(mapped + regions[i].bufferOffset, levels[i].bytes, levels[i].size);
        vkUnmapMemory(gpu.device, stagingMemory);
        LayoutTransition toDst;
        LayoutTransition toRead;
        // The two transitions come from the shared table, so their masks and stages stay
        // consistent with other image uploads.
        layoutTransitionFor(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst);
        layoutTransitionFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, toRead);
        toRead.dstStage |= VK_PIPELINE_STAGE_VERTEX_SHADER_BIT;  // terrain textures are read by vertex shaders too
        VkCommandBuffer cmd = beginOneShot(queue);
        // The first barrier discards old contents (UNDEFINED) before the copy writes all levels.
        // The second makes those writes visible to shader reads.
        recordImageBarrier(cmd, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, toDst,
                           VK_IMAGE_ASPECT_COLOR_BIT, levelCount);
        vkCmdCopyBufferToImage(cmd, staging, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, levelCount, regions.data());
        recordImageBarrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                           toRead, VK_IMAGE_ASPECT_COLOR_BIT, levelCount);
        endOneShot(queue, cmd);
    } catch (const OneShotStillRunning&) {
        throw;  // the copy may still read the staging buffer
    } catch (...) {
        freeBuffer(gpu.device, staging, stagingMemory);
        throw;
    }
    // Reached only after endOneShot has waited for the copy, so the staging memory is no longer
    // read.
    freeBuffer(gpu.device, staging, stagingMemory);
}
