/*
 * Holds pure decision rules for Vulkan set-up, taking only values and callbacks: queue families,
 * GPU ranking and choice, sample counts, uniform stride, surface format, present mode, swap-chain
 * extent, count and usage, the CPU-device window path and its scene size, sRGB-to-UNORM pairs,
 * memory types and layout transitions. Because no function calls Vulkan itself, each can be tested
 * with plain data.
 */
#include "render/vulkan_choices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QueueFamilyIndices walkQueueFamilies(const std::vector<VkQueueFamilyProperties>& families,
                                     const std::function<bool(uint32_t)>& presents) {
    QueueFamilyIndices indices;
    // Later graphics or present families overwrite earlier ones until isComplete holds. For
    // families 0 (graphics) and 1 (graphics and present), both indices become 1.
    for (uint32_t i = 0; i < families.size(); ++i) {
        if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) indices.graphicsFamily = i;
        if (presents(i)) indices.presentFamily = i;
        if (indices.isComplete()) break;
    }
    return indices;
}

int32_t gpuTypeRank(int32_t deviceType) {
    static const int32_t rankByType[3] = {2, 3, 1};  // integrated, discrete, virtual
    // The ranks give discrete 3, integrated 2, virtual 1, and anything else, including CPU
    // devices, 0.
    if (deviceType < 1 || deviceType > 3) return 0;
    return rankByType[deviceType - 1];
}

uint64_t largestDeviceLocalHeap(const VkPhysicalDeviceMemoryProperties& memory) {
    uint64_t largest = 0;
    // The count is clamped to the fixed array size, so the loop stays in bounds.
    const uint32_t heaps = std::min<uint32_t>(memory.memoryHeapCount, VK_MAX_MEMORY_HEAPS);
    for (uint32_t i = 0; i < heaps; ++i) {
        if ((memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) && memory.memoryHeaps[i].size > largest)
            largest = memory.memoryHeaps[i].size;
    }
    return largest;
}

GpuSelection selectGpu(const std::vector<GpuCandidate>& candidates, const std::string& gpuSetting) {
    GpuSelection result;
    int32_t bestRank = -1;
    uint64_t bestVram = 0;
    int32_t best = -1;
    int32_t byName = -1;
    int32_t cpuFallback = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const GpuCandidate& c = candidates[i];
        const int32_t index = static_cast<int32_t>(i);
        // CPU devices are kept out of the choices list and the automatic pick. The first one is
        // remembered as the last resort.
        if (c.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU) {
            if (cpuFallback < 0) cpuFallback = index;
            continue;
        }
        result.choices.push_back({c.name, c.deviceType});
        const int32_t rank = gpuTypeRank(c.deviceType);
        // A higher rank wins, and equal ranks go to more VRAM. On a full tie the earlier candidate
        // stays.
        if (rank > bestRank || (rank == bestRank && c.vramBytes > bestVram)) {
            bestRank = rank;
            bestVram = c.vramBytes;
            best = index;
            result.automaticName = c.name;
        }
        // The first exact name match wins, but only among non-CPU devices. An empty setting never
        // matches.
        if (byName < 0 && !gpuSetting.empty() && gpuSetting == c.name) byName = index;
    }
    // The order is name match, then best automatic, then the first CPU device. With no candidates,
    // selected is -1.
    if (byName >= 0) {
        result.selected = byName;
        result.chosenByName = true;
    } else if (best >= 0) {
        result.selected = best;
    } else {
        result.selected = cpuFallback;
    }
    return result;
}

int32_t highestCommonSampleCount(VkSampleCountFlags colourCounts, VkSampleCountFlags depthCounts) {
    const VkSampleCountFlags common = colourCounts & depthCounts;
    // Searches from 64 down. Colour counts 1|2|4|8 and depth 1|2|4 share 1|2|4, so the result is
    // 4. With nothing in common above 1, the result is 1.
    for (int32_t count = 64; count > 1; count /= 2) {
        if (common & static_cast<VkSampleCountFlags>(count)) return count;  // the flag bit equals the count
    }
    return 1;
}

int32_t limitSampleCount(int32_t deviceMax, int32_t wanted) {
    int32_t count = deviceMax;
    while (count > 1 && count > wanted) count /= 2;
    return count < 1 ? 1 : count;
}

uint32_t objectUniformStrideFor(VkDeviceSize minUniformOffsetAlignment) {
    const VkDeviceSize a = minUniformOffsetAlignment == 0 ? 1 : minUniformOffsetAlignment;
    // Rounds kObjectUniformSize up to a multiple of the alignment. A size of 200 with alignment 64
    // would give 256. An alignment of 0 is treated as 1.
    return static_cast<uint32_t>((kObjectUniformSize + a - 1) / a * a);
}

VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    for (const VkSurfaceFormatKHR& f : formats) {
        if (f.format == VK_FORMAT_B8G8R8A8_SRGB && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return f;
    }
    // Without the B8G8R8A8 sRGB pair, the first offered format is used.
    return formats.front();
}

VkPresentModeKHR choosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool vsync) {
    // With vsync, FIFO is returned without checking the list. Without it, immediate is preferred
    // over mailbox.
    if (vsync) return VK_PRESENT_MODE_FIFO_KHR;
    auto offered = [&](VkPresentModeKHR m) { return std::find(modes.begin(), modes.end(), m) != modes.end(); };
    if (offered(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
    if (offered(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
    return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D chooseSwapExtent(const VkSurfaceCapabilitiesKHR& caps, uint32_t width, uint32_t height) {
    // A current extent of UINT32_MAX means the surface lets the swap chain pick its size, so the
    // window size is clamped into range.
    if (caps.currentExtent.width != UINT32_MAX) return caps.currentExtent;
    VkExtent2D extent;
    extent.width = std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width);
    extent.height = std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    return extent;
}

uint32_t chooseSwapImageCount(const VkSurfaceCapabilitiesKHR& caps) {
    uint32_t count = caps.minImageCount + 1;
    // Asks for one image more than the minimum. A maximum of 0 means no upper limit, so min 2 with
    // max 2 gives 2.
    if (caps.maxImageCount > 0 && count > caps.maxImageCount) count = caps.maxImageCount;
    return count;
}

bool chooseSwapImageUsage(VkImageUsageFlags supported, VkImageUsageFlags& usage, bool& transferSrc) {
    // The main pass renders into the image and leaves it in a sampled layout for the post effects.
    const VkImageUsageFlags required = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if ((supported & required) != required) return false;
    usage = required;
    // Transfer bits are added only when supported. transferSrc tells the caller whether the image
    // can be read back by copy.
    if (supported & VK_IMAGE_USAGE_TRANSFER_DST_BIT) usage |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    transferSrc = (supported & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    if (transferSrc) usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    return true;
}

bool chooseWindowPixelBuffer(bool cpuDevice, bool swapChainAsked, const char* videoDriver,
                             const std::function<bool()>& windowPixelsMatch, std::string& reason) {
    // The first failing condition sets the reason. windowPixelsMatch is called only when every
    // earlier condition passed.
    if (!cpuDevice) {
        reason = "a GPU";
    } else if (swapChainAsked) {
        reason = "HALVEXAIR_SWAPCHAIN set";
    } else if (!videoDriver) {
        reason = "no video driver";
    } else if (std::strcmp(videoDriver, "x11") != 0) {
        reason = std::string("video driver ") + videoDriver;
    } else if (!windowPixelsMatch()) {
        reason = "window pixels not 32-bit BGRX";
    } else {
        reason = "a CPU device under X11";
        return true;
    }
    return false;
}

VkExtent2D sceneExtentFor(VkExtent2D window, bool cpuDevice, bool blitToWindow) {
    // Only the CPU-device window path scales the scene. Each side is rounded and kept at least 1.
    if (!cpuDevice || !blitToWindow) return window;
    auto side = [](uint32_t pixels) {
        return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(pixels) * kCpuSceneScale)));
    };
    return {side(window.width), side(window.height)};
}

VkFormat unormTwin(VkFormat format) {
    switch (format) {
    // Maps the two sRGB 8-bit formats to their UNORM counterparts. Every other format comes back
    // unchanged.
    case VK_FORMAT_B8G8R8A8_SRGB: return VK_FORMAT_B8G8R8A8_UNORM;
    case VK_FORMAT_R8G8B8A8_SRGB: return VK_FORMAT_R8G8B8A8_UNORM;
    default: return format;
    }
}

int32_t findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeBits,
                            VkMemoryPropertyFlags properties) {
    // Clamped to the fixed array size. The lowest matching index wins, and -1 means none.
    const uint32_t types = std::min<uint32_t>(memory.memoryTypeCount, VK_MAX_MEMORY_TYPES);
    for (uint32_t i = 0; i < types; ++i) {
        if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool layoutTransitionFor(VkImageLayout oldLayout, VkImageLayout newLayout, LayoutTransition& out) {
    // Only these two layout pairs are known. For any other pair the result is false and out is
    // left untouched.
    if (oldLayout == VK_IMAGE_LAYOUT_UNDEFINED && newLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL) {
        out = {0, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
        return true;
    }
    if (oldLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL && newLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
        out = {VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
               VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
        return true;
    }
    return false;
}
