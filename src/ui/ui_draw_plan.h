#pragma once
// The pure half of drawing the user-interface library's draw data: clip rectangles to scissors,
// the growth of the per-frame vertex and index buffers, and the list of steps one frame records.
#include <vector>

#include <imgui.h>
#include <vulkan/vulkan.h>

#include "ui/UiDrawStep.h"

// Smallest per-frame vertex or index buffer, bytes.
inline constexpr VkDeviceSize kUiBufferMinBytes = 64 * 1024;

// A clip rectangle (UI coordinates, x0 y0 x1 y1) as a scissor in framebuffer pixels: shifted by the
// display origin, scaled by the framebuffer scale, clamped to the framebuffer. False when nothing of it
// is left inside (or it is not a finite rectangle).
bool clipRectToScissor(const ImVec4& clip, ImVec2 displayPos, ImVec2 framebufferScale, VkExtent2D framebuffer,
                       VkRect2D& scissor);
// The size a per-frame buffer of `current` bytes must be remade with to hold `needed` bytes: `current`
// when it is enough, else at least double (and at least kUiBufferMinBytes), rounded up to 256 bytes.
VkDeviceSize grownBufferSize(VkDeviceSize current, VkDeviceSize needed);
// The steps that record `data` into a framebuffer of the given extent, in draw order, into `steps`
// (cleared first). Commands without indices, outside the framebuffer, without a texture or pointing
// outside their list's buffers are left out; a texture is bound again after every callback.
void planDrawSteps(const ImDrawData& data, VkExtent2D framebuffer, std::vector<UiDrawStep>& steps);
