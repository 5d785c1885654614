// Facade of the renderer without Vulkan: it keeps the window, the size and the record pointers and
// answers the loop's questions, but draws nothing. The Vulkan renderer replaces this unit.
#include "render/renderer.h"

#include <SDL.h>

#include "app/Settings.h"

namespace {

struct RendererFacade {
    SDL_Window* window = nullptr;
    uint32_t width = 0;   // pixels
    uint32_t height = 0;  // pixels
    HeliState* heli = nullptr;
    Settings* settings = nullptr;
    CameraState* camera = nullptr;
    FlightParams* params = nullptr;
    InputState* input = nullptr;
    bool framebufferResized = false;
    bool renderLoopStopped = false;
    bool restartRequested = false;
    bool firstStart = false;
    bool firstStartAsked = false;
};

RendererFacade facade;

}  // namespace

bool initRenderer(SDL_Window* window, uint32_t width, uint32_t height, HeliState* heli,
                  Settings* settings, CameraState* camera, FlightParams* params, InputState* input) {
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Call setSDLWindow(SDL_Window*) before initRenderer.");
        return false;
    }
    facade.window = window;
    facade.width = width;
    facade.height = height;
    facade.heli = heli;
    facade.settings = settings;
    facade.camera = camera;
    facade.params = params;
    facade.input = input;
    return true;
}

void renderFrame() {}

void onWindowResized(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || (width == facade.width && height == facade.height)) return;
    facade.width = width;
    facade.height = height;
    facade.framebufferResized = true;
}

void cleanupRenderer() {}

bool isRenderLoopStopped() { return facade.renderLoopStopped; }

bool isFirstStart() {
    if (!facade.firstStartAsked) {
        facade.firstStartAsked = true;
        facade.firstStart = facade.settings && facade.settings->language.empty();
    }
    return facade.firstStart;
}

bool isRestartRequested() { return facade.restartRequested; }

VkResult createDebugUtilsMessenger(VkInstance instance,
                                   const VkDebugUtilsMessengerCreateInfoEXT* createInfo,
                                   const VkAllocationCallbacks* allocator,
                                   VkDebugUtilsMessengerEXT* messenger) {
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
