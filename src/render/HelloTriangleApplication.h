#pragma once
// The application object: the whole renderer, and with it the scene and the user interface, lives in
// one instance, `app` (renderer.cpp). Methods are defined inside the class; the larger sections are
// kept in files of their own, included inside the class body:
//   app_lifetime.inl   initVulkan, the loading-screen picture, image loading, cleanup
//   app_device.inl     instance, validation messenger, GPU choice, logical device
//   app_swapchain.inl  swap chain, render passes, colour/depth targets, framebuffers, rebuild
//   app_resources.inl  buffers, images, one-shot uploads, textures, shader files
//   app_pipelines.inl  the loading-screen pipeline
//   app_frame.inl      drawFrame and the loading-screen frame
// Everything runs on the main thread, except the model loader thread, which uploads through the
// resource helpers with its own command pool; every use of the graphics queue holds
// graphicsQueueMutex.
#include <SDL.h>
#include <SDL_vulkan.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Settings.h"
#include "app/data_pack.h"
#include "render/GimbalVertex.h"
#include "render/GpuChoice.h"
#include "render/ModelBounds.h"
#include "render/QueueFamilyIndices.h"
#include "render/TextureSet.h"
#include "render/UiTuning.h"
#include "render/graphics_settings.h"
#include "render/image_decode.h"
#include "render/texture_pixels.h"
#include "render/vk_check.h"
#include "render/vulkan_choices.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "world/airfield_config.h"

// Frame slots: each owns a command buffer, its semaphores and fence, and its uniform buffers.
inline constexpr int MAX_FRAMES_IN_FLIGHT = 3;
// Bytes of the per-frame light block (LightUniforms).
inline constexpr VkDeviceSize kLightUniformSize = 224;
// Per-object uniform slots of one frame.
inline constexpr uint32_t kObjectUniformSlots = 80;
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

    // ---- own model bounds ----
    ModelBounds modelBounds;

    // ---- loading progress, 0..100, shown by the loading screen ----
    int32_t loadProgress = 0;

    // ---- Vulkan core ----
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue graphicsQueue = VK_NULL_HANDLE;
    VkQueue presentQueue = VK_NULL_HANDLE;
    uint32_t graphicsQueueFamily = UINT32_MAX;  // -1 until the first queue-family search
    VkSwapchainKHR swapChain = VK_NULL_HANDLE;
    std::vector<VkImage> swapChainImages;
    VkFormat swapChainImageFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D swapChainExtent{0, 0};
    std::vector<VkImageView> swapChainImageViews;
    std::vector<VkFramebuffer> swapChainFramebuffers;
    VkRenderPass renderPass = VK_NULL_HANDLE;

    // ---- scene layout and pipelines ----
    VkDescriptorSetLayout sceneDescriptorSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout modelPipelineLayout = VK_NULL_HANDLE;
    VkPipeline modelPipeline = VK_NULL_HANDLE;
    VkPipeline activeModelPipeline = VK_NULL_HANDLE;
    VkPipeline activeRotorPipeline = VK_NULL_HANDLE;
    VkPipeline modelReflectionPipeline = VK_NULL_HANDLE;
    VkPipeline rotorPipeline = VK_NULL_HANDLE;
    VkPipeline rotorReflectionPipeline = VK_NULL_HANDLE;
    uint32_t objectUniformSize = 0;    // bytes of one ObjectUniforms slot
    uint32_t objectUniformStride = 0;  // bytes between slots (the device's offset alignment)

    // ---- scene geometry ----
    VkBuffer mainDiscQuadBuffer = VK_NULL_HANDLE;
    VkDeviceMemory mainDiscQuadMemory = VK_NULL_HANDLE;
    VkImage rotorDiscImage = VK_NULL_HANDLE;
    VkDeviceMemory rotorDiscImageMemory = VK_NULL_HANDLE;
    VkImageView rotorDiscImageView = VK_NULL_HANDLE;
    VkSampler rotorDiscSampler = VK_NULL_HANDLE;
    VkPipelineLayout dustPipelineLayout = VK_NULL_HANDLE;
    VkPipeline dustPipeline = VK_NULL_HANDLE;
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> particleVertexBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> particleVertexMemories{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> particleVertexMapped{};
    VkBuffer tailDiscQuadBuffer = VK_NULL_HANDLE;
    VkDeviceMemory tailDiscQuadMemory = VK_NULL_HANDLE;
    VkBuffer rotorDiscMeshBuffer = VK_NULL_HANDLE;
    VkDeviceMemory rotorDiscMeshMemory = VK_NULL_HANDLE;
    uint32_t rotorDiscMeshVertexCount = 0;
    VkPipelineLayout gimbalPipelineLayout = VK_NULL_HANDLE;
    VkPipeline gimbalPipeline = VK_NULL_HANDLE;
    std::array<VkBuffer, 3> gimbalMeshBuffers{};
    std::array<VkDeviceMemory, 3> gimbalMeshMemories{};
    std::array<uint32_t, 3> gimbalVertexCounts{};
    float gimbalCentre[3] = {0.0f, 0.0f, 0.0f};  // model units
    float gimbalPivot[3] = {0.0f, 0.0f, 0.0f};   // model units
    float gimbalScale = 1.0f;

    // ---- post effects ----
    VkSampler blurSampler = VK_NULL_HANDLE;
    VkRenderPass blurRenderPass = VK_NULL_HANDLE;
    VkDescriptorSetLayout blurDescriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool blurDescriptorPool = VK_NULL_HANDLE;
    VkPipelineLayout blurPipelineLayout = VK_NULL_HANDLE;
    VkPipeline blurPipeline = VK_NULL_HANDLE;
    VkPipelineLayout shimmerPipelineLayout = VK_NULL_HANDLE;
    VkPipeline shimmerPipeline = VK_NULL_HANDLE;
    VkPipelineLayout plumeMaskPipelineLayout = VK_NULL_HANDLE;
    VkPipeline plumeMaskPipeline = VK_NULL_HANDLE;
    VkPipelineLayout backdropPipelineLayout = VK_NULL_HANDLE;
    VkPipeline backdropPipeline = VK_NULL_HANDLE;
    bool backdropReady = false;
    bool uiBackendReady = false;

    // ---- UI pass ----
    VkRenderPass uiRenderPass = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> uiFramebuffers;

    // ---- main targets ----
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkImage depthImage = VK_NULL_HANDLE;
    VkDeviceMemory depthImageMemory = VK_NULL_HANDLE;
    VkImageView depthImageView = VK_NULL_HANDLE;
    VkImage colorImage = VK_NULL_HANDLE;  // multisampled colour target; null without multisampling
    VkDeviceMemory colorImageMemory = VK_NULL_HANDLE;
    VkImageView colorImageView = VK_NULL_HANDLE;

    // ---- own model textures ----
    TextureSet modelTextures;

    // ---- sky box ----
    VkBuffer skyboxVertexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory skyboxVertexBufferMemory = VK_NULL_HANDLE;
    VkPipelineLayout skyboxPipelineLayout = VK_NULL_HANDLE;
    VkPipeline skyboxPipeline = VK_NULL_HANDLE;

    // ---- loading screen ----
    VkDescriptorSetLayout introDescriptorSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool introDescriptorPool = VK_NULL_HANDLE;
    std::array<VkDescriptorSet, MAX_FRAMES_IN_FLIGHT> introDescriptorSets{};
    VkPipelineLayout introPipelineLayout = VK_NULL_HANDLE;
    VkPipeline introPipeline = VK_NULL_HANDLE;
    VkImage introImage = VK_NULL_HANDLE;
    VkDeviceMemory introImageMemory = VK_NULL_HANDLE;
    VkImageView introImageView = VK_NULL_HANDLE;
    VkSampler introSampler = VK_NULL_HANDLE;

    // ---- user interface ----
    VkDescriptorPool uiDescriptorPool = VK_NULL_HANDLE;
    float uiScale = 1.0f;

    // ---- shadows ----
    VkRenderPass shadowRenderPass = VK_NULL_HANDLE;
    VkFramebuffer shadowFramebuffer = VK_NULL_HANDLE;
    VkImage shadowMap = VK_NULL_HANDLE;
    VkDeviceMemory shadowMapMemory = VK_NULL_HANDLE;
    VkImageView shadowMapView = VK_NULL_HANDLE;
    VkSampler shadowSampler = VK_NULL_HANDLE;
    VkPipelineLayout shadowPipelineLayout = VK_NULL_HANDLE;
    VkPipeline shadowPipeline = VK_NULL_HANDLE;
    VkPipeline shadowRotorPipeline = VK_NULL_HANDLE;
    VkFramebuffer discShadowFramebuffer = VK_NULL_HANDLE;
    VkImage discShadowMap = VK_NULL_HANDLE;
    VkDeviceMemory discShadowMapMemory = VK_NULL_HANDLE;
    VkImageView discShadowMapView = VK_NULL_HANDLE;

    // ---- GPU choice ----
    VkSampleCountFlagBits msaaSamples = VK_SAMPLE_COUNT_1_BIT;  // sample count of the main pass
    int32_t maxMsaaSamples = 1;  // the device's highest count for colour and depth together
    std::string gpuInUse;
    bool restartRequested = false;
    std::vector<GpuChoice> gpuChoices;
    std::string automaticGpuName;

    // ---- frame readback ----
    bool swapChainTransferSrc = false;  // the swap-chain images can be copied from

    // ---- user-interface state ----
    UiTuning uiTuning;

    // ---- object uniforms ----
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> objectUniformBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> objectUniformBuffersMemory{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> objectUniformBuffersMapped{};

    // ---- remote models: the model loader's queue and thread ----
    std::thread modelLoaderThread;
    std::mutex modelQueueMutex;
    std::condition_variable modelQueueCv;
    std::deque<std::string> modelQueue;
    bool modelLoaderStop = false;
    VkCommandPool loaderCommandPool = VK_NULL_HANDLE;

    // ---- graphics queue ----
    std::mutex graphicsQueueMutex;

    // ---- model textures ----
    VkDescriptorSetLayout modelTextureSetLayout = VK_NULL_HANDLE;
    VkDescriptorPool modelTextureDescriptorPool = VK_NULL_HANDLE;
    std::vector<VkDescriptorSet> modelTextureDescriptorSets;

    // ---- light uniforms ----
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> lightUniformBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> lightUniformBuffersMemory{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> lightUniformBuffersMapped{};

    // ---- frame control ----
    VkDescriptorPool sceneDescriptorPool = VK_NULL_HANDLE;
    std::vector<VkDescriptorSet> sceneDescriptorSets;
    std::array<VkCommandBuffer, MAX_FRAMES_IN_FLIGHT> commandBuffers{};
    std::array<VkSemaphore, MAX_FRAMES_IN_FLIGHT> imageAvailableSemaphores{};
    std::array<VkSemaphore, MAX_FRAMES_IN_FLIGHT> renderFinishedSemaphores{};
    std::array<VkFence, MAX_FRAMES_IN_FLIGHT> inFlightFences{};
    uint32_t currentFrame = 0;       // 0..2
    uint32_t currentImageIndex = 0;  // swap-chain image of the frame being recorded
    bool framebufferResized = false;
    bool renderLoopStopped = false;
    bool sceneReady = false;

    // ---- user-interface and page state ----
    bool firstStart = false;
    bool firstStartAsked = false;

#include "render/app_device.inl"
#include "render/app_swapchain.inl"
#include "render/app_resources.inl"
#include "render/app_pipelines.inl"
#include "render/app_lifetime.inl"
#include "render/app_frame.inl"
};

// The one application object.
extern HelloTriangleApplication app;
