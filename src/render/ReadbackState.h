#pragma once
// The frame readback's state (app_frame.cpp): one copy slot per frame slot for the screenshot writer
// and screen sharing, and the screenshot request. Held by the application object as `readback`.
#include <array>
#include <cstdint>

#include "render/FrameSlots.h"
#include "render/ReadbackSlot.h"

struct ReadbackState {
    bool swapChainTransferSrc = false;  // the swap-chain images can be copied from
    std::array<ReadbackSlot, MAX_FRAMES_IN_FLIGHT> slots{};
    uint32_t width = 0;  // extent the readback buffers were made for, pixels, 0 = none
    uint32_t height = 0;
    bool hostCoherent = true;
    int screenshotCountdown = 0;  // frames until a requested screenshot is copied, 0 = none
};
