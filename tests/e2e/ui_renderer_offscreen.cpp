// The user-interface draw-data renderer on a real Vulkan device (lavapipe in CI) with validation on,
// without a window: a recorded ImGui frame (a window with text, filled rectangles, a clipped command,
// two pictures, a user callback followed by a render-state reset) drawn into an offscreen image that
// is read back and checked pixel by pixel; then a frame large enough to grow the per-frame buffers;
// then a frame after one picture was removed. Argument: the folder of the compiled shaders.
// Prints one line per failed check and "ui_renderer: PASS" at the end; exit 0 only when every check
// held and the validation layer said nothing; 77 when the machine has no Vulkan device.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <imgui.h>
#include <vulkan/vulkan.h>

#include "render/vk_check.h"
#include "ui/UiImage.h"
#include "ui/ui_renderer.h"

namespace {

// The edge of the offscreen target. Every coordinate drawn or checked below lies in 0..127, and
// the readback size is kSize * kSize * 4 bytes.
constexpr uint32_t kSize = 128;  // offscreen image edge, pixels
// The target and both pictures share this 8-bit UNORM format, so the bytes stored are not
// sRGB-encoded.
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;

// Counts failed checks; run returns 1 when any check failed.
int failures = 0;
// Incremented by onValidation. Any message fails the run at its last check, even when every pixel
// was right.
int validationMessages = 0;

// Flushes after each failure so its line stays in order with the validation messages on stderr.
void check(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
}

// Called for warnings and errors of every message type, as the messenger's filters set up in
// createGpu. Returning VK_FALSE lets the call that raised the message go on; the message is only
// counted and printed.
VKAPI_ATTR VkBool32 VKAPI_CALL onValidation(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    ++validationMessages;
    std::fprintf(stderr, "validation layer: %s\n", data && data->pMessage ? data->pMessage : "");
    std::fflush(stderr);
    return VK_FALSE;
}

// Reads the whole file as bytes. It throws when the file cannot be opened, and main catches that
// and reports it as a FAIL line.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("failed to open file: " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds the Vulkan objects shared by every helper below. queueMutex is also handed to UiRenderer
// through setup.queueMutex, so its uploads and this file's submissions never use the queue at
// once.
struct Gpu {
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    uint32_t family = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    std::mutex queueMutex;

    // Returns the first memory type allowed by the bitmask that has all of the wanted flags.
    // Example: bits 0b0110, where only type 2 is host-visible, gives 2. When no type fits, it
    // throws.
    uint32_t memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const {
        VkPhysicalDeviceMemoryProperties props{};
        vkGetPhysicalDeviceMemoryProperties(physical, &props);
        for (uint32_t i = 0; i < props.memoryTypeCount; ++i)
            if ((bits & (1u << i)) && (props.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
        throw std::runtime_error("failed to find suitable memory type!");
    }
    VkDeviceMemory allocate(VkMemoryRequirements needs, VkMemoryPropertyFlags wanted) const {
        VkMemoryAllocateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        info.allocationSize = needs.size;
        info.memoryTypeIndex = memoryType(needs.memoryTypeBits, wanted);
        VkDeviceMemory memory = VK_NULL_HANDLE;
        vkCheck(vkAllocateMemory(device, &info, nullptr, &memory), "vkAllocateMemory", "failed to allocate memory!");
        return memory;
    }
    // A one-time primary command buffer from the shared pool, already begun. submitAndWait ends it
    // and frees it, so each buffer is used for a single submission.
    VkCommandBuffer beginCommands() const {
        VkCommandBufferAllocateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        info.commandPool = pool;
        info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        info.commandBufferCount = 1;
        VkCommandBuffer cmd = VK_NULL_HANDLE;
        vkCheck(vkAllocateCommandBuffers(device, &info, &cmd), "vkAllocateCommandBuffers",
                "failed to allocate command buffer!");
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkCheck(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "failed to begin command buffer!");
        return cmd;
    }
    // Submits with no fence and waits for the queue to go idle, all under the mutex. When this
    // returns the GPU work is finished, so the command buffer can be freed and staging or readback
    // memory reused or read.
    void submitAndWait(VkCommandBuffer cmd) {
        vkCheck(vkEndCommandBuffer(cmd), "vkEndCommandBuffer", "failed to end command buffer!");
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &cmd;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            vkCheck(vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit", "failed to submit!");
            vkCheck(vkQueueWaitIdle(queue), "vkQueueWaitIdle", "failed to wait for the queue!");
        }
        vkFreeCommandBuffers(device, pool, 1, &cmd);
    }
};

// Returns false when the machine has no Vulkan device with a graphics queue.
bool createGpu(Gpu& gpu) {
    // Makes a Vulkan 1.0 instance with the Khronos validation layer and debug utils. The messenger
    // info chained in pNext reports on instance creation and destruction, and the separate
    // messenger made below reports on everything in between.
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "ui_renderer_offscreen";
    app.apiVersion = VK_API_VERSION_1_0;
    const char* layer = "VK_LAYER_KHRONOS_validation";
    const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo{};
    messengerInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    messengerInfo.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = onValidation;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pNext = &messengerInfo;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = &layer;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
    vkCheck(vkCreateInstance(&info, nullptr, &gpu.instance), "vkCreateInstance",
            "failed to create instance with validation layers!");
    // The debug-utils entry points come from an extension, so they are looked up through the
    // instance by name.
    auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(gpu.instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!createMessenger) throw std::runtime_error("failed to set up debug messenger!");
    vkCheck(createMessenger(gpu.instance, &messengerInfo, nullptr, &gpu.messenger), "vkCreateDebugUtilsMessengerEXT",
            "failed to set up debug messenger!");

    uint32_t count = 0;
    vkCheckResult(vkEnumeratePhysicalDevices(gpu.instance, &count, nullptr), "vkEnumeratePhysicalDevices");
    std::vector<VkPhysicalDevice> devices(count);
    // The standard two-call enumeration. With no device the vector stays empty, the loop is
    // skipped and the function returns false.
    if (count) vkCheckResult(vkEnumeratePhysicalDevices(gpu.instance, &count, devices.data()), "vkEnumeratePhysicalDevices");
    // The first device with any graphics-capable queue family wins. The inner break leaves the
    // family loop, and the outer check then leaves the device loop.
    for (VkPhysicalDevice candidate : devices) {
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
        std::vector<VkQueueFamilyProperties> props(families);
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, props.data());
        for (uint32_t i = 0; i < families; ++i)
            if (props[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
                gpu.physical = candidate;
                gpu.family = i;
                break;
            }
        if (gpu.physical) break;
    }
    // Returns with the instance and messenger already made; run still calls destroyGpu to release
    // them.
    if (!gpu.physical) return false;

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = gpu.family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    // No device extensions or features are asked for; one graphics queue is all the renderer is
    // given.
    vkCheck(vkCreateDevice(gpu.physical, &deviceInfo, nullptr, &gpu.device), "vkCreateDevice",
            "failed to create logical device!");
    vkGetDeviceQueue(gpu.device, gpu.family, 0, &gpu.queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets command buffers be reset one by one; here each buffer is freed after its submission.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = gpu.family;
    vkCheck(vkCreateCommandPool(gpu.device, &poolInfo, nullptr, &gpu.pool), "vkCreateCommandPool",
            "failed to create command pool!");
    return true;
}

// Tears down in reverse order of creation. Each part is guarded by its handle, so this also works
// after createGpu stopped early with only an instance and messenger.
void destroyGpu(Gpu& gpu) {
    if (gpu.device) {
        vkDestroyCommandPool(gpu.device, gpu.pool, nullptr);
        vkDestroyDevice(gpu.device, nullptr);
    }
    if (gpu.messenger) {
        auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(gpu.instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroyMessenger) destroyMessenger(gpu.instance, gpu.messenger, nullptr);
    }
    if (gpu.instance) vkDestroyInstance(gpu.instance, nullptr);
}

// A barrier for the single mip level and layer of a colour image, with no queue-family transfer.
void imageBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                  VkAccessFlags dstAccess, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    b.srcAccessMask = srcAccess;
    b.dstAccessMask = dstAccess;
    vkCmdPipelineBarrier(cmd, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// A buffer in host-visible, coherent memory, so mapped writes and reads need no flush or
// invalidate. It keeps a reference to the Gpu and frees its handles in the destructor, so it must
// go before the device does.
struct HostBuffer {
    const Gpu& gpu;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size;
    HostBuffer(const Gpu& g, VkDeviceSize bytes, VkBufferUsageFlags usage) : gpu(g), size(bytes) {
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = bytes;
        info.usage = usage;
        vkCheck(vkCreateBuffer(gpu.device, &info, nullptr, &buffer), "vkCreateBuffer", "failed to create buffer!");
        VkMemoryRequirements needs{};
        vkGetBufferMemoryRequirements(gpu.device, buffer, &needs);
        memory = gpu.allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        vkCheck(vkBindBufferMemory(gpu.device, buffer, memory, 0), "vkBindBufferMemory", "failed to bind memory!");
    }
    ~HostBuffer() {
        vkDestroyBuffer(gpu.device, buffer, nullptr);
        vkFreeMemory(gpu.device, memory, nullptr);
    }
    // Maps the whole buffer; call unmap before the buffer is mapped again.
    void* map() {
        void* p = nullptr;
        vkCheck(vkMapMemory(gpu.device, memory, 0, size, 0, &p), "vkMapMemory", "failed to map memory!");
        return p;
    }
    void unmap() { vkUnmapMemory(gpu.device, memory); }
};

// A sampled 2D image with its view, filled with one colour.
struct Picture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// A 4 x 4 picture of one colour, uploaded through a staging buffer. The 32-bit value is written as
// is, so on a little-endian host IM_COL32's R-in-the-low-byte packing lands as R, G, B, A bytes,
// matching R8G8B8A8.
Picture makePicture(Gpu& gpu, uint32_t rgba) {
    Picture p;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kFormat;
    info.extent = {4, 4, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    vkCheck(vkCreateImage(gpu.device, &info, nullptr, &p.image), "vkCreateImage", "failed to create image!");
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(gpu.device, p.image, &needs);
    p.memory = gpu.allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkCheck(vkBindImageMemory(gpu.device, p.image, p.memory, 0), "vkBindImageMemory", "failed to bind image memory!");
    // 16 texels at 4 bytes each is 64 bytes.
    HostBuffer staging(gpu, 4 * 4 * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    auto* texels = static_cast<uint32_t*>(staging.map());
    for (int i = 0; i < 16; ++i) texels[i] = rgba;
    staging.unmap();
    VkCommandBuffer cmd = gpu.beginCommands();
    // Moving from UNDEFINED discards any old contents, which is harmless because the copy fills
    // all 16 texels.
    imageBarrier(cmd, p.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {4, 4, 1};
    vkCmdCopyBufferToImage(cmd, staging.buffer, p.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Leaves the picture in SHADER_READ_ONLY_OPTIMAL, the layout that run passes to addTexture.
    imageBarrier(cmd, p.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    // The wait means the staging buffer is idle when it is destroyed at the end of this function.
    gpu.submitAndWait(cmd);
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = p.image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = kFormat;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCheck(vkCreateImageView(gpu.device, &viewInfo, nullptr, &p.view), "vkCreateImageView",
            "failed to create image view!");
    return p;
}

// Works on handles made by makePicture; run calls it only after the renderer that sampled the
// picture is destroyed.
void destroyPicture(const Gpu& gpu, Picture& p) {
    vkDestroyImageView(gpu.device, p.view, nullptr);
    vkDestroyImage(gpu.device, p.image, nullptr);
    vkFreeMemory(gpu.device, p.memory, nullptr);
}

// The offscreen colour target, its render pass and framebuffer, and a buffer to read it back into.
struct Target {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkRenderPass pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

// The image can be a colour attachment and a copy source. The pass clears on load, stores, and
// ends in TRANSFER_SRC_OPTIMAL, so renderFrame can copy from it without a barrier of its own.
Target makeTarget(const Gpu& gpu) {
    Target t;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kFormat;
    info.extent = {kSize, kSize, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    vkCheck(vkCreateImage(gpu.device, &info, nullptr, &t.image), "vkCreateImage", "failed to create image!");
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(gpu.device, t.image, &needs);
    t.memory = gpu.allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkCheck(vkBindImageMemory(gpu.device, t.image, t.memory, 0), "vkBindImageMemory", "failed to bind image memory!");
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = t.image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = kFormat;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCheck(vkCreateImageView(gpu.device, &viewInfo, nullptr, &t.view), "vkCreateImageView",
            "failed to create image view!");

    VkAttachmentDescription colour{};
    colour.format = kFormat;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // UNDEFINED is enough because every pass clears the target, so nothing from the previous frame
    // is kept.
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &ref;
    // The copy after the pass reads what the pass wrote.
    VkSubpassDependency after{};
    after.srcSubpass = 0;
    after.dstSubpass = VK_SUBPASS_EXTERNAL;
    after.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    after.dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    after.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    after.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    VkRenderPassCreateInfo passInfo{};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = 1;
    passInfo.pAttachments = &colour;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    passInfo.dependencyCount = 1;
    passInfo.pDependencies = &after;
    vkCheck(vkCreateRenderPass(gpu.device, &passInfo, nullptr, &t.pass), "vkCreateRenderPass",
            "failed to create render pass!");
    // UiRenderer builds its pipeline for this pass (setup.renderPass), and this framebuffer binds
    // the target's view to it.
    VkFramebufferCreateInfo fbInfo{};
    fbInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    fbInfo.renderPass = t.pass;
    fbInfo.attachmentCount = 1;
    fbInfo.pAttachments = &t.view;
    fbInfo.width = kSize;
    fbInfo.height = kSize;
    fbInfo.layers = 1;
    vkCheck(vkCreateFramebuffer(gpu.device, &fbInfo, nullptr, &t.framebuffer), "vkCreateFramebuffer",
            "failed to create framebuffer!");
    return t;
}

// Reverse order of makeTarget.
void destroyTarget(const Gpu& gpu, Target& t) {
    vkDestroyFramebuffer(gpu.device, t.framebuffer, nullptr);
    vkDestroyRenderPass(gpu.device, t.pass, nullptr);
    vkDestroyImageView(gpu.device, t.view, nullptr);
    vkDestroyImage(gpu.device, t.image, nullptr);
    vkFreeMemory(gpu.device, t.memory, nullptr);
}

// A callback that spoils the transform: only a render-state reset after it brings drawing back.
UiRenderer* spoilRenderer = nullptr;
// Set by renderFrame before ui.render, so spoilTransform records into the command buffer that is
// being filled.
VkCommandBuffer spoilCommands = VK_NULL_HANDLE;
int spoilCalls = 0;
// Counts every call, and pushes only when its user data is &spoilCalls, which is what firstFrame
// passes. The white rectangle drawn after the reset callback is checked at (30, 116), so it shows
// only if the renderer restores its own push constants after the reset.
void spoilTransform(const ImDrawList*, const ImDrawCmd* cmd) {
    ++spoilCalls;
    if (cmd->UserCallbackData != &spoilCalls) return;
    const float zero[4] = {0.0f, 0.0f, 5.0f, 5.0f};  // everything far outside the clip volume
    vkCmdPushConstants(spoilCommands, spoilRenderer->pipelineLayout(), VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(zero),
                       zero);
}

// Renders the current ImGui draw data into the target with frame slot `slot` and reads it back.
std::vector<uint8_t> renderFrame(Gpu& gpu, UiRenderer& ui, Target& target, uint32_t slot) {
    // 128 * 128 * 4 = 65536 bytes, made for each frame and freed on return, after the wait.
    HostBuffer readback(gpu, VkDeviceSize(kSize) * kSize * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    VkCommandBuffer cmd = gpu.beginCommands();
    VkClearValue clear{};
    // Opaque black, so any pixel nothing draws on reads back as kBlack.
    clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = target.pass;
    begin.framebuffer = target.framebuffer;
    begin.renderArea = {{0, 0}, {kSize, kSize}};
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
    // Set before render so that a callback recorded inside render sees this frame's renderer and
    // command buffer.
    spoilRenderer = &ui;
    spoilCommands = cmd;
    // The slot picks which per-frame buffer set the renderer fills; run alternates between slots 0
    // and 1.
    check(ui.render(ImGui::GetDrawData(), cmd, slot, VkExtent2D{kSize, kSize}), "draw data recorded");
    vkCmdEndRenderPass(cmd);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {kSize, kSize, 1};
    // The render pass's final layout and its outgoing dependency already put the image in
    // TRANSFER_SRC_OPTIMAL and made its writes visible to this copy.
    vkCmdCopyImageToBuffer(cmd, target.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &region);
    // Makes the copy's writes visible to host reads of the mapped buffer once submitAndWait has
    // waited.
    VkBufferMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = readback.buffer;
    toHost.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1, &toHost, 0,
                         nullptr);
    gpu.submitAndWait(cmd);
    // The copy leaves row length and image height at 0, so rows are packed tightly and pixel (x,
    // y) starts at byte (y * 128 + x) * 4.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    std::memcpy(pixels.data(), readback.map(), pixels.size());
    readback.unmap();
    return pixels;
}

// Packs the four bytes back with R in the low byte, like IM_COL32, so a pixel compares directly
// with kRed and the other colours. Example: bytes 255, 0, 0, 255 give 0xFF0000FF.
uint32_t pixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t i = (size_t(y) * kSize + size_t(x)) * 4;
    return uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16 |
           uint32_t(pixels[i + 3]) << 24;
}

// Compares all four channels, alpha included. Example: a read of 0xFF0000FD against kRed differs
// by 2 in R and still passes.
void expectPixel(const std::vector<uint8_t>& pixels, int x, int y, uint32_t expected, const char* what) {
    const uint32_t got = pixelAt(pixels, x, y);
    // Channels within 2 of the expected value.
    bool close = true;
    for (int c = 0; c < 4; ++c) {
        const int a = int((got >> (8 * c)) & 0xFF);
        const int b = int((expected >> (8 * c)) & 0xFF);
        if (a - b > 2 || b - a > 2) close = false;
    }
    char line[200];
    // The message is always formatted; check prints it only when the pixel is not close.
    std::snprintf(line, sizeof(line), "%s at (%d, %d): 0x%08X, wanted 0x%08X", what, x, y, got, expected);
    check(close, line);
}

constexpr uint32_t kBlack = IM_COL32(0, 0, 0, 255);
constexpr uint32_t kRed = IM_COL32(255, 0, 0, 255);
constexpr uint32_t kBlue = IM_COL32(0, 0, 255, 255);
constexpr uint32_t kGreen = IM_COL32(0, 255, 0, 255);
constexpr uint32_t kYellow = IM_COL32(255, 255, 0, 255);
constexpr uint32_t kWhite = IM_COL32(255, 255, 255, 255);

// A display size equal to the target makes ImGui coordinates map one to one onto target pixels.
void beginFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(kSize), float(kSize));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
}

// Each shape is placed so that every point checked in run falls well inside exactly one shape. The
// red picture is drawn again after the blue one, at (119, 85), to show that the renderer binds the
// first texture again rather than keeping the last one.
void firstFrame(ImTextureID red, ImTextureID blue) {
    beginFrame();
    ImGui::SetNextWindowPos(ImVec2(2, 2));
    ImGui::SetNextWindowSize(ImVec2(60, 50));
    // With no title bar and no background, only the text's glyphs are drawn in this window. run
    // counts them as bright pixels in 2..61 x 2..51.
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground);
    ImGui::Text("HHH");
    ImGui::End();
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    bg->AddRectFilled(ImVec2(70, 5), ImVec2(120, 25), kGreen);
    // With intersect false the clip rectangle replaces the current one, so the yellow fill shows
    // only over x 70..94 and y 30..49.
    bg->PushClipRect(ImVec2(70, 30), ImVec2(95, 50), false);
    bg->AddRectFilled(ImVec2(70, 30), ImVec2(120, 50), kYellow);
    bg->PopClipRect();
    bg->AddImage(red, ImVec2(10, 70), ImVec2(50, 100));
    bg->AddImage(blue, ImVec2(70, 70), ImVec2(110, 100));
    bg->AddImage(red, ImVec2(112, 70), ImVec2(126, 100));  // back to the first picture
    // The spoiling callback comes first and the reset second, so the white rectangle tests that
    // the reset undoes the spoiled state.
    bg->AddCallback(spoilTransform, &spoilCalls);
    bg->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    bg->AddRectFilled(ImVec2(10, 108), ImVec2(50, 124), kWhite);
    ImGui::Render();
}

// A 64 x 64 grid of 2 x 2 squares, each its own colour: far more vertices than the first buffers hold.
uint32_t gridColour(int gx, int gy) { return IM_COL32(gx * 4, gy * 4, (gx + gy) * 2, 255); }

// 4096 rectangles at 4 vertices and 6 indices each give 16384 vertices and 24576 indices, which
// forces the per-frame buffers to grow. Example colour: square (17, 40) is R 68, G 160, B 114.
void gridFrame() {
    beginFrame();
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    for (int gy = 0; gy < 64; ++gy)
        for (int gx = 0; gx < 64; ++gx)
            bg->AddRectFilled(ImVec2(float(gx * 2), float(gy * 2)), ImVec2(float(gx * 2 + 2), float(gy * 2 + 2)),
                              gridColour(gx, gy));
    ImGui::Render();
}

// Builds the device, target, pictures and sampler; runs three frames through UiRenderer and checks
// their pixels; then tears everything down in reverse. It returns 77 when there is no device, 1 on
// any failure and 0 otherwise.
int run(const std::string& shaderDir) {
    Gpu gpu;
    if (!createGpu(gpu)) {
        std::printf("ui_renderer: no Vulkan device\n");
        // Frees the instance and messenger that createGpu made before it found no device.
        destroyGpu(gpu);
        return 77;
    }
    Target target = makeTarget(gpu);
    Picture red = makePicture(gpu, kRed);
    Picture blue = makePicture(gpu, kBlue);
    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // Nearest filtering reads each texel of the tiny pictures exactly, so quadrant edges do not
    // blend into the checked pixels.
    samplerInfo.magFilter = VK_FILTER_NEAREST;
    samplerInfo.minFilter = VK_FILTER_NEAREST;
    samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxAnisotropy = 1.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(gpu.device, &samplerInfo, nullptr, &sampler), "vkCreateSampler",
            "failed to create texture sampler!");

    ImGui::CreateContext();
    // No ini file is read or written, so no earlier run can move the window.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    {
        UiRenderer ui;
        UiRendererSetup setup;
        setup.physicalDevice = gpu.physical;
        setup.device = gpu.device;
        setup.queue = gpu.queue;
        setup.queueMutex = &gpu.queueMutex;
        setup.commandPool = gpu.pool;
        setup.renderPass = target.pass;
        setup.subpass = 0;
        setup.samples = VK_SAMPLE_COUNT_1_BIT;
        // Two frame slots, the 0 and 1 that renderFrame is called with below.
        setup.frameCount = 2;
        // Room for the font atlas, the red and blue pictures and the uploaded picture.
        setup.maxTextures = 8;
        setup.vertexShader = readFile(shaderDir + "/imgui.vspv");
        setup.fragmentShader = readFile(shaderDir + "/imgui.fspv");
        ui.init(setup);
        // With vertex offsets announced, ImGui may split a large draw list into commands with a
        // nonzero VtxOffset; the grid frame draws through that path.
        check((ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0, "vertex offsets announced");
        ui.uploadFonts();
        // The atlas's texture id must be the renderer's font texture, or the panel's text could
        // not sample the glyphs.
        check(ImGui::GetIO().Fonts->TexID == ui.fontTexture() && ui.fontTexture() != nullptr, "font atlas texture id");
        const ImTextureID redId = ui.addTexture(sampler, red.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        const ImTextureID blueId = ui.addTexture(sampler, blue.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        // Ids must be nonzero and distinct so the two pictures bind different descriptors.
        check(redId && blueId && redId != blueId, "two distinct texture ids");

        firstFrame(redId, blueId);
        std::vector<uint8_t> pixels = renderFrame(gpu, ui, target, 0);
        expectPixel(pixels, 95, 15, kGreen, "filled rectangle");
        expectPixel(pixels, 80, 40, kYellow, "clipped rectangle inside its clip");
        // The clip ends at x 95 and y 50, exclusive, so (94, 49) is its last pixel inside.
        expectPixel(pixels, 94, 49, kYellow, "clipped rectangle's last pixel inside");
        expectPixel(pixels, 96, 40, kBlack, "clipped rectangle right of its clip");
        expectPixel(pixels, 110, 40, kBlack, "clipped rectangle right of its clip");
        expectPixel(pixels, 30, 85, kRed, "first picture");
        expectPixel(pixels, 90, 85, kBlue, "second picture");
        expectPixel(pixels, 119, 85, kRed, "first picture bound again");
        expectPixel(pixels, 60, 85, kBlack, "between the pictures");
        expectPixel(pixels, 30, 116, kWhite, "drawn after a callback and a render-state reset");
        // ImDrawCallback_ResetRenderState is handled by the renderer, not passed to
        // spoilTransform, so exactly one call is expected.
        check(spoilCalls == 1, "user callback called once, got " + std::to_string(spoilCalls));
        int textPixels = 0;
        // The background is black, so red above 150 inside the panel can only come from drawn
        // glyphs.
        for (int y = 2; y < 52; ++y)
            for (int x = 2; x < 62; ++x)
                if ((pixelAt(pixels, x, y) & 0xFF) > 150) ++textPixels;
        check(textPixels > 10, "window text drawn from the font atlas, bright pixels " + std::to_string(textPixels));

        gridFrame();
        // The first use of slot 1, with buffers that must grow to hold the grid.
        pixels = renderFrame(gpu, ui, target, 1);
        // Checks the centre pixel of each square at (gx * 2 + 1, gy * 2 + 1). Example: square (63,
        // 63) is pixel (127, 127), colour 252, 252, 252.
        for (const auto& [gx, gy] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{17, 40}, std::pair{63, 63}})
            expectPixel(pixels, gx * 2 + 1, gy * 2 + 1, gridColour(gx, gy), "grid square (grown buffers)");
        gridFrame();
        // Slot 0's buffers were sized by the small first frame, so this checks that the other slot
        // grows too.
        pixels = renderFrame(gpu, ui, target, 0);
        expectPixel(pixels, 127, 127, gridColour(63, 63), "grid square in the other frame slot");

        // A removed picture's id is gone; the other still draws, and so does a picture of the cache's
        // upload hook (sRGB, four quadrants of 2 x 2 texels).
        ui.removeTexture(blueId);
        // Texel bytes go in as uint32 values, with the same little-endian byte order as
        // makePicture. Rows 0..1 are red then green, rows 2..3 blue then white.
        std::vector<uint32_t> quadrants(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                quadrants[size_t(y * 4 + x)] = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
        UiImage picture;
        // Width and height are both 4, so the aspect checked below is 4 / 4 = 1.
        ui.uploadImage(reinterpret_cast<const unsigned char*>(quadrants.data()), 4, 4, picture);
        check(picture.textureId && picture.image && picture.view && picture.sampler && picture.memory,
              "uploaded picture complete");
        check(picture.aspect == 1.0f, "uploaded picture's aspect");
        beginFrame();
        // Red covers 0..63 x 0..63 and the uploaded picture covers 64..127 x 64..127, each
        // quadrant 32 px. The points 80 and 112 fall in the middle of the quadrants.
        ImGui::GetBackgroundDrawList()->AddImage(redId, ImVec2(0, 0), ImVec2(64, 64));
        ImGui::GetBackgroundDrawList()->AddImage(picture.textureId, ImVec2(64, 64), ImVec2(128, 128));
        ImGui::Render();
        pixels = renderFrame(gpu, ui, target, 1);
        expectPixel(pixels, 32, 32, kRed, "picture after another was removed");
        expectPixel(pixels, 80, 80, kRed, "uploaded picture, top left");
        expectPixel(pixels, 112, 80, kGreen, "uploaded picture, top right");
        expectPixel(pixels, 80, 112, kBlue, "uploaded picture, bottom left");
        expectPixel(pixels, 112, 112, kWhite, "uploaded picture, bottom right");
        // The top-right 64..127 x 0..63 area is covered by neither picture, so it stays the clear
        // colour.
        expectPixel(pixels, 100, 20, kBlack, "nothing else drawn");
        ui.destroyImage(picture);
        // destroyImage clears the handles and id but leaves aspect at 1.
        check(!picture.textureId && !picture.image && picture.aspect == 1.0f, "destroyed picture emptied");

        // No submitted work may still use the renderer's buffers or descriptors when it destroys
        // them.
        vkDeviceWaitIdle(gpu.device);
        ui.destroy();
    }
    ImGui::DestroyContext();
    // Destroyed after the renderer, whose descriptors referred to this sampler and these views.
    vkDestroySampler(gpu.device, sampler, nullptr);
    destroyPicture(gpu, red);
    destroyPicture(gpu, blue);
    destroyTarget(gpu, target);
    destroyGpu(gpu);
    // Checked after destroyGpu, so messages raised during teardown count as well.
    check(validationMessages == 0, "validation layer messages: " + std::to_string(validationMessages));
    if (failures == 0) std::printf("ui_renderer: PASS\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Without the shader folder it prints usage and returns 2. A runtime error thrown in run, such as
// a missing shader file or no fitting memory type, becomes a FAIL line and exit 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_renderer_offscreen <compiled shader folder>\n");
        return 2;
    }
    try {
        return run(argv[1]);
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        return 1;
    }
}
