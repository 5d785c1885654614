#pragma once
// The renderer's facade: the program entry drives the one application object only through these
// plain functions. Set-up failures are reported by initRenderer's result (it prints the reason).
#include <cstdint>

#include <vulkan/vulkan.h>

struct SDL_Window;
struct HeliState;
struct Settings;
struct CameraState;
struct FlightParams;
struct InputState;

// Stores the window, its size (pixels) and the five record pointers, brings up Vulkan, the scene and
// the user interface; false (the reason printed on the error stream) when any of it fails.
bool initRenderer(SDL_Window* window, uint32_t width, uint32_t height, HeliState* heli,
                  Settings* settings, CameraState* camera, FlightParams* params, InputState* input);
// Draws one frame, building the user interface with it.
void renderFrame();
// Takes a new window size (pixels); a zero edge or the current size changes nothing.
void onWindowResized(uint32_t width, uint32_t height);
// Ends a replay that is open and puts the pilot's own airfield and model back into the settings
// file; called on the way out of the program, before cleanupRenderer.
void closeReplayBeforeExit();
// Stops the model loader thread, then destroys every graphics object.
void cleanupRenderer();
// True once image acquisition has failed for good; the frame loop then ends after its pass.
bool isRenderLoopStopped();
// Whether this run began without a `language` setting; latched on the first call.
bool isFirstStart();
// True when the user asked for a restart (the program starts itself again after shutdown).
bool isRestartRequested();
// Creates the validation messenger through the instance's entry point;
// VK_ERROR_EXTENSION_NOT_PRESENT when the entry point is missing.
VkResult createDebugUtilsMessenger(VkInstance instance,
                                   const VkDebugUtilsMessengerCreateInfoEXT* createInfo,
                                   const VkAllocationCallbacks* allocator,
                                   VkDebugUtilsMessengerEXT* messenger);
// Destroys the messenger when the instance offers the entry point.
void destroyDebugUtilsMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger,
                                const VkAllocationCallbacks* allocator);
