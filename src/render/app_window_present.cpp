// Members of the application class (HelloTriangleApplication.h): frames shown through the window's own pixel
// buffer on a CPU device. The frame loop keeps its order (acquire, record, submit, present); acquiring takes
// the slot's own image, and presenting shows the previous frame, whose copy is finished or nearly so, while
// the device renders this one.
#include "render/HelloTriangleApplication.h"

namespace {

// The window buffer's pixels are 32-bit B, G, R, X in memory, as the B8G8R8A8 images that stand in for the
// swap chain's; other layouts keep the swap chain.
bool windowPixelsMatchImages(const SDL_Surface* pixels) {
    return pixels && (pixels->format->format == SDL_PIXELFORMAT_RGB888 ||
                      pixels->format->format == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

// HALVEXAIR_SWAPCHAIN keeps the swap chain on a CPU device, so the tests can drive that path too. Runs once,
// at set-up: the console line says which way was taken, and why.
void HelloTriangleApplication::chooseWindowPresent() {
    std::string reason;
    windowPresent.active = chooseWindowPixelBuffer(
        gpuChoice.cpuDevice, std::getenv("HALVEXAIR_SWAPCHAIN") != nullptr, SDL_GetCurrentVideoDriver(),
        [this] {
            // Without the hint SDL would build the window buffer on an OpenGL texture, a second renderer on
            // the processor; with it the buffer is an X shared-memory image.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            return windowPixelsMatchImages(SDL_GetWindowSurface(window));
        },
        reason);
    std::printf("> Frames shown through %s (%s)\n",
                windowPresent.active ? "the window's pixel buffer" : "a Vulkan swap chain", reason.c_str());
    std::fflush(stdout);
}

void HelloTriangleApplication::createWindowImages() {
    SDL_Surface* pixels = SDL_GetWindowSurface(window);
    if (!windowPixelsMatchImages(pixels) || pixels->w <= 0 || pixels->h <= 0) {
        std::fprintf(stderr, "window pixels: %s\n", pixels ? "not 32-bit BGRX, or no size" : SDL_GetError());
        throw std::runtime_error("failed to create swap chain!");
    }
    swapChainImageFormat = VK_FORMAT_B8G8R8A8_SRGB;
    // Plain bytes, viewed as sRGB by every pass: the scene's stretch into them then filters the stored
    // bytes, which the processor does in about half the time of decoding four texels and encoding each
    // pixel, with a difference the eye cannot find at this scale.
    mainTargets.stretchFormat = unormTwin(swapChainImageFormat);
    swapChainExtent = {uint32_t(pixels->w), uint32_t(pixels->h)};
    swapChainImages.assign(MAX_FRAMES_IN_FLIGHT, VK_NULL_HANDLE);
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        makeImage(gpuDevice(),
                  {.width = swapChainExtent.width, .height = swapChainExtent.height,
                   .format = mainTargets.stretchFormat,
                   .usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                   .flags = VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT},
                  swapChainImages[i], windowPresent.imageMemory[i]);
    }
    readback.swapChainTransferSrc = true;
    mainTargets.windowTakesBlit = true;
    windowPresent.waitingSlot = -1;
}

void HelloTriangleApplication::destroyWindowImages() {
    for (VkImage image : swapChainImages) vkDestroyImage(device, image, nullptr);
    for (VkDeviceMemory& memory : windowPresent.imageMemory) {
        vkFreeMemory(device, memory, nullptr);
        memory = VK_NULL_HANDLE;
    }
    swapChainImages.clear();
    windowPresent.waitingSlot = -1;
}

// A window whose size no longer matches the images skips the frame and has them rebuilt.
void HelloTriangleApplication::showWaitingFrame(uint32_t slot) {
    const int32_t shown = windowPresent.waitingSlot;
    windowPresent.waitingSlot = readback.slots[slot].forWindow ? int32_t(slot) : -1;
    if (shown < 0) return;
    vkCheck(vkWaitForFences(device, 1, &frameControl.inFlight[shown], VK_TRUE, UINT64_MAX), "vkWaitForFences",
            "failed to wait for a frame!");
    const ReadbackSlot& copy = readback.slots[shown];
    makeReadbackVisible(copy);
    SDL_Surface* pixels = SDL_GetWindowSurface(window);
    if (!windowPixelsMatchImages(pixels) || uint32_t(pixels->w) != readback.width ||
        uint32_t(pixels->h) != readback.height) {
        frameControl.framebufferResized = true;
        return;
    }
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return;
    const size_t rowBytes = size_t(readback.width) * 4;
    const auto* from = static_cast<const uint8_t*>(copy.mapped);
    auto* to = static_cast<uint8_t*>(pixels->pixels);
    for (uint32_t y = 0; y < readback.height; ++y)
        std::memcpy(to + size_t(y) * size_t(pixels->pitch), from + size_t(y) * rowBytes, rowBytes);
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
    if (SDL_UpdateWindowSurface(window) != 0) frameControl.framebufferResized = true;
}
