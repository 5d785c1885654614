// A GPU for the program on a machine without one, loaded with LD_PRELOAD by the end-to-end scripts:
// the physical-device properties report Mesa's CPU Vulkan device as an integrated GPU, so the program
// takes the path a pilot with a GPU takes (frames through the swap chain, the main pass at the window's
// size, multisampling by default) while the CPU device still draws every frame.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <vulkan/vulkan.h>

// The Vulkan loader's own function, found once for every thread that asks (the main and loader threads).
static PFN_vkGetPhysicalDeviceProperties realProperties;
static pthread_once_t realPropertiesFound = PTHREAD_ONCE_INIT;

static void findRealProperties(void) {
    realProperties = (PFN_vkGetPhysicalDeviceProperties)dlsym(RTLD_NEXT, "vkGetPhysicalDeviceProperties");
}

VKAPI_ATTR void VKAPI_CALL vkGetPhysicalDeviceProperties(VkPhysicalDevice device,
                                                         VkPhysicalDeviceProperties* properties) {
    pthread_once(&realPropertiesFound, findRealProperties);
    realProperties(device, properties);
    if (properties->deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU)
        properties->deviceType = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
}
