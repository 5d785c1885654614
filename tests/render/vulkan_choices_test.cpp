/*
 * Tests the pure decisions behind Vulkan setup, each fed hand-built Vulkan structs, plain values
 * or callbacks instead of a live device. They cover walking queue families, ranking and selecting
 * a GPU, and choosing sample counts and the per-object uniform stride. Further tests cover swap
 * chain image count, present mode, format, extent and usage, the shrunk scene size and window
 * pixel buffer choice for CPU devices, memory type search and the two image layout transitions
 * used for uploads.
 */
#include "render/vulkan_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The device types are held as int32_t, the type the rank function and the candidate and choice
// structs use.
constexpr int32_t kOther = VK_PHYSICAL_DEVICE_TYPE_OTHER;
constexpr int32_t kIntegrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
constexpr int32_t kDiscrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
constexpr int32_t kVirtual = VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
constexpr int32_t kCpu = VK_PHYSICAL_DEVICE_TYPE_CPU;
// One gibibyte, 2^30 bytes, for the heap and VRAM sizes below.
constexpr uint64_t kGiB = 1ull << 30;

// Queue families by their flags, and which of them can present to the surface.
struct FamilyCase {
    const char* what;
    std::vector<VkQueueFlags> flags;
    std::vector<bool> presents;
    int graphics;  // -1: none
    int present;   // -1: none
    // Counts the present-support callbacks, which shows where the walk stopped.
    size_t asked;  // families asked whether they present before the walk stopped
};

// walkQueueFamilies visits families by index. It asks each one whether it presents, records a
// graphics family from its flags, and stops after the first family where both are known. A later
// match overwrites an earlier one. For example, with {compute, graphics} both presenting, family 0
// sets present 0 and family 1 then sets both to 1 after two questions. When present is never
// found, every family is asked.
TEST(QueueFamilies, WalkInIndexOrderUntilBothAreKnown) {
    const VkQueueFlags g = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
    const VkQueueFlags c = VK_QUEUE_COMPUTE_BIT;
    const std::vector<FamilyCase> cases = {
        {"one family for both", {g}, {true}, 0, 0, 1},
        {"stops at the first family with both", {g, g}, {true, true}, 0, 0, 1},
        {"a later presenting family overwrites an earlier one", {c, g}, {true, true}, 1, 1, 2},
        {"separate families", {g, c, g}, {false, true, true}, 0, 1, 2},
        {"the last graphics family seen wins", {g, g, c}, {false, false, true}, 1, 2, 3},
        {"no present family: the walk runs to the end", {g, c, g}, {false, false, false}, 2, -1, 3},
        {"no graphics family", {c, c}, {true, true}, -1, 1, 2},
        {"no families", {}, {}, -1, -1, 0},
    };
    for (const FamilyCase& k : cases) {
        std::vector<VkQueueFamilyProperties> families(k.flags.size());
        for (size_t i = 0; i < families.size(); ++i) families[i].queueFlags = k.flags[i];
        size_t asked = 0;
        const QueueFamilyIndices found = walkQueueFamilies(families, [&](uint32_t i) {
            ++asked;
            // at() throws if the walk asks about an index past the list, so a walk past the end
            // fails the test.
            return bool(k.presents.at(i));
        });
        EXPECT_EQ(found.graphicsFamily ? int(*found.graphicsFamily) : -1, k.graphics) << k.what;
        EXPECT_EQ(found.presentFamily ? int(*found.presentFamily) : -1, k.present) << k.what;
        EXPECT_EQ(asked, k.asked) << k.what;
    }
}

// Discrete ranks 3, integrated 2 and virtual 1. Other, CPU and values outside the enum all rank 0.
TEST(GpuChoice, RankTable) {
    const struct {
        int32_t type;
        int32_t rank;
    } cases[] = {{kOther, 0}, {kIntegrated, 2}, {kDiscrete, 3}, {kVirtual, 1}, {kCpu, 0}, {-1, 0}, {5, 0}};
    for (const auto& c : cases) EXPECT_EQ(gpuTypeRank(c.type), c.rank) << "type " << c.type;
}

// VRAM is the size of the largest heap with the device-local flag; heaps without it, such as the
// 16 GiB one, are ignored. Only the first memoryHeapCount heaps count. With the count at 2 and
// heap 0's flag cleared, the 4 GiB heap at index 2 is outside and the result is 0.
TEST(GpuChoice, VramIsTheLargestDeviceLocalHeap) {
    VkPhysicalDeviceMemoryProperties memory{};
    memory.memoryHeapCount = 3;
    memory.memoryHeaps[0] = {2 * kGiB, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    memory.memoryHeaps[1] = {16 * kGiB, 0};
    memory.memoryHeaps[2] = {4 * kGiB, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    EXPECT_EQ(largestDeviceLocalHeap(memory), 4 * kGiB);  // the largest, not the sum
    memory.memoryHeapCount = 2;
    memory.memoryHeaps[0].flags = 0;
    EXPECT_EQ(largestDeviceLocalHeap(memory), 0u);
}

struct SelectCase {
    const char* what;
    std::vector<GpuCandidate> devices;
    std::string gpuSetting;
    // Index into devices of the chosen GPU, or -1 when nothing was chosen.
    int32_t selected;
    bool chosenByName;
    // The name the automatic choice would pick, filled in even when the setting chose another
    // device.
    std::string automaticName;
    // How many devices are offered as choices.
    size_t choices;
};

// selectGpu leaves CPU devices out of the choices and out of name matching. A setting equal to a
// remaining device's name, letter case included, picks the first device with that name. Otherwise
// the pick goes to the highest rank, then the most VRAM, with ties going to the earlier device. A
// list holding only a CPU device still selects index 0 but offers no choices and no automatic
// name. An empty list gives -1.
TEST(GpuChoice, Selection) {
    const std::vector<SelectCase> cases = {
        {"equal discrete GPUs: the first", {{"A", kDiscrete, 8 * kGiB}, {"B", kDiscrete, 8 * kGiB}}, "", 0, false, "A", 2},
        {"more VRAM wins", {{"A", kDiscrete, 4 * kGiB}, {"B", kDiscrete, 8 * kGiB}}, "", 1, false, "B", 2},
        {"discrete beats integrated with more VRAM", {{"iGPU", kIntegrated, 16 * kGiB}, {"dGPU", kDiscrete, 2 * kGiB}},
         "", 1, false, "dGPU", 2},
        {"the setting picks the integrated GPU", {{"iGPU", kIntegrated, 1 * kGiB}, {"dGPU", kDiscrete, 8 * kGiB}},
         "iGPU", 0, true, "dGPU", 2},
        {"letter case matters", {{"iGPU", kIntegrated, 1 * kGiB}, {"dGPU", kDiscrete, 8 * kGiB}}, "igpu", 1, false,
         "dGPU", 2},
        {"a name matching no device is automatic", {{"dGPU", kDiscrete, 8 * kGiB}}, "Old card", 0, false, "dGPU", 1},
        {"the first of two named alike", {{"Twin", kIntegrated, 1 * kGiB}, {"Twin", kDiscrete, 1 * kGiB}}, "Twin", 0,
         true, "Twin", 2},
        {"only a CPU device", {{"llvmpipe", kCpu, 2 * kGiB}}, "", 0, false, "", 0},
        {"a CPU device cannot be chosen by name", {{"llvmpipe", kCpu, 2 * kGiB}}, "llvmpipe", 0, false, "", 0},
        {"a GPU beats the CPU device", {{"llvmpipe", kCpu, 64 * kGiB}, {"iGPU", kIntegrated, 1 * kGiB}}, "", 1, false,
         "iGPU", 1},
        {"virtual beats other", {{"other", kOther, 8 * kGiB}, {"virtual", kVirtual, 1 * kGiB}}, "", 1, false, "virtual", 2},
        {"nothing suitable", {}, "", -1, false, "", 0},
    };
    for (const SelectCase& c : cases) {
        const GpuSelection s = selectGpu(c.devices, c.gpuSetting);
        EXPECT_EQ(s.selected, c.selected) << c.what;
        EXPECT_EQ(s.chosenByName, c.chosenByName) << c.what;
        EXPECT_EQ(s.automaticName, c.automaticName) << c.what;
        EXPECT_EQ(s.choices.size(), c.choices) << c.what;
    }
}

// Choices keep the devices' order with CPU devices skipped, carrying each one's name and type.
TEST(GpuChoice, ChoicesKeepNameAndTypeInOrder) {
    const GpuSelection s = selectGpu({{"iGPU", kIntegrated, kGiB}, {"cpu", kCpu, kGiB}, {"dGPU", kDiscrete, kGiB}}, "");
    ASSERT_EQ(s.choices.size(), 2u);
    EXPECT_EQ(s.choices[0].name, "iGPU");
    EXPECT_EQ(s.choices[0].deviceType, kIntegrated);
    EXPECT_EQ(s.choices[1].name, "dGPU");
    EXPECT_EQ(s.choices[1].deviceType, kDiscrete);
}

// The result is the highest sample count whose bit is set in both masks. A 16 bit supported for
// colour alone does not count, so the answer is 8. The mask 0x7F covers every count from 1 to 64,
// giving 64.
TEST(Multisampling, HighestCountCommonToColourAndDepth) {
    const VkSampleCountFlags upTo8 = VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_2_BIT | VK_SAMPLE_COUNT_4_BIT | VK_SAMPLE_COUNT_8_BIT;
    const VkSampleCountFlags lavapipe = VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_4_BIT;
    EXPECT_EQ(highestCommonSampleCount(upTo8, upTo8), 8);
    EXPECT_EQ(highestCommonSampleCount(upTo8 | VK_SAMPLE_COUNT_16_BIT, upTo8), 8);
    EXPECT_EQ(highestCommonSampleCount(lavapipe, lavapipe), 4);
    EXPECT_EQ(highestCommonSampleCount(VK_SAMPLE_COUNT_1_BIT, upTo8), 1);
    EXPECT_EQ(highestCommonSampleCount(0x7F, 0x7F), 64);
}

// The wanted count caps the device maximum, is rounded down to a power of two, and is at least 1.
// Wanted 3 on an 8 device gives 2, wanted 0 gives 1, and wanted 64 on a 4 device gives 4.
TEST(Multisampling, WantedValueCapsTheDeviceMaximum) {
    const struct {
        int32_t deviceMax, wanted, used;
    } cases[] = {{8, 4, 4}, {8, 16, 8}, {8, 1, 1}, {8, 0, 1}, {8, 3, 2}, {4, 64, 4}, {1, 64, 1}, {64, 64, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(limitSampleCount(c.deviceMax, c.wanted), c.used) << c.deviceMax << " wanted " << c.wanted;
}

// The cases fix the unaligned stride at 192 bytes, rounded up to a multiple of the alignment. An
// alignment of 64 gives 192, since that is 3 * 64, while 128 and 256 give 256. An alignment of 0
// or 1 leaves 192.
TEST(UniformStride, RoundedUpToTheAlignment) {
    const struct {
        VkDeviceSize alignment;
        uint32_t stride;
    } cases[] = {{256, 256}, {64, 192}, {16, 192}, {1, 192}, {128, 256}, {0, 192}};
    for (const auto& c : cases) EXPECT_EQ(objectUniformStrideFor(c.alignment), c.stride) << c.alignment;
}

// currentExtent is fixed at 1024x768 unless a test sets it to UINT32_MAX, the value under which
// the window size is used instead.
VkSurfaceCapabilitiesKHR capabilities(uint32_t minImages, uint32_t maxImages) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.minImageCount = minImages;
    caps.maxImageCount = maxImages;
    caps.currentExtent = {1024, 768};
    caps.minImageExtent = {1, 1};
    caps.maxImageExtent = {4096, 4096};
    return caps;
}

// One more image than the minimum, capped by the maximum when the maximum is non-zero. Min 2 and
// max 3 give 3. Min 3 and max 3 give 3. Min 2 with no limit gives 3. Min 1 and max 1 give 1.
TEST(SwapChain, ImageCount) {
    EXPECT_EQ(chooseSwapImageCount(capabilities(2, 3)), 3u);
    EXPECT_EQ(chooseSwapImageCount(capabilities(3, 3)), 3u);
    EXPECT_EQ(chooseSwapImageCount(capabilities(2, 0)), 3u);  // no limit
    EXPECT_EQ(chooseSwapImageCount(capabilities(1, 1)), 1u);
}

// With vsync wanted the mode is FIFO even when others are offered. Without it, IMMEDIATE is
// preferred, then MAILBOX, then FIFO.
TEST(SwapChain, PresentMode) {
    const std::vector<VkPresentModeKHR> all = {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                               VK_PRESENT_MODE_IMMEDIATE_KHR};
    EXPECT_EQ(choosePresentMode(all, true), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(choosePresentMode(all, false), VK_PRESENT_MODE_IMMEDIATE_KHR);
    EXPECT_EQ(choosePresentMode({VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, false), VK_PRESENT_MODE_MAILBOX_KHR);
    EXPECT_EQ(choosePresentMode({VK_PRESENT_MODE_FIFO_KHR}, false), VK_PRESENT_MODE_FIFO_KHR);
}

// B8G8R8A8_SRGB is taken only when paired with the sRGB nonlinear colour space; otherwise the
// first listed format wins. An SRGB format in another colour space does not count, so unorm,
// listed first, is chosen.
TEST(SwapChain, SurfaceFormat) {
    const VkSurfaceFormatKHR wanted{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR unorm{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR rgba{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    EXPECT_EQ(chooseSurfaceFormat({unorm, wanted}).format, VK_FORMAT_B8G8R8A8_SRGB);
    EXPECT_EQ(chooseSurfaceFormat({rgba, unorm}).format, VK_FORMAT_R8G8B8A8_UNORM);
    const VkSurfaceFormatKHR otherSpace{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};
    EXPECT_EQ(chooseSurfaceFormat({unorm, otherSpace}).format, VK_FORMAT_B8G8R8A8_UNORM);
}

// A defined currentExtent is used as it is, whatever the window size. When it is UINT32_MAX, the
// window size is clamped to the surface's limits: 1920 clamps to the 1600 maximum while 1200 fits
// under 4096.
TEST(SwapChain, ExtentFollowsTheSurfaceOrTheClampedWindow) {
    VkSurfaceCapabilitiesKHR caps = capabilities(2, 3);
    VkExtent2D e = chooseSwapExtent(caps, 1920, 1200);
    EXPECT_EQ(e.width, 1024u);
    EXPECT_EQ(e.height, 768u);
    caps.currentExtent = {UINT32_MAX, UINT32_MAX};
    caps.maxImageExtent = {1600, 4096};
    e = chooseSwapExtent(caps, 1920, 1200);
    EXPECT_EQ(e.width, 1600u);
    EXPECT_EQ(e.height, 1200u);
}

// Colour attachment and sampled are both required; without either the call returns false. Transfer
// destination and source are added only when the surface supports them, and transferSrc reports
// the latter. Storage is never requested even when supported.
TEST(SwapChain, UsageChecksWhatTheSurfaceSupports) {
    const VkImageUsageFlags colour = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    VkImageUsageFlags usage = 0;
    bool transferSrc = false;
    ASSERT_TRUE(chooseSwapImageUsage(colour | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                                         VK_IMAGE_USAGE_STORAGE_BIT,
                                     usage, transferSrc));
    EXPECT_EQ(usage, colour | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    EXPECT_TRUE(transferSrc);

    ASSERT_TRUE(chooseSwapImageUsage(colour, usage, transferSrc));
    EXPECT_EQ(usage, colour);  // nothing requested that the surface lacks
    EXPECT_FALSE(transferSrc);

    EXPECT_FALSE(chooseSwapImageUsage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, usage,
                                      transferSrc));
    EXPECT_FALSE(chooseSwapImageUsage(VK_IMAGE_USAGE_SAMPLED_BIT, usage, transferSrc));
}

// Only a CPU device that can blit to the window renders the scene smaller, at 0.8 of each window
// side rounded to nearest. 1280x720 becomes 1024x576. 1366x768 gives 1092.8 and 614.4, which round
// to 1093x614. 1x1 stays 1x1.
TEST(SwapChain, SceneShrinksOnlyOnACpuDeviceThatCanBlitToTheWindow) {
    struct Case {
        VkExtent2D window;
        bool cpuDevice, blit;
        VkExtent2D scene;
    };
    const Case cases[] = {
        {{1280, 720}, false, true, {1280, 720}},  // a GPU renders the whole window
        {{1280, 720}, true, false, {1280, 720}},  // nothing to stretch it with
        {{1280, 720}, true, true, {1024, 576}},
        {{1366, 768}, true, true, {1093, 614}},   // rounded, not cut
        {{1, 1}, true, true, {1, 1}},             // never empty
    };
    for (const Case& c : cases) {
        const VkExtent2D e = sceneExtentFor(c.window, c.cpuDevice, c.blit);
        EXPECT_EQ(e.width, c.scene.width) << c.window.width << " x " << c.window.height;
        EXPECT_EQ(e.height, c.scene.height) << c.window.width << " x " << c.window.height;
    }
}

// The checks run in a fixed order, and the first that decides sets the reason. A GPU comes first,
// then HALVEXAIR_SWAPCHAIN being set, then a video driver other than x11 or no driver at all. Only
// on a CPU device under X11 is the pixel callback run. Its answer decides between the window
// buffer and the non-BGRX reason.
TEST(SwapChain, WindowPixelBufferOnlyForACpuDeviceUnderX11WithBgrxPixels) {
    struct Case {
        bool cpuDevice;
        bool swapChainAsked;
        const char* driver;  // nullptr: none
        bool pixelsMatch;
        bool windowBuffer;
        const char* reason;
        bool pixelsAsked;  // asking makes the window's buffer: only when nothing else decided
    };
    const Case cases[] = {
        {true, false, "x11", true, true, "a CPU device under X11", true},
        {true, false, "x11", false, false, "window pixels not 32-bit BGRX", true},
        {false, false, "x11", true, false, "a GPU", false},
        {false, true, "wayland", false, false, "a GPU", false},  // the variable only matters on a CPU device
        {true, true, "x11", true, false, "HALVEXAIR_SWAPCHAIN set", false},
        {true, true, "wayland", true, false, "HALVEXAIR_SWAPCHAIN set", false},
        {true, false, "wayland", true, false, "video driver wayland", false},
        {true, false, nullptr, true, false, "no video driver", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.cpuDevice ? "CPU" : "GPU") + (c.swapChainAsked ? " asked " : " ") +
                                 (c.driver ? c.driver : "(none)") + (c.pixelsMatch ? " BGRX" : " other pixels");
        bool asked = false;
        // The starting text is replaced in every case, so the reason is always written.
        std::string reason = "left over";
        const bool windowBuffer = chooseWindowPixelBuffer(c.cpuDevice, c.swapChainAsked, c.driver,
                                                          [&] {
                                                              asked = true;
                                                              return c.pixelsMatch;
                                                          },
                                                          reason);
        EXPECT_EQ(windowBuffer, c.windowBuffer) << what;
        EXPECT_EQ(reason, c.reason) << what;
        EXPECT_EQ(asked, c.pixelsAsked) << what;
    }
}

// The result is the lowest index below memoryTypeCount whose bit is set in the allowed mask and
// whose flags include every required property; otherwise -1. With mask 0x5 only types 0 and 2 are
// allowed, and type 0 is not host visible, so staging memory gets 2. Bit 3 lies past the three
// types.
TEST(MemoryType, LowestQualifyingIndexWins) {
    VkPhysicalDeviceMemoryProperties memory{};
    memory.memoryTypeCount = 3;
    memory.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    memory.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    memory.memoryTypes[2].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                          VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    const VkMemoryPropertyFlags staging = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x7, staging), 1);
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x7, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), 0);
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x5, staging), 2);  // type 1 not allowed by the object
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x1, staging), -1);
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x8, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), -1);  // beyond the type count
    EXPECT_EQ(findMemoryTypeIndex(memory, 0x7, VK_MEMORY_PROPERTY_HOST_CACHED_BIT), -1);
}

// Only two transitions are known. Undefined to transfer destination waits on nothing before
// transfer writes. Transfer destination to shader read-only makes those writes visible to fragment
// shader reads. Any other pair returns false.
TEST(LayoutTransition, OnlyTheTwoUploadTransitions) {
    LayoutTransition t;
    ASSERT_TRUE(layoutTransitionFor(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t));
    EXPECT_EQ(t.srcAccess, 0u);
    EXPECT_EQ(t.dstAccess, VkAccessFlags(VK_ACCESS_TRANSFER_WRITE_BIT));
    EXPECT_EQ(t.srcStage, VkPipelineStageFlags(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT));
    EXPECT_EQ(t.dstStage, VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT));
    ASSERT_TRUE(layoutTransitionFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, t));
    EXPECT_EQ(t.srcAccess, VkAccessFlags(VK_ACCESS_TRANSFER_WRITE_BIT));
    EXPECT_EQ(t.dstAccess, VkAccessFlags(VK_ACCESS_SHADER_READ_BIT));
    EXPECT_EQ(t.srcStage, VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT));
    EXPECT_EQ(t.dstStage, VkPipelineStageFlags(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT));
    EXPECT_FALSE(layoutTransitionFor(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, t));
    EXPECT_FALSE(layoutTransitionFor(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, t));
}

}  // namespace
