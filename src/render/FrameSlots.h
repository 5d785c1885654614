#pragma once
// Frame slots: each owns a command buffer, its semaphores and fence, and its uniform buffers.
inline constexpr int MAX_FRAMES_IN_FLIGHT = 3;
