#pragma once
// The decisions of the Vulkan set-up that depend only on what the driver reports: GPU choice,
// sample count, uniform stride, swap-chain parameters, memory types and layout barriers. Free of any
// device, so they can be tried on made-up device lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "render/GpuCandidate.h"
#include "render/GpuSelection.h"
#include "render/LayoutTransition.h"
#include "render/QueueFamilyIndices.h"

// Bytes of one per-object uniform slot (ObjectUniforms).
inline constexpr uint32_t kObjectUniformSize = 192;

// Walks the queue families in index order: a family with the graphics flag becomes the graphics
// family, one that can present (asked of `presents` by index) the present family, a later one
// overwriting an earlier one; the walk stops after the first family at which both are known.
QueueFamilyIndices walkQueueFamilies(const std::vector<VkQueueFamilyProperties>& families,
                                     const std::function<bool(uint32_t)>& presents);
// Rank of a device type for the automatic choice: discrete 3, integrated 2, virtual 1, others 0.
int32_t gpuTypeRank(int32_t deviceType);
// Size of the largest heap with the device-local flag, bytes; 0 when there is none.
uint64_t largestDeviceLocalHeap(const VkPhysicalDeviceMemoryProperties& memory);
// Picks among suitable devices (in enumeration order): the one the `gpu` setting names exactly,
// else the best by rank then VRAM (the first of equals wins), else the first CPU device.
GpuSelection selectGpu(const std::vector<GpuCandidate>& candidates, const std::string& gpuSetting);
// The highest of 64, 32, 16, 8, 4, 2 present in both masks, else 1.
int32_t highestCommonSampleCount(VkSampleCountFlags colourCounts, VkSampleCountFlags depthCounts);
// Halves the device's count until it is at most `wanted` (never below 1).
int32_t limitSampleCount(int32_t deviceMax, int32_t wanted);
// The per-object uniform size rounded up to a multiple of the alignment (a power of two, bytes).
uint32_t objectUniformStrideFor(VkDeviceSize minUniformOffsetAlignment);
// B8G8R8A8_SRGB with SRGB_NONLINEAR when offered, else the first format; the list is not empty.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// FIFO with vsync; without it IMMEDIATE, else MAILBOX, else FIFO.
VkPresentModeKHR choosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool vsync);
// The surface's current extent, or the window size (pixels) clamped to the surface's limits when
// the surface leaves the size to the swap chain.
VkExtent2D chooseSwapExtent(const VkSurfaceCapabilitiesKHR& caps, uint32_t width, uint32_t height);
// Minimum plus one, lowered to the maximum when there is one.
uint32_t chooseSwapImageCount(const VkSurfaceCapabilitiesKHR& caps);
// The swap-chain image usage from what the surface supports: colour attachment and sampled are
// required (false when either is missing); transfer destination and source are added when offered.
bool chooseSwapImageUsage(VkImageUsageFlags supported, VkImageUsageFlags& usage, bool& transferSrc);
// Whether frames are shown through the window's own pixel buffer rather than a Vulkan swap chain, with
// the reason set for the start-up line: only a CPU device under SDL's x11 driver, without the swap
// chain asked for (HALVEXAIR_SWAPCHAIN), whose window pixels are 32-bit BGRX takes the buffer. Checked
// in that order, the first that fails naming the reason; `windowPixelsMatch` is asked last, and only
// then, since asking makes the window's buffer.
bool chooseWindowPixelBuffer(bool cpuDevice, bool swapChainAsked, const char* videoDriver,
                             const std::function<bool()>& windowPixelsMatch, std::string& reason);
// Share of each side of the window that the main pass renders on a CPU device, which shades every
// pixel on the processor: the scene is stretched to the window before the user interface is drawn.
inline constexpr float kCpuSceneScale = 0.8f;
// The main pass's size for a window of `window` pixels: on a CPU device whose window images can take
// a filtered blit, kCpuSceneScale of each side (rounded, at least 1); otherwise the window's own.
VkExtent2D sceneExtentFor(VkExtent2D window, bool cpuDevice, bool blitToWindow);
// The 8-bit UNORM format with the same bytes as an 8-bit sRGB colour format (B8G8R8A8, R8G8B8A8); any
// other format is returned as it is.
VkFormat unormTwin(VkFormat format);
// Index of the lowest memory type allowed by `typeBits` whose flags hold all of `properties`;
// -1 when none qualifies.
int32_t findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeBits,
                            VkMemoryPropertyFlags properties);
// The barrier for the two transitions uploads use (UNDEFINED -> TRANSFER_DST_OPTIMAL and
// TRANSFER_DST_OPTIMAL -> SHADER_READ_ONLY_OPTIMAL); false for any other pair.
bool layoutTransitionFor(VkImageLayout oldLayout, VkImageLayout newLayout, LayoutTransition& out);
