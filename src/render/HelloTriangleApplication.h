#pragma once
// The application object: the whole renderer, and with it the scene and the user interface, lives in
// one instance, `app` (renderer.cpp). This header is the class's index: its state first, then its
// members by section. A section's state is one record, declared in a header beside the section
// that writes it (the member declarations below name the types):
//   src/render  gpuChoice, frameControl, mainTargets, shadowMaps, uniforms, readback, intro, sky, post
//   src/scene   modelTextures, rotorDiscs, gimbals, particles, modelLoader, terrain
//   src/ui      uiHandOver
// The Vulkan core (instance, device, queues, swap chain, main pass) stays in plain members. The
// sections, each defined in a source file of its own:
//   app_device.cpp     instance, validation messenger, GPU choice, logical device
//   app_swapchain.cpp  swap chain, render passes, colour/depth targets, framebuffers, rebuild
//   app_resources.cpp  buffers, images, one-shot uploads, textures, shader files
//   app_pipelines.cpp  the pipelines
//   app_lifetime.cpp   initVulkan, the loading-screen picture, image loading, cleanup
//   app_frame.cpp      drawFrame, the scene frame's passes, reload rebuilds, readback
//   app_scene.cpp      initScene: layouts, shadow maps, own model, rotor discs, descriptor sets
//   app_skybox.cpp     the sky cube (photo faces or the generated sky)
//   app_uniforms.cpp   camera, per-object and light uniforms
// Sections defined by other folders: the own model's assets and drawing (src/scene), the model
// loader thread and remote models (src/scene/model_loader.cpp), the generated airfield's graphics
// (src/scene), particles and gimbals (src/scene), post effects (post_effects.cpp), the user
// interface (src/ui).
// Everything runs on the main thread, except the model loader thread, which uploads through the
// resource helpers with its own command pool; every use of the graphics queue holds
// graphicsQueueMutex.
#include <SDL.h>
#include <SDL_vulkan.h>
#include <imgui.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Settings.h"
#include "app/data_pack.h"
#include "render/DecodedPicture.h"
#include "render/GimbalVertex.h"
#include "render/GpuChoiceState.h"
#include "render/ModelBounds.h"
#include "render/QueueFamilyIndices.h"
#include "render/TextureSet.h"
#include "render/UiTuning.h"
#include "app/graphics_settings.h"
#include "render/image_decode.h"
#include "render/texture_pixels.h"
#include "render/vk_check.h"
#include "render/vk_helpers.h"
#include "render/PipelineRecipe.h"
#include "render/vulkan_choices.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "world/airfield_config.h"
#include "world/ProceduralWorld.h"
#include "net/RemotePilot.h"
#include "effects/WreckPartState.h"
#include "render/LightUniforms.h"
#include "render/LoadingScreenState.h"
#include "render/MainTargetsState.h"
#include "render/FrameControlState.h"
#include "render/FrameSlots.h"
#include "render/ObjectUniforms.h"
#include "render/PostEffectsState.h"
#include "render/ReadbackState.h"
#include "render/ShadowMapsState.h"
#include "render/SkyBoxState.h"
#include "render/UniformsState.h"
#include "render/WindowPresentState.h"
#include "scene/ModelPart.h"
#include "scene/ModelPartConfig.h"
#include "scene/ModelTextureSet.h"
#include "scene/ModelTexturesState.h"
#include "scene/GimbalScreen.h"
#include "scene/GimbalsState.h"
#include "scene/LoadedModel.h"
#include "scene/ModelLoaderState.h"
#include "scene/ModelRequestBook.h"
#include "scene/ParticlesState.h"
#include "scene/RotorDiscsState.h"
#include "ui/UiHandOver.h"
#include "ui/ui_renderer.h"
#include "scene/TerrainResources.h"
#include "scene/TerrainViewKind.h"
#include "ui/WelcomeState.h"
#include "ui/ScreenshotNote.h"
#include "replay/RecordingInfo.h"

// Where the pipelines' compiled shaders live (through the data pack, else loose files).
inline constexpr const char* kShaderFolder = ".//shaders/Compiled/";
// The loading screen's picture.
inline constexpr const char* kIntroImagePath = "./misc/intro_pc.png";

// Renderer-unit globals (renderer.cpp), fixed by static initialisation before the program runs.
extern const std::vector<const char*> validationLayers;  // "VK_LAYER_KHRONOS_validation"
extern const std::vector<const char*> deviceExtensions;  // "VK_KHR_swapchain"
extern const bool validationEnabled;                     // HALVEXAIR_VALIDATE is present

// Facade entry points of the validation messenger (renderer.cpp).
VkResult createDebugUtilsMessenger(VkInstance instance, const VkDebugUtilsMessengerCreateInfoEXT* createInfo,
                                   const VkAllocationCallbacks* allocator, VkDebugUtilsMessengerEXT* messenger);
void destroyDebugUtilsMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger,
                                const VkAllocationCallbacks* allocator);

class HelloTriangleApplication {
public:
    // ---- window and records (set by initRenderer and onWindowResized) ----
    uint32_t width = 0;   // window width, pixels
    uint32_t height = 0;  // window height, pixels
    SDL_Window* window = nullptr;
    HeliState* heliState = nullptr;
    Settings* settings = nullptr;
    CameraState* cameraState = nullptr;
    InputState* inputState = nullptr;
    FlightParams* flightParams = nullptr;

    // ---- Vulkan core ----
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue graphicsQueue = VK_NULL_HANDLE;
    VkQueue presentQueue = VK_NULL_HANDLE;
    uint32_t graphicsQueueFamily = UINT32_MAX;  // -1 until the first queue-family search
    std::mutex graphicsQueueMutex;              // held by every use of graphicsQueue
    VkCommandPool commandPool = VK_NULL_HANDLE;  // the main thread's graphics command pool
    VkSwapchainKHR swapChain = VK_NULL_HANDLE;
    std::vector<VkImage> swapChainImages;
    VkFormat swapChainImageFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D swapChainExtent{0, 0};
    std::vector<VkImageView> swapChainImageViews;
    std::vector<VkFramebuffer> swapChainFramebuffers;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkRenderPass uiRenderPass = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> uiFramebuffers;

    // ---- state records, one per section ----
    GpuChoiceState gpuChoice;          // GPU choice and sample counts (app_device.cpp)
    MainTargetsState mainTargets;      // the main pass's depth and colour targets (app_swapchain.cpp)
    FrameControlState frameControl;    // frame slots, the frame being recorded, loop flags (app_frame.cpp)
    ReadbackState readback;            // frame readback and screenshot request (app_frame.cpp)
    WindowPresentState windowPresent;  // frames shown without a swap chain (app_window_present.cpp)
    UniformsState uniforms;            // uniforms and camera (app_uniforms.cpp)
    ShadowMapsState shadowMaps;        // sun and rotor-disc shadow maps (app_scene.cpp, app_frame.cpp)
    LoadingScreenState intro;          // loading screen (app_lifetime.cpp)
    SkyBoxState sky;                   // sky box (app_skybox.cpp)
    PostEffectsState post;             // post effects (post_effects.cpp)
    ModelTexturesState modelTextures;  // texture set layout, own model's textures (src/scene/scene_model.cpp)
    RotorDiscsState rotorDiscs;        // rotor discs (src/scene/scene_heli_draw.cpp, app_scene.cpp)
    GimbalsState gimbals;              // stick gimbals (src/scene/gimbals.cpp)
    ParticlesState particles;          // particles (src/scene/particles_draw.cpp)
    ModelLoaderState modelLoader;      // remote models' loader thread and results (src/scene/model_loader.cpp)
    UiHandOver uiHandOver;             // the UI's scale, tuning copies, heads-up layout (src/ui)

    // ---- scene layout and pipelines ----
    VkDescriptorSetLayout sceneDescriptorSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout modelPipelineLayout = VK_NULL_HANDLE;
    VkPipeline modelPipeline = VK_NULL_HANDLE;
    VkPipeline activeModelPipeline = VK_NULL_HANDLE;
    VkPipeline activeRotorPipeline = VK_NULL_HANDLE;
    VkPipeline modelReflectionPipeline = VK_NULL_HANDLE;
    VkPipeline rotorPipeline = VK_NULL_HANDLE;
    VkPipeline rotorReflectionPipeline = VK_NULL_HANDLE;

    // ---- own model ----
    std::vector<ModelPart> modelParts;  // the own helicopter's parts in OBJ shape order
    ModelBounds modelBounds;
    std::vector<ModelBounds> modelPartBounds;  // per part of modelParts

    // ---- airfield graphics ----
    ProceduralWorld proceduralWorld;      // the generated airfield's CPU world, rebuilt per airfield
    bool terrainResourcesLive = false;    // the generated airfield's GPU resources exist
    bool terrainHasWater = false;         // ... and it has water, at waterSurfaceHeight
    float waterSurfaceHeight = 0.0f;      // world units
    VkRenderPass waterReflectionRenderPass = VK_NULL_HANDLE;  // made with the generated airfield's resources
    TerrainResources terrain;             // the rest of its GPU side (src/scene/terrain_resources.cpp)

    // ---- loading progress, 0..100, shown by the loading screen ----
    int32_t loadProgress = 0;

    // ---- user-interface and page state ----
    bool firstStart = false;
    bool firstStartAsked = false;

    // ==== device (app_device.cpp): instance, validation messenger, GPU choice, logical device ====
    // Prints every validation finding with the "validation layer: " prefix; loader chatter left out.
    static VKAPI_ATTR VkBool32 VKAPI_CALL debugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                        VkDebugUtilsMessageTypeFlagsEXT types,
                                                        const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                        void*);
    // Fills the messenger's create info: verbose, warning and error findings of every type.
    static void populateDebugMessengerCreateInfo(VkDebugUtilsMessengerCreateInfoEXT& info);
    // Every requested validation layer is among the instance layers.
    bool checkValidationLayerSupport();
    // The instance with SDL's extensions, and the validation layer when asked for.
    void createInstance();
    // The validation messenger.
    void setupDebugMessenger();
    // The graphics and present families of a device; stores the graphics family found.
    QueueFamilyIndices findQueueFamilies(VkPhysicalDevice candidate);
    // The device offers every extension of deviceExtensions.
    bool checkDeviceExtensionSupport(VkPhysicalDevice candidate);
    // Surface formats and present modes the surface offers on a device; empty lists on failure.
    void querySurfaceSupport(VkPhysicalDevice candidate, std::vector<VkSurfaceFormatKHR>& formats,
                             std::vector<VkPresentModeKHR>& modes);
    // Queue families, swap-chain extension, surface format and mode, and sampler anisotropy.
    bool isDeviceSuitable(VkPhysicalDevice candidate);
    // Lists the suitable GPUs, chooses one (setting or automatic) and takes it.
    void pickPhysicalDevice();
    // Settles uniform stride, sample counts, GPU name and the lighter default on a non-dedicated GPU.
    void takePhysicalDevice(VkPhysicalDevice chosen);
    // The logical device with its graphics and present queues.
    void createLogicalDevice();

    // ==== swap chain (app_swapchain.cpp): swap chain, render passes, targets, framebuffers, rebuild ====
    // The swap chain and its images for the window's current size.
    void createSwapChain();
    // One view per swap-chain image.
    void createImageViews();
    // One attachment description with stencil ignored.
    static VkAttachmentDescription attachment(VkFormat format, VkSampleCountFlagBits samples, VkAttachmentLoadOp load,
                                              VkAttachmentStoreOp store, VkImageLayout initial, VkImageLayout final);
    // A render pass of one graphics subpass with its dependencies on what runs before and after it.
    VkRenderPass makeRenderPass(const std::vector<VkAttachmentDescription>& attachments, const VkSubpassDescription& subpass,
                                const std::vector<VkSubpassDependency>& dependencies, const char* message);
    // A dependency from outside the pass into subpass 0.
    static VkSubpassDependency externalDependency(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                                                  VkPipelineStageFlags dstStage, VkAccessFlags dstAccess);
    // A dependency from subpass 0 to what follows the pass.
    static VkSubpassDependency outgoingDependency(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                                                  VkPipelineStageFlags dstStage, VkAccessFlags dstAccess);
    // The main pass; leaves the image in the shader-read layout for the post effects.
    void createRenderPass();
    // The post effects' pass.
    void createBlurRenderPass();
    // The user interface's pass over the main pass's result; leaves the image presentable.
    void createUiRenderPass();
    // The depth-only pass of both shadow maps.
    void createShadowRenderPass();
    // The main pass's size, its scene image when that is smaller than the swap chain's, and the
    // multisampled colour target (nothing without multisampling).
    void createColorResources();
    // The depth target, of the main pass's size.
    void createDepthResources();
    // A framebuffer of the given size (pixels).
    VkFramebuffer makeFramebuffer(VkRenderPass pass, const std::vector<VkImageView>& views, VkExtent2D extent,
                                  const char* message);
    // The main pass's framebuffers, one per swap-chain image.
    void createFramebuffers();
    // The user interface's framebuffers, one per swap-chain image.
    void createUiFramebuffers();
    // Destroys what depends on the swap chain's images and size.
    void cleanupSwapChain();
    // Rebuilds the swap chain and its targets; waits while the window is minimised.
    void recreateSwapChain();

    // ==== resources (app_resources.cpp): buffers, images, one-shot uploads, textures, shader files ====
    // A pool argument left null selects commandPool; the model loader thread passes modelLoader.commandPool.
    // Each is a thin member over the shared helpers of vk_helpers.h.
    // The device handles the shared helpers take.
    GpuDevice gpuDevice() const;
    // The graphics queue for one-shot work from the pool (null: commandPool); the loader's pool waits
    // on a fence, every other on the idle queue.
    OneShotQueue oneShotQueue(VkCommandPool pool);
    // The first memory type allowed by typeBits that has every requested property.
    uint32_t findMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);
    // Memory of a type with the properties for the requirements; throws message when it cannot be had.
    VkDeviceMemory allocateMemory(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags properties,
                                  const char* message);
    // Destroys a buffer and frees its memory; both handles null afterwards (null handles skipped).
    void destroyBuffer(VkBuffer& buffer, VkDeviceMemory& memory);
    // Maps the whole of a host-visible allocation.
    void* mapMemory(VkDeviceMemory memory, VkDeviceSize size);
    // A buffer with a memory allocation of its own.
    void createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                      VkDeviceMemory& memory);
    // A one-level 2-D image with a memory allocation of its own.
    void createImage(uint32_t w, uint32_t h, VkSampleCountFlagBits samples, VkFormat format, VkImageTiling tiling,
                     VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& image, VkDeviceMemory& memory);
    // A cube-compatible device-local image; callers pass 6 layers.
    void createImageCubemap(uint32_t w, uint32_t h, uint32_t mipLevels, uint32_t layers, VkFormat format,
                            VkImageUsageFlags usage, VkImage& image, VkDeviceMemory& memory);
    // A 2-D view of layer 0.
    VkImageView createImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels);
    // The first depth format the device can attach.
    VkFormat findDepthFormat();
    // A begun one-time command buffer.
    VkCommandBuffer beginSingleTimeCommands(VkCommandPool pool = VK_NULL_HANDLE);
    // Ends, submits and waits under graphicsQueueMutex, then frees; throws on any failure.
    void endSingleTimeCommands(VkCommandBuffer cmd, VkCommandPool pool = VK_NULL_HANDLE);
    // A synchronous buffer-to-buffer copy.
    void copyBuffer(VkBuffer src, VkBuffer dst, VkDeviceSize size, VkCommandPool pool = VK_NULL_HANDLE);
    // Records one image layout barrier over the given levels of layer 0.
    static void recordLayoutBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                    const LayoutTransition& t, VkImageAspectFlags aspect, uint32_t levels);
    // One of the two upload transitions over level 0 of a colour image.
    void transitionImageLayout(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                               VkCommandPool pool = VK_NULL_HANDLE);
    // Clears a depth image to 1.0 and leaves it readable by shaders.
    void clearDepthImage(VkImage image);
    // Levels 0.. levels - 1 of the six faces from a staging buffer laid out as cubeStagingOffset says.
    void copyBufferToCubemap(VkBuffer staging, VkImage image, uint32_t side, uint32_t bytesPerPixel, uint32_t levels);
    // Staged upload into a new device-local buffer; nothing for an empty block.
    void createDeviceLocalBuffer(const void* data, VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                                 VkDeviceMemory& memory);
    // A device-local buffer of gimbal vertices; returns and stores the vertex count.
    uint32_t createVertexBuffer(const std::vector<GimbalVertex>& vertices, VkBuffer& buffer, VkDeviceMemory& memory,
                                uint32_t& vertexCount);
    // The next mip level of an RGBA picture (see texture_pixels.h).
    std::vector<uint8_t> downsampleRgba2x2(const uint8_t* pixels, uint32_t w, uint32_t h, uint32_t& newWidth,
                                           uint32_t& newHeight);
    // An sRGB texture with a CPU-built mip chain; returns the number of levels.
    uint32_t createTextureImage(const uint8_t* pixels, uint32_t w, uint32_t h, VkImage& image, VkDeviceMemory& memory,
                                VkCommandPool pool = VK_NULL_HANDLE);
    // The model textures' sampler: linear, repeating, all mip levels.
    VkSampler makeTextureSampler();
    // Appends one texture sampler to the own model's set.
    void createTextureSampler();
    // Appends a texture from an image file to a set (white pixel if unreadable); returns its number.
    uint32_t createTextureFromFile(const std::string& path, VkCommandPool pool, TextureSet& set, int32_t cap);
    // The bytes of a compiled shader, from the data pack or else the loose file.
    std::vector<unsigned char> readShaderFile(const std::string& path);
    // A shader module; refuses bytes that are not SPIR-V.
    VkShaderModule createShaderModule(const std::vector<unsigned char>& code);

    // ==== pipelines (app_pipelines.cpp) ====
    // The loading screen's pipeline.
    void createIntroPipeline();
    // The helicopter's pipeline for the main pass (false; makes modelPipelineLayout) or the water
    // reflection pass (true).
    void createModelPipelines(bool reflection);
    // The rotor discs' blended pipeline for the main (false) or the water reflection pass (true).
    void createRotorPipeline(bool reflection);
    // The sky box's pipeline (and, once, its layout); its fragment shader follows the airfield's sun
    // bloom, and a CPU device's reads the cube a face at a time.
    void createSkyboxPipelines();
    // The depth-only pipeline of the sun shadow map (makes shadowMaps.pipelineLayout).
    void createShadowPipeline();
    // The rotor-disc shadow map's pipeline.
    void createShadowRotorPipeline();
    // The particle quads' blended pipeline.
    void createDustPipeline();
    // The exhaust plume's alpha-only mask pipeline.
    void createPlumeMaskPipeline();
    // The stick-gimbal display's pipeline.
    void createGimbalPipeline();
    // The backdrop blur's pipeline (post.blurRenderPass).
    void createBlurPipeline();
    // The heat shimmer's pipeline (post.blurRenderPass).
    void createShimmerPipeline();
    // The blurred window backdrop's pipeline (uiRenderPass).
    void createBackdropPipeline();

    // ==== lifetime (app_lifetime.cpp): first set-up phase, loading-screen picture, teardown ====
    // Hands a handle over to a destroy call and leaves null behind, so a teardown never sees it twice.
    template <class Handle>
    static Handle take(Handle& handle) {
        Handle h = handle;
        handle = VK_NULL_HANDLE;
        return h;
    }
    // The first set-up phase: everything the loading screen needs.
    void initVulkan();
    // The post effects' one-sampler set layout.
    void createBlurDescriptorSetLayout();
    // The post effects' descriptor pool (sets freed one by one).
    void createBlurDescriptorPool();
    // The post effects' clamping sampler.
    void createBlurSampler();
    // The loading screen's set layout: uniform buffer and picture.
    void createIntroDescriptorSetLayout();
    // The graphics command pool.
    void createCommandPool();
    // Per frame slot the object and light uniform buffers, kept mapped.
    void createUniformBuffers();
    // A picture file read through the data pack and decoded to RGBA8 (pixels null on failure); safe on
    // any thread.
    DecodedPicture loadPicture(const std::string& path);
    // Uploads the loading screen's picture once; throws when it did not decode.
    void loadIntroImage(const DecodedPicture& picture);
    // The loading screen's descriptor pool.
    void createIntroDescriptorPool();
    // The loading screen's sets, one per frame slot.
    void createIntroDescriptorSets();
    // One command buffer per frame slot.
    void createCommandBuffers();
    // Semaphores and signalled fences per frame slot.
    void createSyncObjects();
    // Stops the model loader, then destroys every Vulkan object; safe on a partly built object.
    void cleanup();

    // ==== frame (app_frame.cpp) ====
    // Renders and presents one frame.
    void drawFrame();
    // Records the loading screen into the main pass and leaves the image presentable.
    void recordLoadingScreen(VkCommandBuffer cmd, uint32_t imageIndex);
    // Records one scene frame: shadow maps, main pass, post passes, user interface, readback.
    void recordCommandBuffer(VkCommandBuffer cmd, uint32_t imageIndex);
    // After the main pass: stretches a smaller scene image over the swap-chain image, which it leaves
    // shader-read-only as the pass itself does; nothing when the pass rendered into that image.
    void recordSceneStretch(VkCommandBuffer cmd, uint32_t imageIndex);
    // Records the rotor-disc shadows of the remote pilots into the bound disc-shadow pass.
    void recordRemoteDiscShadows(VkCommandBuffer cmd);
    // Serves the graphics side of model and airfield reloads (states 3 and 4) on loading-screen frames.
    void serveReloadSteps();
    // Model state 4: the own helicopter's parts, textures and descriptors rebuilt for the new model.
    void rebuildOwnModel();
    // Airfield state 4: sky box, its pipeline, terrain and descriptor sets rebuilt for the new airfield.
    void rebuildAirfield();
    // Hands a slot's finished copy to the screenshot writer and screen sharing.
    void handOffReadback(uint32_t slot);
    // Makes a finished copy in a readback buffer visible to the processor (non-coherent memory).
    void makeReadbackVisible(const ReadbackSlot& slot);
    // Records the copy of the finished image into the slot's readback buffer when one is wanted.
    void recordReadback(VkCommandBuffer cmd, uint32_t imageIndex);
    // Records the copy of the finished, presentable image into a readback buffer.
    void recordImageCopy(VkCommandBuffer cmd, uint32_t imageIndex, const ReadbackSlot& slot);
    // True when three readback buffers of the swap-chain extent exist (made if needed).
    bool ensureReadbackBuffers();
    // Destroys the readback buffers (after a device wait when asked) and forgets pending copies.
    void destroyReadbackBuffers(bool waitIdle);

    // ==== window present (app_window_present.cpp): frames shown without a swap chain ====
    // Chooses the window's own pixel buffer over a swap chain on a CPU device under X11.
    void chooseWindowPresent();
    // Images of the window's size, one per frame slot, in place of the swap chain's.
    void createWindowImages();
    // Destroys those images.
    void destroyWindowImages();
    // Shows the frame submitted before this one and keeps this slot's copy waiting for the next call.
    void showWaitingFrame(uint32_t slot);

    // ==== scene set-up (app_scene.cpp) ====
    // The second set-up phase: layouts, pipelines, sky box, shadow maps, own model, descriptor sets,
    // and last the model loader thread.
    void initScene();
    // The scene set layout (bindings 0, 1, 3..6) and the model texture set layout.
    void createSceneSetLayouts();
    // A square depth image of `side` texels cleared to 1.0 with its view and framebuffer.
    void createShadowMap(uint32_t side, VkImage& image, VkDeviceMemory& memory, VkImageView& view,
                         VkFramebuffer& framebuffer, const char* framebufferMessage);
    // The comparison sampler of both shadow maps.
    void createShadowSampler();
    // The main and tail rotor disc quads placed in the model's frame, uploaded.
    void createRotorDiscQuads();
    // Three host-visible particle vertex buffers, kept mapped.
    void createParticleBuffers();
    // The stick-gimbal meshes from misc/gimbal.obj (src/scene/gimbals.cpp); none when it fails to load.
    void createGimbalMeshBuffers();
    // Allocates the three scene sets on the first call and writes their six bindings.
    void createDescriptorSets();
    // The own model's texture descriptor pool and sets, made anew.
    void remakeModelTextureDescriptors();

    // ==== sky box (app_skybox.cpp) ====
    // Builds sky.cubemap for the current airfield (generated sky or six photo faces); false, with
    // the old cube kept and the reason printed, when the faces cannot be used.
    bool loadSkyboxCubemap();
    // Replaces sky.cubemap by a cube made from six square faces in layer order; throws on Vulkan failures.
    bool createCubemapView(const void* pixels, uint32_t side, uint32_t bytesPerPixel, VkFormat format,
                           bool generateMips);
    // Replaces sky.cubemap by a side x side cube of `levels` levels: fill writes the mapped staging
    // memory (as cubeStagingOffset lays it out), with every level, or with level 0 only when blitMips
    // makes the rest by blits. Throws on Vulkan failures.
    bool createCubemap(uint32_t side, uint32_t bytesPerPixel, VkFormat format, uint32_t levels, bool blitMips,
                       const std::function<void(uint8_t* staging)>& fill);
    // The cube's sampler: linear, clamped, levels 0..mipLevels.
    VkSampler createCubemapSampler(uint32_t mipLevels);
    // Levels 1.. of all six faces from level 0 by linear blits; every level left shader-readable.
    void generateCubemapMipmaps(VkImage image, VkFormat format, uint32_t width, uint32_t height,
                                uint32_t mipLevels);
    // The cube's CUBE and 2D_ARRAY views over every level of its image; throws on failure.
    void createCubeViews(SkyboxCubemap& cube, VkFormat format);
    // Destroys a cube's sampler, views, image and memory and clears it.
    void destroyCubemap(SkyboxCubemap& cube);

    // ==== uniforms and camera (app_uniforms.cpp) ====
    // The camera, the object slots of every drawn helicopter and the coning; written into the slot.
    void updateUniformBuffer(uint32_t slot);
    // The frame's light block, written into the slot.
    void updateLightUniforms(uint32_t slot);
    // A wreck part's model matrix (its pose, the rotation scaled by modelScale).
    glm::mat4 poseMatrix(const WreckPartState& part) const;
    // The reflection about the water surface.
    glm::mat4 waterReflectionMatrix() const;

    // ==== airfield graphics (generated airfields; src/scene/terrain_resources.cpp, terrain_draw.cpp,
    //      water_reflection.cpp, terrain_cubemap.cpp) ====
    // GPU resources of the generated airfield from proceduralWorld.
    void createTerrainResources();
    // Destroys them when live; never throws.
    void destroyTerrainResources();
    // The generated airfield's uniforms of a slot for the live view or a cubemap bake face.
    void updateTerrainUniforms(uint32_t slot, const glm::mat4& view, const glm::mat4& projection,
                               const CameraState& camera, float width, float height, TerrainViewKind kind);
    // The ocean step of a frame slot.
    void updateOcean(uint32_t slot, float timeSeconds);
    // Records the slot's ocean upload; oldLayout is the layout its image is in.
    void uploadOceanTexture(VkCommandBuffer cmd, uint32_t slot, VkImageLayout oldLayout);
    // True when the slot's ocean data waits for upload.
    bool oceanUploadPending(uint32_t slot) const;
    // Records sky, terrain, trees and grass inside the main pass.
    void recordTerrainDraw(VkCommandBuffer cmd, uint32_t slot);
    // Records the whole water reflection pass.
    void recordWaterReflectionPass(VkCommandBuffer cmd, uint32_t slot, bool withHelicopter);
    // Records the water surface inside the main pass.
    void recordWaterDraw(VkCommandBuffer cmd, uint32_t slot);
    // ---- their parts (src/scene/terrain_*.cpp, water_reflection.cpp); each throws on Vulkan failures ----
    // A device-local buffer with the bytes (nothing for none).
    void createTerrainBuffer(const void* data, VkDeviceSize size, VkBufferUsageFlags usage, GpuBuffer& out);
    // A sampled texture with all its supplied levels.
    void createTerrainTexture(const MipTexture& source, GpuTexture& out, bool clampToEdge);
    // Destroys a texture's sampler, view, image and memory; null handles skipped.
    void destroyGpuTexture(GpuTexture& texture);
    // One terrain pipeline: the recipe with the shaders of shaderBase, the terrain's specialisation
    // constants and layout, and depth compared less-or-equal.
    VkPipeline createTerrainPipeline(const char* shaderBase, PipelineRecipe recipe, bool heliShadow = true,
                                     bool treeShadow = true);
    // Every terrain pipeline of the current world.
    void createTerrainPipelines();
    // Uniform buffers and descriptor sets of one view kind (reflection: the mirrored view's).
    void createTerrainUniforms(TerrainUniformSet& set, bool reflection);
    // The tree shadow map's matrix, the first ocean state and the one-off tree shadow render.
    void initTerrainShadowAndOcean();
    // The water reflection's render pass, per-slot targets and sampler.
    void createReflectionTargets();
    // The per-slot ocean images and staging buffers with their first upload, and the ocean sampler.
    void createOceanResources();
    // Trees and ground with the bound set into a pass whose viewport is set; trees: the view's runs of
    // each batch's instances, drawn with the meshes treeBatches names (the batches themselves or their
    // mirrored twins); ground: the view's runs of mesh's draws, each kind with its pipeline (none
    // computed yet: all of them, with both shadows).
    void recordTerrainTreesAndGround(VkCommandBuffer cmd, VkPipeline treePipeline, VkPipeline groundPipeline,
                                     VkPipeline groundPlainPipeline, VkPipeline groundHeliPipeline,
                                     VkPipeline groundBarePipeline, const std::vector<TreeDrawBatch>& treeBatches,
                                     const std::vector<std::vector<InstanceRange>>& treeRuns,
                                     const GroundMesh& mesh, const GroundRanges& ground);
    // The bake render pass for the swap chain's colour kind (sets bakeSamples and bakeFormat).
    void createBakeRenderPass();
    // Renders the landscape from the camera into a 1536 x 1536 cube that becomes sky.cubemap.
    void bakeTerrainCubemap();

    // ==== particles and stick gimbals (src/scene/particles_draw.cpp) ====
    // The slot's particle quads; sets particles.vertexCount.
    void buildParticleQuads(uint32_t slot);
    // Records the stick-gimbal display inside the main pass.
    void drawStickGimbals(VkCommandBuffer cmd);
    // The gimbal row's screen: swap-chain size, the heads-up edges of the last UI frame and the UI's
    // framebuffer scale (1 without a UI context).
    GimbalScreen gimbalScreen() const;

    // ==== post effects (post_effects.cpp) ====
    // The blur and shimmer targets of the swap chain's size.
    void createPostEffectTargets();
    // Records the window-backdrop blur of a swap-chain image.
    void recordBackdropBlurPass(VkCommandBuffer cmd, uint32_t imageIndex);
    // Records the heat shimmer of a swap-chain image.
    void recordHeatShimmerPass(VkCommandBuffer cmd, uint32_t imageIndex);
    // Records the exhaust plume's alpha mask inside the main pass (src/scene/particles_draw.cpp).
    void drawPlumeMask(VkCommandBuffer cmd);

    // Adds the sun's glare to the UI's background draw list of the current frame (post_effects.cpp).
    void drawSunGlare();
    // Destroys the targets, their sets and UI texture ids (each id removed once); null handles skipped.
    void destroyPostEffectTargets();
    // Removes the old post-effect UI texture ids and registers the current blur and shimmer views with
    // the UI renderer; called by initUi once the UI renderer exists and by every target rebuild.
    void registerPostEffectUiTextures();
    // Removes every post-effect UI texture id from the UI renderer and empties both lists.
    void releasePostEffectUiTextures();
    // The UI's backdrop draw callback (ImDrawCallback; user data: a BackdropRect): the blurred frame of
    // the current swap-chain image behind a window, rounded like it. The UI registers it with
    // setBackdropCallback(drawWindowBackdrop, this).
    static void drawWindowBackdrop(const ImDrawList* list, const ImDrawCmd* command);

    // ==== user interface (src/ui) ====
    // ---- set-up and frame composition (ui_frame.cpp) ----
    // Sets up the user interface after the scene is ready.
    void initUi();
    // Builds this frame's user interface and ends the library's frame (the UI pass draws it).
    void buildUiFrame(uint32_t imageIndex);
    // Records the user interface's draw data into the UI pass.
    void renderUiDrawData(VkCommandBuffer cmd);
    // Tears the user interface down (pictures, post-effect texture ids, draw-data renderer, platform
    // back end, context) after the device is idle; safe after a partial set-up and twice.
    void shutdownUi();
    // Draws the library's draw data; its texture ids are descriptor sets of its own pool (pictures,
    // fonts, the post-effect images). Made by initUi, destroyed by shutdownUi.
    UiRenderer uiRenderer;
    // ---- menu bar, About box, Reset Position submenu, frame-rate box (ui_menu_bar.cpp) ----
    // The main menu bar with the brand picture.
    void drawMainMenuBar();
    // The contents of Main > Reset Position.
    void drawResetPositionMenu();
    // The About box while its flag is set.
    void drawAboutWindow();
    // The frame-rate box on the foreground draw list.
    void drawFpsBox();
    // ---- heads-up display (ui_hud.cpp) ----
    // The status strip under the menu bar: training aids, failure, rescue, throttle hold.
    void drawTrainingHud();
    // The headspeed panel with its graph (bottom left); writes uiHandOver.headspeedPanelRight.
    void drawHeadspeedHud();
    // The captions of the gimbal row when it shows two or more stick modes.
    void drawGimbalCaptions();
    // The wind panel with compass and arrow (bottom right); writes windPanelLeft (0 while hidden).
    void drawWindHud();
    // ---- language list and welcome (ui_language.cpp) ----
    WelcomeState welcome;  // the first-start welcome's animation and choice
    // The rows of App > Language inside the open menu.
    void drawLanguageList();
    // The first-start welcome while isFirstStart is set.
    void drawWelcomeScreen();
    // Selects the language by code, keeps it in Settings and writes the `language` key.
    void applyLanguage(const std::string& code);
    // One line of the welcome card centred on welcome.cardCentreX, crossfading from the previous
    // greeting language to the current one; colour is 0xRRGGBB, alpha 0..1.
    void drawLanguageCrossfadeText(float fontSize, float y, uint32_t colour, float alpha, WelcomeText which);
    // ---- radio connection popup (ui_radio_popup.cpp) ----
    double radioPopupOpenTime = -1.0;           // UI clock of the popup's first drawn frame, -1 = not yet
    std::array<float, 3> radioTileHover{};      // smoothed hover of each tile, 0..1
    float wifiSwitchAnim = 0.0f;                // smoothed Wi-Fi switch position, 0 off .. 1 on
    // The card inside the open radio popup.
    void drawRadioConnectPopup();
    // ---- screenshot note and recording pill (ui_screenshot_note.cpp) ----
    // The last screenshot outcome and until when it shows (the frame readback stores a not-saved
    // note with an empty path for kUnreadFrameNoteSeconds when a frame cannot be read back).
    ScreenshotNote screenshotNote;
    // The note at the top centre: polls the writer's outcome and shows it until noteUntil.
    void drawScreenshotNote();
    // The REC pill at the top right with its stop button, while recording.
    void drawRecordingPill();
    // Shows the not-saved note (no path) for a screenshot whose frame could not be read back.
    void noteUnreadableScreenshot();
    // ---- recordings window and replay player (ui_recordings.cpp) ----
    std::vector<RecordingInfo> recordings;  // the list as last read by listRecordings
    int selectedRecording = -1;             // index into recordings, -1 = none
    bool recordingsListDirty = true;        // re-read the list when the window is drawn next
    std::string savedAirfield;              // airfield before a replay switched it; empty = none
    std::string savedModel;                 // model before a replay switched it; empty = none
    // Starts or stops recording (starting only without a replay or a pending reload).
    void toggleRecording();
    // Stops a recording and begins checking the entry for replay in the background; the player bar
    // shows the progress meanwhile.
    void openRecordingForReplay(const RecordingInfo& entry);
    // Takes the background check's outcome once it has ended: a recording that replays switches to
    // its built-in airfield and model (the mode is then Loaded); a refused one's reason shows in the
    // window. Called by drawReplayPlayer every frame.
    void finishOpeningRecording();
    // Ends a replay and writes the pilot's own airfield and model (those before the replay switched
    // them) back to the settings, asking for their reloads. Every way out of a replay goes through
    // here, quitting included, so the next start has the pilot's choice.
    void closeReplay();
    // The Flight Recordings window; clears *open on its close dot.
    void drawFlightRecordingsWindow(bool* open);
    // The replay bar while a recording is being checked or a replay is loaded; writes
    // uiHandOver.replayBarHeight.
    void drawReplayPlayer();
    // The replay timeline `width` pixels wide, with seeking, crash marks and knob.
    void drawReplayTimeline(float width);
    // ---- graphics page and frame-rate advice (ui_graphics_window.cpp) ----
    // The Graphics page into the current window.
    void drawGraphicsSettings();
    // The low-frame-rate advice when it is due.
    void drawFpsAdvice();
    // Writes `graphics` and, at the user level, `graphics_user` from Settings.
    void saveGraphicsSettings();
    // ---- selection and configuration windows (ui_model_windows.cpp) ----
    // Frame step: Model Selection window and the model's reload step 2 to 3; then the airfield's reload
    // step 2 to 3, or else the Airfield Selection window.
    void drawSelectionWindows();
    void drawModelConfigurationWindow();
    void drawCameraConfigurationWindow();
    // Position and size of the Model Configuration window, pixels; written in every frame it is drawn
    // (the Headspeed window opens beside it).
    std::array<ImVec2, 2> modelConfigWindowRect{};
    // ---- controller settings and switch detection (ui_controller_window.cpp, ui_switch_detection.cpp) ----
    // Switch detection for the throttle-hold and rescue rows; "Set" starts it, Apply/Cancel/close end it.
    int switchDetectTarget = 0;                // 0 no window, 1 throttle hold, 2 rescue
    int detectedSwitch = -2;                   // -2 nothing yet, -1 None (picked), else a switch source
    bool manualSwitchPick = false;             // pick from the grid (true) or detect a flip (false)
    std::vector<bool> functionSwitchBaseline;  // last seen on-state per switch source
    std::vector<bool> switchFrameOn;           // this frame's on-state per source; empty = no source
    // The Controller Settings page into the current window.
    void drawControllerSettings();
    // One stick channel: label, a centred bar of value (-1..1) and its percentage; reserves the row.
    void drawChannelBar(const char* label, float value, float labelWidth, float barWidth);
    // One function-switch row (id 1 throttle hold, 2 rescue) with its "Set" button; accent is packed RGBA.
    void drawSwitchAssignmentRow(int id, const char* title, int source, bool engaged, uint32_t accent, float width);
    // The Switch Detection window while a detection is under way (switchDetectTarget not 0).
    void drawSwitchDetectionWindow();
    // One button of the manual grid for a switch source (-1 None); a click sets detectedSwitch.
    void switchPickerButton(int source, float width);
    // ---- headspeed windows (ui_headspeed_window.cpp) ----
    bool showHeadspeedWindow = false;          // open flag, flipped by the Model Configuration window
    bool headspeedWindowWasOpen = false;       // the Headspeed window was drawn in the previous frame
    bool showHeadspeedSwitchWindow = false;    // open flag of the Headspeed Switch window
    bool switchManualPick = false;             // the switch window picks from a list (true) or detects
    std::array<int, 2> switchPicks{-2, -2};    // sources found for IDLE 1 and IDLE 3; -2 = none yet
    int switchPickSlot = 0;                    // 0 IDLE 1, 1 IDLE 3: which pick the list buttons fill
    std::vector<bool> switchBaseline;          // buttons down at the last look; only new presses count
    // The Headspeed window while showHeadspeedWindow is set, then the Headspeed Switch window.
    void drawHeadspeedWindow();
    // The Headspeed Switch window while showHeadspeedSwitchWindow is set.
    void drawHeadspeedSwitchWindow();
    // Stores the current model's three idle headspeeds (rpm) in Settings and the settings file.
    void saveIdleHeadspeeds(int idle1, int idle2, int idle3);
    // One list button of the Headspeed Switch window for a switch source (-1 None).
    void headspeedSwitchPickerButton(int source, float width);
    // ---- screen sharing window (ui_screen_share_window.cpp) ----
    // The Screen Sharing window while its flag is set.
    void drawScreenSharingWindow();
    // ---- multiplayer windows (ui_multiplayer_windows.cpp) ----
    // The pilot list overlay under the menu bar (only while connected).
    void drawPilotListOverlay();
    // Frame step: the server's airfield in a multiplayer session.
    void followServerAirfield();
    void drawServerBrowserWindow();
    void drawChatWindow();

    // ==== scene: model (src/scene/scene_model.cpp, src/scene/scene_heli_draw.cpp) ====
    // The own helicopter's parts, its textures (modelTextures.own) and the rotor discs.
    // Set-up contract: chooseModelTextureSlots() runs once the physical device is known and before
    // modelTextures.setLayout is made with modelTextures.arraySize samplers; the model pipelines' fragment
    // stages (main and reflection) get modelTextureSpecialization() (constant 0 = the array size, which
    // the model shaders' texture array is declared with; unspecialised it is 28, lavapipe's size;
    // constant 1 = 1 for the CPU device's 2 x 2 shadow taps; constant 2 = 1 for its draws of one texture
    // slot each, see createModelTextureDescriptors).
    // Divisions by Settings::modelScale go through safeModelScale (scene/rotor_disc.h): model.cfg may
    // give 0 or less.
    std::string loadedModelId;                         // model of the last successful loadModel
    // Sets modelTextures.arraySize from the device's per-stage and per-set sampler limits (at most 32),
    // and the model shaders' constants for the device (modelTextures.specConstants).
    void chooseModelTextureSlots();
    // Specialisation of the model fragment shaders: their texture array size and shadow taps.
    const VkSpecializationInfo* modelTextureSpecialization();
    // Builds the own helicopter from the `model` setting into modelParts and modelTextures (CPU
    // lists; the caller uploads the buffers). Throws when the OBJ cannot be loaded at start-up; during
    // a model change the previous model is loaded again instead and the reason printed.
    void loadModel();
    // The start-up model: loadModel and the rotor disc picture; when either fails on a model other
    // than the default, says why, forgets the model setting and builds the default model instead
    // (records re-read, helicopter reset). Throws when the default model fails too.
    void loadStartModel();
    // One picture into modelTextures (white texel when unreadable); returns its slot.
    int32_t loadModelTexture(const std::string& path);
    // The palette's 16 x 2 texture appended to a set (nearest, clamped sampler).
    void appendPaletteTexture(const std::vector<uint8_t>& pixels, VkCommandPool pool, TextureSet& set);
    // Pool and three sets of a model's texture slots from its first modelTextures.arraySize views/samplers,
    // and with oneTexturePerDraw a set per slot (slotSets) that also holds the slot's texture as element 0.
    void createModelTextureDescriptors(const std::vector<VkImageView>& views, const std::vector<VkSampler>& samplers,
                                       VkDescriptorPool& pool, std::vector<VkDescriptorSet>& sets,
                                       std::vector<VkDescriptorSet>& slotSets);
    // A full model of another pilot (parts uploaded with the given pool); false when its OBJ fails.
    bool buildModelPartsAndTextures(const std::string& id, const ModelPartConfig& config, VkCommandPool pool,
                                    std::vector<ModelPart>& parts, ModelTextureSet& textures);
    // Device-local vertex and index buffers of every part that has vertices (copies on the given pool).
    void uploadPartBuffers(std::vector<ModelPart>& parts, VkCommandPool pool = VK_NULL_HANDLE);
    // Destroys the parts' buffers (the CPU lists stay).
    void destroyPartBuffers(std::vector<ModelPart>& parts);
    // Destroys every texture of a set and empties its lists.
    void destroyTextureSet(TextureSet& set);
    // Records one helicopter into a pass whose helicopter pipeline is bound (colourPass false: the
    // shadow map); leaves the current model pipeline bound. With slotSets (see createModelTextureDescriptors)
    // each part is drawn one texture slot at a time, binding that slot's set.
    void recordHeliDraw(VkCommandBuffer cmd, int32_t baseSlot, bool colourPass, bool crashed, bool canopyDetached,
                        bool skidsDetached, bool boomDetached, float rotorFraction, const std::vector<ModelPart>& parts,
                        VkDescriptorSet modelTextureSet, std::span<const VkDescriptorSet> slotSets = {});
    // The rotor disc mesh for the model in Settings, uploaded (rotorDiscs.meshBuffer).
    void createRotorDiscMesh();
    // ./model/<model>/rotor_disk.png with its view and sampler; throws when the picture is missing.
    void loadRotorDiscTexture();
    // The rotor-disc shadows of one helicopter into the bound disc-shadow pass.
    void drawRotorDiscShadow(VkCommandBuffer cmd, int32_t baseSlot, bool crashed, float rotorFraction);
    // After a model change: disc mesh and texture of the new model (the old texture kept on failure).
    void refreshRotorDiscForModel();

    // ==== scene: model loader (src/scene/model_loader.cpp) ====
    // Other pilots' models, built on the model loader thread (state and lock order: ModelLoaderState).
    // The built model of a name (results mutex held by the caller); else queues it once and returns empty.
    std::shared_ptr<LoadedModel> requestModel(const std::string& name);
    // Clears the stop flag (full fence) and starts the loader thread; modelLoader.commandPool must exist.
    void startModelLoader();
    // Sets the stop flag and joins the loader thread (it finishes the build under way); no-op when stopped.
    void stopModelLoader();
    // The loader thread's body: builds queued names until the stop flag is set.
    void modelLoaderThreadMain();
    // Builds one requested name (proxy box or full model) on the loader thread; false when it failed.
    bool buildLoadedModel(const std::string& name, LoadedModel& model);
    // The proxy box of a model id with its preview (white when missing); always true.
    bool loadProxyModel(const std::string& id, VkCommandPool pool, LoadedModel& model);
    // modelLoader.remoteModels for this frame's remote pilots, under the results mutex (simplifiedPilots,
    // followedPilot).
    void requestRemoteModels();
    // Records every remote pilot whose model is ready and that is visible in the pass (shadow or main).
    void recordRemoteHelis(VkCommandBuffer cmd, bool colourPass);
    // Destroys every built or half-built remote model and forgets every name; after the loader is
    // joined and the device is idle.
    void destroyLoadedModels();
};

// The one application object.
extern HelloTriangleApplication app;
