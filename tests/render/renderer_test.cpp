// The application object and its facade without a device: what must hold before Vulkan is touched.
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace {

// Fixture for tests that drive the facade functions, which read and write the global app object.
// SetUp and TearDown both clear the window, settings, size and start-up flags, so each test begins
// from zero. Without this, one test's stored size or latched first-start answer would change how
// the next test's calls come out.
class RendererFacadeTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Only the fields these tests touch are cleared. Vulkan handles and the other members keep
    // whatever value they already held.
    static void reset() {
        app.window = nullptr;
        app.settings = nullptr;
        app.width = 0;
        app.height = 0;
        app.frameControl.framebufferResized = false;
        app.firstStart = false;
        app.firstStartAsked = false;
    }
};

// A null window makes initRenderer return false before anything is stored. The settings pointer,
// the width and the instance handle all still hold their cleared values afterwards.
TEST_F(RendererFacadeTest, NullWindowStoresNothing) {
    Settings settings;
    EXPECT_FALSE(initRenderer(nullptr, 800, 600, nullptr, &settings, nullptr, nullptr, nullptr));
    EXPECT_EQ(app.settings, nullptr);
    EXPECT_EQ(app.width, 0u);
    EXPECT_TRUE(app.instance == VK_NULL_HANDLE);
}

// onWindowResized raises the resize flag and stores the size only when both sides are non-zero and
// differ from the stored size. With 1024x768 stored, 0x768, 1024x0, 0x0 and 1024x768 leave the
// flag down and the size unchanged. 800x600 raises the flag and becomes the new size, as the two
// checks after the loop show.
TEST_F(RendererFacadeTest, ResizeIgnoresZeroAndUnchangedSizes) {
    app.width = 1024;
    app.height = 768;
    const struct {
        uint32_t w, h;
        bool flagged;
    } cases[] = {{0, 768, false}, {1024, 0, false}, {0, 0, false}, {1024, 768, false}, {800, 600, true}};
    for (const auto& c : cases) {
        // The flag is lowered before every call, so each case shows only its own call's effect and
        // not a true left over from an earlier case.
        app.frameControl.framebufferResized = false;
        onWindowResized(c.w, c.h);
        EXPECT_EQ(app.frameControl.framebufferResized, c.flagged) << c.w << "x" << c.h;
    }
    EXPECT_EQ(app.width, 800u);
    EXPECT_EQ(app.height, 600u);
}

// With fresh Settings, isFirstStart answers true, and it stays true after a language is set. Once
// asked, the answer is held. Only clearing app.firstStart turns it false.
TEST_F(RendererFacadeTest, FirstStartIsLatchedUntilTheWelcomeClearsIt) {
    Settings settings;
    app.settings = &settings;
    EXPECT_TRUE(isFirstStart());
    settings.language = "cs";  // picking a language changes nothing by itself
    EXPECT_TRUE(isFirstStart());
    app.firstStart = false;  // the welcome screen's closing fade
    EXPECT_FALSE(isFirstStart());
}

// When a language is already set before the first question, isFirstStart answers false from the
// start. The language counts only at the moment of the first question.
TEST_F(RendererFacadeTest, NotFirstStartWithALanguage) {
    Settings settings;
    settings.language = "de";
    app.settings = &settings;
    EXPECT_FALSE(isFirstStart());
}

// This test runs without the fixture's reset and reads the global app as it stands. The fields it
// checks are ones the fixture tests never write. The device extension list holds only the
// swapchain extension, and validation uses the single Khronos layer.
TEST(RendererState, DefaultsBeforeSetUp) {
    EXPECT_FALSE(isRenderLoopStopped());
    EXPECT_FALSE(isRestartRequested());
    EXPECT_FALSE(app.frameControl.sceneReady);
    EXPECT_EQ(app.gpuChoice.msaaSamples, VK_SAMPLE_COUNT_1_BIT);
    EXPECT_EQ(app.gpuChoice.maxMsaaSamples, 1);
    EXPECT_FLOAT_EQ(app.uiHandOver.scale, 1.0f);
    EXPECT_FLOAT_EQ(app.gimbals.scale, 1.0f);
    // UINT32_MAX is the graphics queue family's value before any family has been picked.
    EXPECT_EQ(app.graphicsQueueFamily, UINT32_MAX);
    ASSERT_EQ(validationLayers.size(), 1u);
    EXPECT_STREQ(validationLayers[0], "VK_LAYER_KHRONOS_validation");
    ASSERT_EQ(deviceExtensions.size(), 1u);
    EXPECT_STREQ(deviceExtensions[0], "VK_KHR_swapchain");
}

// With a null instance the extension's entry point cannot be found. Creation therefore returns
// VK_ERROR_EXTENSION_NOT_PRESENT instead of calling through, and destruction returns quietly.
TEST(DebugMessenger, MissingEntryPointIsReported) {
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkDebugUtilsMessengerCreateInfoEXT info{};
    EXPECT_EQ(createDebugUtilsMessenger(VK_NULL_HANDLE, &info, nullptr, &messenger), VK_ERROR_EXTENSION_NOT_PRESENT);
    destroyDebugUtilsMessenger(VK_NULL_HANDLE, VK_NULL_HANDLE, nullptr);  // no entry point: nothing happens
}

// vkCheckResult reports success as a bool. vkCheck throws std::runtime_error whose what() is
// exactly the third argument, without the call's name.
TEST(VkCheck, NamesTheCallAndThrowsTheMessage) {
    EXPECT_TRUE(vkCheckResult(VK_SUCCESS, "vkCreateBuffer"));
    EXPECT_FALSE(vkCheckResult(VK_ERROR_OUT_OF_DEVICE_MEMORY, "vkCreateBuffer"));
    EXPECT_NO_THROW(vkCheck(VK_SUCCESS, "vkCreateBuffer", "failed to create buffer!"));
    try {
        vkCheck(VK_ERROR_OUT_OF_HOST_MEMORY, "vkCreateBuffer", "failed to create buffer!");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed to create buffer!");
    }
    // A non-success result that is not an error still counts as a failure of a creating call.
    EXPECT_FALSE(vkCheckResult(VK_INCOMPLETE, "vkEnumeratePhysicalDevices"));
}

// Runs f and returns the what() text of any std::exception it throws, or an empty string when
// nothing is thrown. Callers can then compare exact messages; an exception not derived from
// std::exception passes through.
std::string thrownMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// readShaderFile returns the file's bytes unchanged in count. Both a missing file and a directory
// make it throw "failed to open file: " followed by the path exactly as given.
TEST(ResourceHelpers, ShaderFileFromTheFolderOrAMessage) {
    halvex::test::ScratchDir dir;
    const std::string path = (dir / "tiny.vspv").string();
    // The length is passed to the string constructor, so all nine bytes reach the file whatever
    // they contain.
    halvex::test::writeFileBytes(path, std::string("\x03\x02\x23\x07 rest", 9));
    const std::vector<unsigned char> bytes = app.readShaderFile(path);
    EXPECT_EQ(bytes.size(), 9u);
    EXPECT_EQ(thrownMessage([] { app.readShaderFile(".//shaders/Compiled/no-such.vspv"); }),
              "failed to open file: .//shaders/Compiled/no-such.vspv");
    EXPECT_EQ(thrownMessage([&] { app.readShaderFile(dir.path().string()); }), "failed to open file: " + dir.path().string());
}

// No device exists in this test, so createShaderModule must refuse these buffers by its own checks
// before any driver call. It throws the same message for an empty buffer, a header with no body, a
// buffer without the expected leading bytes, and a size that is not a multiple of 4.
TEST(ResourceHelpers, BytesThatAreNotSpirvAreRefusedBeforeTheDriver) {
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {0x03, 0x02, 0x23, 0x07},                                                          // magic alone
        std::vector<unsigned char>(64, 0xAB),                                              // no magic
        {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // not a multiple of 4
    };
    for (const auto& code : bad)
        EXPECT_EQ(thrownMessage([&] { app.createShaderModule(code); }), "failed to create shader module!") << code.size();
}

// A layout pair outside the supported transitions throws std::invalid_argument carrying
// "unsupported layout transition!". The image handle is null here, so the throw comes before
// anything uses it.
TEST(ResourceHelpers, UnknownLayoutPairIsAnInvalidArgument) {
    EXPECT_THROW(app.transitionImageLayout(VK_NULL_HANDLE, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL),
                 std::invalid_argument);
    EXPECT_EQ(thrownMessage([] {
                  app.transitionImageLayout(VK_NULL_HANDLE, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                            VK_IMAGE_LAYOUT_GENERAL);
              }),
              "unsupported layout transition!");
}

// The handles start as distinct non-null values, so any write to them, even a reset to null, would
// show. An empty vertex list returns the count it was given and leaves buffer, memory and count as
// they were. A zero-byte device-local upload leaves the buffer alone too.
TEST(ResourceHelpers, EmptyUploadsCreateNothing) {
    VkBuffer buffer = reinterpret_cast<VkBuffer>(uintptr_t(0x1234));
    VkDeviceMemory memory = reinterpret_cast<VkDeviceMemory>(uintptr_t(0x5678));
    uint32_t count = 17;
    EXPECT_EQ(app.createVertexBuffer({}, buffer, memory, count), 17u);
    EXPECT_EQ(buffer, reinterpret_cast<VkBuffer>(uintptr_t(0x1234)));
    EXPECT_EQ(memory, reinterpret_cast<VkDeviceMemory>(uintptr_t(0x5678)));
    EXPECT_EQ(count, 17u);
    const unsigned char byte = 0;
    app.createDeviceLocalBuffer(&byte, 0, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, buffer, memory);
    EXPECT_EQ(buffer, reinterpret_cast<VkBuffer>(uintptr_t(0x1234)));
}

// cleanup on an object that was never initialised returns without error and leaves the device and
// instance handles null.
TEST(ResourceHelpers, CleanupOfAnObjectNeverSetUpDoesNothing) {
    app.cleanup();
    EXPECT_TRUE(app.device == VK_NULL_HANDLE);
    EXPECT_TRUE(app.instance == VK_NULL_HANDLE);
}

}  // namespace
