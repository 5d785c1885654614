// The renderer unit: its globals, the one application object and the facade the program entry drives
// it through. The globals are constructed in this order before the program runs and destroyed in
// reverse, `app` first.
#include "render/renderer.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "render/HelloTriangleApplication.h"

const std::vector<const char*> validationLayers = {"VK_LAYER_KHRONOS_validation"};
const std::vector<const char*> deviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
const bool validationEnabled = std::getenv("HALVEXAIR_VALIDATE") != nullptr;

HelloTriangleApplication app;

bool initRenderer(SDL_Window* window, uint32_t width, uint32_t height, HeliState* heli, Settings* settings,
                  CameraState* camera, FlightParams* params, InputState* input) {
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Call setSDLWindow(SDL_Window*) before initRenderer.");
        return false;
    }
    app.heliState = heli;
    app.settings = settings;
    app.cameraState = camera;
    app.flightParams = params;
    app.inputState = input;
    app.window = window;
    app.width = width;
    app.height = height;

    const float pi = 3.1415927f;
    UiTuning& t = app.uiHandOver.tuning;
    if (params) {
        t.cyclicRate = params->pitchRateMax * 180.0f / pi;
        t.rudderRate = params->yawRateMax * 180.0f / pi;
        t.cyclicFF = params->cyclicFF;
        t.rudderFF = params->rudderFF;
        t.pitchRange = params->maxCollectiveDeg;
    }
    if (input) {
        t.cyclicExpo = static_cast<float>(input->cyclicExpo);
        t.rudderExpo = static_cast<float>(input->rudderExpo);
        t.stickMode = input->stickMode;
    }
    if (camera) {
        t.camSpeed = camera->camSpeed;
        t.camAdaptive = camera->camAdaptive;
    }
    if (params) t.pitchResponse = params->pitchResponse;

    try {
        app.initVulkan();
        app.drawFrame();  // two loading-screen frames at the end of the first set-up phase
        app.drawFrame();
        app.initScene();
        app.frameControl.sceneReady = true;
        app.initUi();
    } catch (const std::exception& e) {
        // A set-up step after the loader started may still fail: its thread must not outlive this.
        app.stopModelLoader();
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(stderr);
        return false;
    }
    return true;
}

// Nothing above the frame loop catches: a frame that fails is reported here and ends the render
// loop, so that shutdown still runs in order.
void renderFrame() {
    try {
        app.drawFrame();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s - stopping the render loop\n", e.what());
        std::fflush(stderr);
        app.frameControl.loopStopped = true;
    }
}

void onWindowResized(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || (width == app.width && height == app.height)) return;
    app.width = width;
    app.height = height;
    app.frameControl.framebufferResized = true;
}

void closeReplayBeforeExit() { app.closeReplay(); }

void cleanupRenderer() { app.cleanup(); }

bool isRenderLoopStopped() { return app.frameControl.loopStopped; }

bool isFirstStart() {
    if (!app.firstStartAsked) {
        app.firstStartAsked = true;
        app.firstStart = app.settings && app.settings->language.empty();
    }
    return app.firstStart;
}

bool isRestartRequested() { return app.gpuChoice.restartRequested; }

VkResult createDebugUtilsMessenger(VkInstance instance, const VkDebugUtilsMessengerCreateInfoEXT* createInfo,
                                   const VkAllocationCallbacks* allocator, VkDebugUtilsMessengerEXT* messenger) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!create) return VK_ERROR_EXTENSION_NOT_PRESENT;
    return create(instance, createInfo, allocator, messenger);
}

void destroyDebugUtilsMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger,
                                const VkAllocationCallbacks* allocator) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, allocator);
}
