// Brings the renderer up (with its scene) on a real Vulkan device in a small window and checks the
// resource helpers by uploading data and reading it back, then a window resize, then the teardown.
// Run from a folder that holds the content (misc/, model/, skybox/) and shaders/Compiled/, under an
// X server. Prints one line per failed check and "roundtrip: PASS" at the end; exit 0 only when
// every check held.
// With the argument "single-sample" the graphics level is one the user chose, with antialiasing off,
// so the main pass runs without a multisampled target.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>

#include "e2e_window.h"
#include "render/HelloTriangleApplication.h"
#include "render/scene_geometry.h"
#include "render/renderer.h"
#include "sim/model_cfg.h"

namespace {

// Fills `size` bytes from the seed in a fixed way, so each neighbouring byte differs by 7 and a
// copy landing at a wrong offset fails the compare. The i >> 8 term adds one more every 256 bytes,
// so a shift of exactly 256 bytes does not repeat the data. With seed 3, byte 0 is 3 and byte 1 is
// 10, while byte 256 is (3 + 1792 + 1) mod 256 = 4 rather than 3.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// A host-visible buffer the device can copy into, for reading results back.
struct HostBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;

    // Host-visible and coherent memory lets read and write map the buffer without explicit flushes
    // or invalidates. The usage defaults to transfer destination for read-backs, and staging
    // uploads pass TRANSFER_SRC instead.
    explicit HostBuffer(VkDeviceSize bytes, VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT) : size(bytes) {
        app.createBuffer(bytes, usage, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, buffer,
                         memory);
    }
    // Gives the buffer and its memory back when the object leaves scope, so every HostBuffer must
    // be gone before app.device is destroyed.
    ~HostBuffer() {
        vkDestroyBuffer(app.device, buffer, nullptr);
        vkFreeMemory(app.device, memory, nullptr);
    }
    // Maps the whole buffer and copies all `size` bytes out. Callers compare the result with what
    // they uploaded, which only means something once the copy into this buffer has finished.
    std::vector<uint8_t> read() {
        std::vector<uint8_t> out(size_t(size), 0);
        void* p = app.mapMemory(memory, size);
        std::memcpy(out.data(), p, out.size());
        vkUnmapMemory(app.device, memory);
        return out;
    }
    // Copies data.size() bytes in at offset zero, so the data must not be larger than the buffer.
    // Callers size both from the same vector.
    void write(const std::vector<uint8_t>& data) {
        void* p = app.mapMemory(memory, size);
        std::memcpy(p, data.data(), data.size());
        vkUnmapMemory(app.device, memory);
    }
};

// Both stages are TRANSFER, so this barrier orders one copy against a later copy and not against
// shader use. It covers every mip level, from mip 0 up, of the first `layers` array layers.
void imageBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                  VkAccessFlags dstAccess, uint32_t layers) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0, layers};
    b.srcAccessMask = srcAccess;
    b.dstAccessMask = dstAccess;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr,
                         1, &b);
}

// Uploads a 1000-byte pattern to device-local memory, copies it back into host memory and compares
// the two. It then checks that a zero-byte upload leaves both handles untouched.
void bufferRoundTrip() {
    const std::vector<uint8_t> data = pattern(1000, 3);
    VkBuffer deviceBuffer = VK_NULL_HANDLE;
    VkDeviceMemory deviceMemory = VK_NULL_HANDLE;
    app.createDeviceLocalBuffer(data.data(), data.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, deviceBuffer, deviceMemory);
    check(deviceBuffer != VK_NULL_HANDLE, "device-local buffer created");
    HostBuffer back(data.size());
    // The read-back follows directly, so the compare holds only if the copy has completed by the
    // time copyBuffer returns.
    app.copyBuffer(deviceBuffer, back.buffer, data.size());
    check(back.read() == data, "buffer bytes read back equal the uploaded ones");
    // The buffer made by createDeviceLocalBuffer is released by hand, since no HostBuffer owns it.
    vkDestroyBuffer(app.device, deviceBuffer, nullptr);
    vkFreeMemory(app.device, deviceMemory, nullptr);

    VkBuffer untouched = VK_NULL_HANDLE;
    VkDeviceMemory untouchedMemory = VK_NULL_HANDLE;
    // Same source pointer but a size of zero. Both handles start as VK_NULL_HANDLE, so the check
    // can see that nothing was written into them.
    app.createDeviceLocalBuffer(data.data(), 0, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, untouched, untouchedMemory);
    check(untouched == VK_NULL_HANDLE && untouchedMemory == VK_NULL_HANDLE, "an empty upload creates nothing");
}

// Buffers made while frames run take the first memory preference the device meets and fail as a
// result, never a throw.
void preferredMemoryBuffers() {
    const VkMemoryPropertyFlags lazy = VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT;  // never host-visible
    const VkMemoryPropertyFlags coherent = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkMemoryPropertyFlags granted = 0;
    // tryMakeBuffer returns a message on failure or null on success, and writes the flags of the
    // memory type it used into `granted`. Here the lazy preference cannot serve, so the check
    // expects the coherent one, with both the HOST_VISIBLE and HOST_COHERENT bits present in
    // `granted`.
    const char* failure =
        tryMakeBuffer(app.gpuDevice(), 4096, VK_BUFFER_USAGE_TRANSFER_DST_BIT, {lazy, coherent}, buffer, memory, &granted);
    check(!failure && buffer && memory && (granted & coherent) == coherent,
          "a buffer takes the second memory preference when the first is not to be had");
    // Releases the first buffer before the same variables are reused for the second call.
    freeBuffer(app.device, buffer, memory);
    // With only the lazy preference there is nothing to fall back on, so the check expects the
    // exact message and both outputs null.
    failure = tryMakeBuffer(app.gpuDevice(), 4096, VK_BUFFER_USAGE_TRANSFER_DST_BIT, {lazy}, buffer, memory, &granted);
    check(failure && std::string(failure) == "failed to find suitable memory type!" && !buffer && !memory,
          "no memory type for any preference fails with nothing kept");
}

// Writes 8 x 8 RGBA texels (256 bytes) through a staging buffer into an optimal-tiling image and
// copies them back in the same command buffer. It then checks that a layout pair the helper does
// not handle is refused.
void imageRoundTrip() {
    const uint32_t side = 8;
    const std::vector<uint8_t> texels = pattern(side * side * 4, 11);
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    app.createImage(side, side, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                    image, memory);
    // The copy below is recorded with TRANSFER_DST_OPTIMAL, so the image must be moved out of
    // UNDEFINED first.
    app.transitionImageLayout(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    HostBuffer up(texels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    up.write(texels);
    HostBuffer back(texels.size());
    VkCommandBuffer cmd = app.beginSingleTimeCommands();
    VkBufferImageCopy region{};
    // Mip 0, layer 0, one layer. Row length and image height are left at zero, meaning tightly
    // packed rows: 8 * 4 = 32 bytes per row in both buffers.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {side, side, 1};
    vkCmdCopyBufferToImage(cmd, up.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Makes the copy's writes visible to the following read and moves the image to
    // TRANSFER_SRC_OPTIMAL. Without it, the read-back could see the image's old contents.
    imageBarrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, 1);
    vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, back.buffer, 1, &region);
    app.endSingleTimeCommands(cmd);
    check(back.read() == texels, "image texels read back equal the uploaded ones");

    bool refused = false;
    try {
        // Only an invalid_argument carrying exactly this message counts as a refusal. Any other
        // exception type goes on to main's catch and is reported as a helper throw.
        app.transitionImageLayout(image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    } catch (const std::invalid_argument& e) {
        refused = std::string(e.what()) == "unsupported layout transition!";
    }
    check(refused, "an unknown layout pair is refused with \"unsupported layout transition!\"");
    vkDestroyImage(app.device, image, nullptr);
    vkFreeMemory(app.device, memory, nullptr);
}

// Uploads a two-level cubemap through copyBufferToCubemap and reads it back with its own copy
// regions, then reorders the staged bytes to match.
void cubemapRoundTrip() {
    // Two levels (4 x 4 and 2 x 2) of six faces, staged face after face with each face's levels together.
    const uint32_t side = 4, levels = 2;
    // Face 6, level 0 is the offset just past the last face, which serves as the whole staging
    // size. Each face holds 4*4*4 + 2*2*4 = 80 bytes, so six faces take 480 bytes.
    const std::vector<uint8_t> staged = pattern(size_t(cubeStagingOffset(side, levels, 4, 6, 0)), 29);
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    app.createImageCubemap(side, side, levels, 6, VK_FORMAT_R8G8B8A8_UNORM,
                           VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                           image, memory);
    HostBuffer up(staged.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    up.write(staged);
    VkCommandBuffer cmd = app.beginSingleTimeCommands();
    // Submitted on its own before copyBufferToCubemap, so the image is in TRANSFER_DST_OPTIMAL for
    // every level of all six layers when that call records its copies.
    imageBarrier(cmd, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                 VK_ACCESS_TRANSFER_WRITE_BIT, 6);
    app.endSingleTimeCommands(cmd);
    app.copyBufferToCubemap(up.buffer, image, side, 4, levels);
    // Read back level by level, the six layers of a level one after another.
    HostBuffer back(staged.size());
    cmd = app.beginSingleTimeCommands();
    imageBarrier(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, 6);
    VkBufferImageCopy regions[2]{};
    for (uint32_t level = 0; level < levels; ++level) {
        // Level 1 starts after all six level-0 faces: 4*4*4*6 = 384 bytes. The expression only
        // covers two levels, which matches the size of the regions array.
        regions[level].bufferOffset = level == 0 ? 0 : side * side * 4 * 6;
        regions[level].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 6};
        // Level 1 is 4 >> 1 = 2 texels on a side.
        regions[level].imageExtent = {side >> level, side >> level, 1};
    }
    vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, back.buffer, levels, regions);
    app.endSingleTimeCommands(cmd);
    // Reorders the staged bytes from face-major order (each face's levels together) into the
    // level-major order of the read-back. Level-0 faces land at 0, 64, ..., 320, and level-1 faces
    // at 384, 400, ..., 464.
    std::vector<uint8_t> expected;
    for (uint32_t level = 0; level < levels; ++level) {
        const size_t levelBytes = size_t(side >> level) * (side >> level) * 4;
        for (uint32_t face = 0; face < 6; ++face) {
            const auto at = staged.begin() + ptrdiff_t(cubeStagingOffset(side, levels, 4, face, level));
            expected.insert(expected.end(), at, at + ptrdiff_t(levelBytes));
        }
    }
    check(back.read() == expected, "six cubemap faces of two levels read back in layer order");
    vkDestroyImage(app.device, image, nullptr);
    vkFreeMemory(app.device, memory, nullptr);
}

// Checks mip counts under a texture size limit, the slot a texture loaded from a file takes even
// when the file is missing, and that creating a sampler appends it to the model's list.
void textures() {
    struct Case {
        uint32_t width, height;
        int32_t limit;
        uint32_t levels;
    };
    // For 1x1 the expected count is 1, and for 5x3 it is floor(log2 5) + 1 = 3. The 4096x1024 case
    // under a 2048 limit expects floor(log2 2048) + 1 = 12, so the limit and not the 4096 width
    // decides the count.
    const Case cases[] = {{1, 1, 8192, 1}, {5, 3, 8192, 3}, {4096, 1024, 2048, 12}};
    // Saved and put back after the loop, so the frames rendered later use the configured limit.
    const int32_t savedLimit = activeGraphics.modelTextures;
    for (const Case& c : cases) {
        activeGraphics.modelTextures = c.limit;
        const std::vector<uint8_t> pixels = pattern(size_t(c.width) * c.height * 4, 5);
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        const uint32_t levels = app.createTextureImage(pixels.data(), c.width, c.height, image, memory);
        check(levels == c.levels, "texture " + std::to_string(c.width) + "x" + std::to_string(c.height) + " has " +
                                      std::to_string(c.levels) + " levels (got " + std::to_string(levels) + ")");
        vkDestroyImage(app.device, image, nullptr);
        vkFreeMemory(app.device, memory, nullptr);
    }
    activeGraphics.modelTextures = savedLimit;

    TextureSet set;
    // The missing file is expected at index 0 and the real picture at 1. Both must add an image,
    // view and sampler, so a failed load still fills a slot.
    const uint32_t missing = app.createTextureFromFile("./misc/no-such-picture.png", VK_NULL_HANDLE, set, 0);
    const uint32_t intro = app.createTextureFromFile("./misc/intro_pc.png", VK_NULL_HANDLE, set, 256);
    check(missing == 0 && intro == 1 && set.images.size() == 2 && set.views.size() == 2 && set.samplers.size() == 2,
          "a missing picture still appends its white texture");
    // The set's four vectors run in parallel, so one index frees each texture's sampler, view,
    // image and memory.
    for (size_t i = 0; i < set.images.size(); ++i) {
        vkDestroySampler(app.device, set.samplers[i], nullptr);
        vkDestroyImageView(app.device, set.views[i], nullptr);
        vkDestroyImage(app.device, set.images[i], nullptr);
        vkFreeMemory(app.device, set.memories[i], nullptr);
    }
    // The extra sampler is destroyed and popped right after the check, so the model's list is as
    // before when the renderer cleans up.
    const size_t samplers = app.modelTextures.own.samplers.size();
    app.createTextureSampler();
    check(app.modelTextures.own.samplers.size() == samplers + 1, "createTextureSampler appends to the model's samplers");
    vkDestroySampler(app.device, app.modelTextures.own.samplers.back(), nullptr);
    app.modelTextures.own.samplers.pop_back();
}

void vertexBuffers() {
    std::vector<GimbalVertex> vertices(3);
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {{float(i), 0, 0}, {0, 1, 0}, {1, 1, 1, 1}};
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t count = 0;
    check(app.createVertexBuffer(vertices, buffer, memory, count) == 3 && count == 3 && buffer != VK_NULL_HANDLE,
          "three gimbal vertices make a buffer of three");
    VkBuffer kept = buffer;
    // The outputs still hold the first buffer. The check needs them unchanged, and that same
    // buffer is the one destroyed below.
    app.createVertexBuffer({}, buffer, memory, count);
    check(buffer == kept && count == 3, "an empty vertex list leaves the outputs as they were");
    vkDestroyBuffer(app.device, buffer, nullptr);
    vkFreeMemory(app.device, memory, nullptr);
}

// Nothing is compared afterwards: the test only needs clearDepthImage on a fresh 16x16 depth image
// to return without throwing.
void depthClear() {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    app.createImage(16, 16, VK_SAMPLE_COUNT_1_BIT, app.findDepthFormat(), VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                        VK_IMAGE_USAGE_SAMPLED_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, memory);
    app.clearDepthImage(image);
    vkDestroyImage(app.device, image, nullptr);
    vkFreeMemory(app.device, memory, nullptr);
}

void shaderFiles() {
    std::string message;
    try {
        // Only a runtime_error is caught here. If nothing throws, `message` stays empty and the
        // check fails, printing what was received.
        app.readShaderFile("./shaders/Compiled/no-such-shader.vspv");
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    check(message == "failed to open file: ./shaders/Compiled/no-such-shader.vspv",
          "a missing shader names its path (got \"" + message + "\")");
    const std::vector<unsigned char> code = app.readShaderFile(".//shaders/Compiled/ui.vspv");
    VkShaderModule module = app.createShaderModule(code);
    check(module != VK_NULL_HANDLE, "the loading-screen shader makes a module");
    vkDestroyShaderModule(app.device, module, nullptr);
}

// The GPU choice's settled values: the sample count, and on a GPU that is not a dedicated one with no
// graphics level chosen, the lighter default.
void gpuChoice(const Settings& settings, bool singleSample) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(app.physicalDevice, &props);
    // The lighter default is expected only when the graphics level was not chosen by the user,
    // which the single-sample run marks, and the device is not a discrete GPU.
    const bool lighterDefault = !singleSample && props.deviceType != VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    check(app.gpuChoice.inUse == props.deviceName, "gpuInUse names the device in use");
    // The graphics level must be 3 exactly when the lighter default is expected. Both
    // lighterTerrain flags must also agree with it.
    check((settings.graphics == 3) == lighterDefault && activeGraphics.lighterTerrain == lighterDefault &&
              settings.graphics_user.lighterTerrain == lighterDefault,
          lighterDefault ? "the lighter default is applied" : "the chosen graphics level is kept");
    const bool cpuDefault = lighterDefault && props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    // In single-sample mode, or with a CPU device on the default level, the expectation is one
    // sample and no multisampled colour image or view.
    if (singleSample || cpuDefault) {
        check(app.gpuChoice.msaaSamples == VK_SAMPLE_COUNT_1_BIT && app.mainTargets.colorImage == VK_NULL_HANDLE &&
                  app.mainTargets.colorImageView == VK_NULL_HANDLE,
              singleSample ? "antialiasing off: one sample and no multisampled colour target"
                           : "a CPU device's default is single-sample: no multisampled colour target");
    } else {
        // In every other case the sample count in use must equal the device's maximum.
        check(int32_t(app.gpuChoice.msaaSamples) == app.gpuChoice.maxMsaaSamples, "the lighter default keeps the device's sample count");
    }
}

void shadowRenderPass() {
    check(app.shadowMaps.renderPass != VK_NULL_HANDLE && app.shadowMaps.sunFramebuffer != VK_NULL_HANDLE &&
              app.shadowMaps.discFramebuffer != VK_NULL_HANDLE,
          "the scene set-up makes the shadow render pass and both shadow framebuffers");
}

// Frames before and after the window changes size; the swap chain must follow.
void resize(SDL_Window* window) {
    // Three frames first, so the swap chain is in use before the size changes.
    for (int i = 0; i < 3; ++i) renderFrame();
    SDL_SetWindowSize(window, 800, 600);
    bool resized = false;
    // Up to 100 rounds, 10 ms apart, because the size-change event and the new swap-chain extent
    // can take several frames to arrive.
    for (int i = 0; i < 100 && !resized; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Only SIZE_CHANGED events are passed on; data1 and data2 carry the new width and
            // height.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                onWindowResized(uint32_t(event.window.data1), uint32_t(event.window.data2));
        }
        renderFrame();
        resized = app.swapChainExtent.width == 800 && app.swapChainExtent.height == 600;
        if (!resized) SDL_Delay(10);
    }
    check(resized, "the swap chain follows the window to 800x600 (now " + std::to_string(app.swapChainExtent.width) +
                       "x" + std::to_string(app.swapChainExtent.height) + ")");
    // A CPU device renders the scene at four fifths of each side (this device's images all take a blit).
    const VkExtent2D scene = app.mainTargets.sceneExtent;
    // A scene image is expected only on a CPU device. The scene is then 800 * 4/5 by 600 * 4/5 =
    // 640x480; otherwise it matches the window.
    const bool stretched = app.mainTargets.sceneImage != VK_NULL_HANDLE;
    check(stretched == app.gpuChoice.cpuDevice &&
              (stretched ? scene.width == 640 && scene.height == 480 : scene.width == 800 && scene.height == 600),
          "the main pass's targets follow the window (now " + std::to_string(scene.width) + "x" +
              std::to_string(scene.height) + ")");
    for (int i = 0; i < 3; ++i) renderFrame();
    check(!isRenderLoopStopped(), "the render loop runs on after the resize");
}

}  // namespace

int main(int argc, char** argv) {
    // Only an exact first argument of "single-sample" switches the mode; any further arguments are
    // ignored.
    const bool singleSample = argc > 1 && std::strcmp(argv[1], "single-sample") == 0;
    SDL_Window* window = openTestWindow("renderer round trip", 640, 480, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    auto heli = std::make_unique<HeliState>();
    Settings settings;
    CameraState camera;
    FlightParams params;
    InputState input;
    // Marks the graphics level as the user's own choice and sets the value the header describes as
    // antialiasing off. Both are set before loadModelCfg and initRenderer.
    if (singleSample) {
        settings.graphicsKeySeen = true;
        activeGraphics.antialiasing = 1;
    }
    loadModelCfg(&params, heli.get(), &settings);  // the scene loads the model it names
    // A failed set-up ends the run at once with exit code 1, so none of the later checks run.
    if (!initRenderer(window, 640, 480, heli.get(), &settings, &camera, &params, &input)) {
        std::printf("FAIL: renderer set-up\n");
        return 1;
    }
    check(app.frameControl.sceneReady && app.loadProgress == 100, "the scene is set up: progress 100 (progress " +
                                                         std::to_string(app.loadProgress) + ")");
    // One try around every helper test. A throw skips the remaining helpers and counts as one
    // failure, but the resize and the teardown still run.
    try {
        gpuChoice(settings, singleSample);
        shadowRenderPass();
        bufferRoundTrip();
        preferredMemoryBuffers();
        imageRoundTrip();
        cubemapRoundTrip();
        textures();
        vertexBuffers();
        depthClear();
        shaderFiles();
    } catch (const std::exception& e) {
        check(false, std::string("helper threw: ") + e.what());
    }
    // Runs after the helper tests, once the objects they made are destroyed, so only
    // renderer-owned resources are live during the resize.
    resize(window);
    cleanupRenderer();
    // After cleanupRenderer, the device and instance handles are expected to be reset to
    // VK_NULL_HANDLE.
    check(app.device == VK_NULL_HANDLE && app.instance == VK_NULL_HANDLE, "cleanup leaves no device or instance");
    SDL_DestroyWindow(window);
    SDL_Quit();
    // `failures` is the count kept by check. PASS is printed and 0 returned only when it is zero.
    if (failures == 0) std::printf("roundtrip: PASS\n");
    return failures == 0 ? 0 : 1;
}
