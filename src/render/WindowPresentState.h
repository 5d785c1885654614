#pragma once
// Frames shown through the window's own pixel buffer instead of a Vulkan swap chain (app_window_present.cpp).
// Only a CPU device under X11 uses it: there the swap chain sends each finished frame through the X socket
// and waits for the server, so at 1280 x 720 about 16 ms of every frame pass with nothing rendering. The
// window's buffer is X shared memory, filled from the frame's readback copy one frame later, while the
// next frame renders. Held by the application object as `windowPresent`.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>

#include "render/FrameSlots.h"

struct WindowPresentState {
    bool active = false;  // chosen once at set-up; no swap chain exists then
    // The memory of the images that stand in for the swap chain's (swapChainImages, one per frame slot).
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> imageMemory{};
    int32_t waitingSlot = -1;  // frame slot submitted with its copy and not yet shown, -1 = none
};
