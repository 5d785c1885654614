// Members of the application class (HelloTriangleApplication.h): the Vulkan instance with optional validation,
// the GPU choice and the logical device.
#include "render/HelloTriangleApplication.h"

// The validation messenger's callback: every finding goes to the error stream with one prefix,
// and the call that caused it goes on. The loader's own progress chatter (verbose, general type
// only: libraries searched, loaded, unloaded) is no finding and is left out, so a clean run
// prints nothing.
VKAPI_ATTR VkBool32 VKAPI_CALL HelloTriangleApplication::debugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                                       VkDebugUtilsMessageTypeFlagsEXT types,
                                                                       const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                                       void*) {
    // Only messages that are exactly verbose in severity and exactly general in type are dropped,
    // so a verbose message that also carries the validation or performance type is still printed.
    if (severity == VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT && types == VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT)
        return VK_FALSE;
    // A missing callback data block or message prints the prefix followed by an empty message
    // rather than dereferencing null.
    std::fprintf(stderr, "validation layer: %s\n", callbackData && callbackData->pMessage ? callbackData->pMessage : "");
    std::fflush(stderr);
    // Returning VK_FALSE tells the layer not to abort the Vulkan call that raised the message.
    return VK_FALSE;
}

void HelloTriangleApplication::populateDebugMessengerCreateInfo(VkDebugUtilsMessengerCreateInfoEXT& info) {
    // Zeroing the whole struct first clears pNext and flags, so the same info can be chained into
    // instance creation or passed to messenger creation.
    info = {};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    // The info severity bit is not requested, so informational messages never reach the callback;
    // verbose ones do and are filtered there.
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = debugCallback;
}

// Every requested validation layer is among the instance layers (whole-name comparison).
bool HelloTriangleApplication::checkValidationLayerSupport() {
    // The usual two-call enumeration: the count first, then the list. The vector is trimmed to the
    // count returned by the second call in case it came back smaller.
    uint32_t count = 0;
    if (!vkCheckResult(vkEnumerateInstanceLayerProperties(&count, nullptr), "vkEnumerateInstanceLayerProperties"))
        return false;
    std::vector<VkLayerProperties> layers(count);
    if (!vkCheckResult(vkEnumerateInstanceLayerProperties(&count, layers.data()), "vkEnumerateInstanceLayerProperties"))
        return false;
    layers.resize(count);
    for (const char* wanted : validationLayers) {
        bool found = false;
        // A layer counts as present only on an exact name match; once found stays true, the rest
        // of the list cannot reset it. An empty validationLayers list passes.
        for (const VkLayerProperties& layer : layers) found = found || std::strcmp(wanted, layer.layerName) == 0;
        if (!found) return false;
    }
    return true;
}

void HelloTriangleApplication::createInstance() {
    // The layer check runs before any instance exists, so a missing layer fails with its own
    // message instead of as a generic instance creation error.
    if (validationEnabled && !checkValidationLayerSupport())
        throw std::runtime_error("validation layers requested, but not available!");

    unsigned int count = 0;
    // SDL reports the window system's required extensions in the same two-call way and returns
    // false on failure.
    if (!SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr))
        throw std::runtime_error("SDL_Vulkan_GetInstanceExtensions count failed");
    std::vector<const char*> extensions(count);
    if (!SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data()))
        throw std::runtime_error("SDL_Vulkan_GetInstanceExtensions list failed");
    extensions.resize(count);
    // The debug utils extension is added only with validation, because only then is a messenger
    // created.
    if (validationEnabled) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

    VkApplicationInfo appInfo{};
    appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    appInfo.pApplicationName = "Halvex Air";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "H3D";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.apiVersion = VK_API_VERSION_1_0;

    VkInstanceCreateInfo createInfo{};
    createInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    createInfo.ppEnabledExtensionNames = extensions.data();
    // Chained so that instance creation and destruction are reported too.
    VkDebugUtilsMessengerCreateInfoEXT debugInfo{};
    // debugInfo is declared outside this block because createInfo.pNext points at it and it has to
    // stay alive until vkCreateInstance returns.
    if (validationEnabled) {
        createInfo.enabledLayerCount = static_cast<uint32_t>(validationLayers.size());
        createInfo.ppEnabledLayerNames = validationLayers.data();
        populateDebugMessengerCreateInfo(debugInfo);
        createInfo.pNext = &debugInfo;
    }
    vkCheck(vkCreateInstance(&createInfo, nullptr, &instance), "vkCreateInstance", "failed to create instance!");
}

void HelloTriangleApplication::setupDebugMessenger() {
    VkDebugUtilsMessengerCreateInfoEXT info{};
    populateDebugMessengerCreateInfo(info);
    // This needs the instance created with the debug utils extension, which createInstance enables
    // only when validation is on.
    vkCheck(createDebugUtilsMessenger(instance, &info, nullptr, &debugMessenger), "vkCreateDebugUtilsMessengerEXT",
            "failed to set up debug messenger!");
}

// The graphics and present families of a device (see walkQueueFamilies); the graphics family
// found is also stored in graphicsQueueFamily.
QueueFamilyIndices HelloTriangleApplication::findQueueFamilies(VkPhysicalDevice candidate) {
    uint32_t count = 0;
    // The queue-family query returns no result code, so the two calls are made without checks.
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &count, families.data());
    families.resize(count);
    // walkQueueFamilies gets the family list and a per-index test of surface support. A failed
    // support query counts as "cannot present", so that family is never chosen for present.
    const QueueFamilyIndices indices = walkQueueFamilies(families, [&](uint32_t i) {
        VkBool32 presents = VK_FALSE;
        return vkCheckResult(vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &presents),
                             "vkGetPhysicalDeviceSurfaceSupportKHR") &&
               presents != VK_FALSE;
    });
    // This write happens on every call that finds a graphics family, including suitability checks
    // of devices that end up not chosen. The last call decides the stored value.
    if (indices.graphicsFamily) graphicsQueueFamily = *indices.graphicsFamily;
    return indices;
}

bool HelloTriangleApplication::checkDeviceExtensionSupport(VkPhysicalDevice candidate) {
    uint32_t count = 0;
    if (!vkCheckResult(vkEnumerateDeviceExtensionProperties(candidate, nullptr, &count, nullptr),
                       "vkEnumerateDeviceExtensionProperties"))
        return false;
    std::vector<VkExtensionProperties> available(count);
    if (!vkCheckResult(vkEnumerateDeviceExtensionProperties(candidate, nullptr, &count, available.data()),
                       "vkEnumerateDeviceExtensionProperties"))
        return false;
    available.resize(count);
    for (const char* wanted : deviceExtensions) {
        bool found = false;
        // This uses the same exact-name scan as the layer check: every entry of deviceExtensions
        // must appear, or the device is rejected.
        for (const VkExtensionProperties& e : available) found = found || std::strcmp(wanted, e.extensionName) == 0;
        if (!found) return false;
    }
    return true;
}

// Surface formats and present modes the surface offers on a device; empty lists on failure.
void HelloTriangleApplication::querySurfaceSupport(VkPhysicalDevice candidate, std::vector<VkSurfaceFormatKHR>& formats,
                                                   std::vector<VkPresentModeKHR>& modes) {
    // Both lists are cleared up front, so any failed query leaves its list empty rather than
    // holding an earlier device's data.
    formats.clear();
    modes.clear();
    uint32_t count = 0;
    if (vkCheckResult(vkGetPhysicalDeviceSurfaceFormatsKHR(candidate, surface, &count, nullptr),
                      "vkGetPhysicalDeviceSurfaceFormatsKHR")) {
        formats.resize(count);
        if (!vkCheckResult(vkGetPhysicalDeviceSurfaceFormatsKHR(candidate, surface, &count, formats.data()),
                           "vkGetPhysicalDeviceSurfaceFormatsKHR"))
            count = 0;
        formats.resize(count);
    }
    count = 0;
    if (vkCheckResult(vkGetPhysicalDeviceSurfacePresentModesKHR(candidate, surface, &count, nullptr),
                      "vkGetPhysicalDeviceSurfacePresentModesKHR")) {
        modes.resize(count);
        if (!vkCheckResult(vkGetPhysicalDeviceSurfacePresentModesKHR(candidate, surface, &count, modes.data()),
                           "vkGetPhysicalDeviceSurfacePresentModesKHR"))
            count = 0;
        modes.resize(count);
    }
}

// Graphics and present families, the swap-chain extension, a surface format and present mode,
// and sampler anisotropy.
bool HelloTriangleApplication::isDeviceSuitable(VkPhysicalDevice candidate) {
    // findQueueFamilies is called even for devices that fail the other checks, so it always
    // updates graphicsQueueFamily.
    const QueueFamilyIndices indices = findQueueFamilies(candidate);
    const bool extensionsSupported = checkDeviceExtensionSupport(candidate);
    bool surfaceAdequate = false;
    // The surface is queried only when the swap-chain extension is present; without it
    // surfaceAdequate stays false.
    if (extensionsSupported) {
        std::vector<VkSurfaceFormatKHR> formats;
        std::vector<VkPresentModeKHR> modes;
        querySurfaceSupport(candidate, formats, modes);
        surfaceAdequate = !formats.empty() && !modes.empty();
    }
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(candidate, &features);
    // The device must offer anisotropy, because createLogicalDevice enables that feature without
    // checking for it.
    return indices.isComplete() && extensionsSupported && surfaceAdequate && features.samplerAnisotropy;
}

void HelloTriangleApplication::pickPhysicalDevice() {
    uint32_t count = 0;
    vkCheck(vkEnumeratePhysicalDevices(instance, &count, nullptr), "vkEnumeratePhysicalDevices",
            "failed to find GPUs with Vulkan support!");
    // This catches a successful enumeration that reports zero devices.
    if (count == 0) throw std::runtime_error("failed to find GPUs with Vulkan support!");
    std::vector<VkPhysicalDevice> devices(count);
    vkCheck(vkEnumeratePhysicalDevices(instance, &count, devices.data()), "vkEnumeratePhysicalDevices",
            "failed to find GPUs with Vulkan support!");
    devices.resize(count);

    // First pass: list the suitable devices and choose one.
    gpuChoice.choices.clear();
    gpuChoice.automaticName.clear();
    // candidates and candidateDevices are filled in step, so one index names the same device in
    // both lists.
    std::vector<GpuCandidate> candidates;
    std::vector<VkPhysicalDevice> candidateDevices;
    for (VkPhysicalDevice d : devices) {
        if (!isDeviceSuitable(d)) continue;
        VkPhysicalDeviceProperties props{};
        vkGetPhysicalDeviceProperties(d, &props);
        VkPhysicalDeviceMemoryProperties memory{};
        vkGetPhysicalDeviceMemoryProperties(d, &memory);
        // The heap size is in bytes and is printed shifted right by 20 as megabytes; for example,
        // 8589934592 bytes prints as 8192 MB.
        GpuCandidate c{props.deviceName, static_cast<int32_t>(props.deviceType), largestDeviceLocalHeap(memory)};
        std::printf("> GPU: %s (type %d, %llu MB)\n", c.name.c_str(), c.deviceType,
                    static_cast<unsigned long long>(c.vramBytes >> 20));
        candidates.push_back(c);
        candidateDevices.push_back(d);
    }
    // The GPU name from the settings is the preference passed in; with no settings an empty name
    // is passed.
    const GpuSelection selection = selectGpu(candidates, settings ? settings->gpu : std::string());
    gpuChoice.choices = selection.choices;
    gpuChoice.automaticName = selection.automaticName;
    // With no selection, devices keeps the full enumerated list and the second pass takes the
    // first suitable device in enumeration order.
    if (selection.selected >= 0) {
        std::printf("> GPU in use: %s (%s)\n", candidates[size_t(selection.selected)].name.c_str(),
                    selection.chosenByName ? "chosen in App > Graphics" : "automatic");
        devices = {candidateDevices[size_t(selection.selected)]};
    }
    std::fflush(stdout);

    // Second pass: take the first suitable candidate.
    for (VkPhysicalDevice d : devices) {
        // The chosen device is checked again here. This call re-runs findQueueFamilies, so
        // graphicsQueueFamily ends up holding the chosen device's family, not the family of
        // whichever device the first pass checked last.
        if (!isDeviceSuitable(d)) continue;
        takePhysicalDevice(d);
        return;
    }
    // This is reached when no device passed the suitability checks, including when the narrowed
    // list's only device fails on the second check.
    throw std::runtime_error("failed to find a suitable GPU!");
}

// Settles what the rest of the renderer builds on: uniform stride, sample counts, the GPU name,
// and on a GPU that is not a dedicated one the lighter graphics default.
void HelloTriangleApplication::takePhysicalDevice(VkPhysicalDevice chosen) {
    physicalDevice = chosen;
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(chosen, &props);
    uniforms.objectSize = kObjectUniformSize;
    // Per-object uniforms are addressed by dynamic offsets, and Vulkan requires those to be
    // multiples of minUniformBufferOffsetAlignment, so the stride comes from that limit.
    uniforms.objectStride = objectUniformStrideFor(props.limits.minUniformBufferOffsetAlignment);
    // MSAA can go only as high as both the colour and the depth attachments support, so the
    // highest count common to both limits is kept.
    gpuChoice.maxMsaaSamples = highestCommonSampleCount(props.limits.framebufferColorSampleCounts,
                                                        props.limits.framebufferDepthSampleCounts);
    gpuChoice.inUse = props.deviceName;
    gpuChoice.cpuDevice = props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    const bool cpuDevice = gpuChoice.cpuDevice;
    // The branch runs only when applyNonDedicatedGpuDefault reports it changed the settings. A
    // discrete GPU is passed as dedicated; every other device type is not.
    if (settings && applyNonDedicatedGpuDefault(props.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, cpuDevice,
                                                *settings)) {
        loadAirfield(*settings);  // the lighter landscape must reach the world before it is built
        std::printf("> Graphics: not a dedicated GPU and no level chosen yet - Lighter terrain on by default\n");
        if (cpuDevice) std::printf("> Graphics: a CPU device - antialiasing off and medium shadows by default\n");
        std::fflush(stdout);
    }
    // The sample count actually used is the antialiasing choice limited to the device's maximum.
    gpuChoice.msaaSamples =
        static_cast<VkSampleCountFlagBits>(limitSampleCount(gpuChoice.maxMsaaSamples, activeGraphics.antialiasing));
}

void HelloTriangleApplication::createLogicalDevice() {
    const QueueFamilyIndices indices = findQueueFamilies(physicalDevice);
    // Checking here keeps the dereferences of both optional family indices below valid.
    if (!indices.isComplete()) throw std::runtime_error("failed to create logical device!");
    // The set collapses a shared graphics and present family into one entry, since Vulkan does not
    // allow one family to be listed twice in the queue create infos.
    std::set<uint32_t> families = {*indices.graphicsFamily, *indices.presentFamily};
    // The queue infos store a pointer to priority, so it has to outlive vkCreateDevice.
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (uint32_t family : families) {
        VkDeviceQueueCreateInfo q{};
        q.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        q.queueFamilyIndex = family;
        q.queueCount = 1;
        q.pQueuePriorities = &priority;
        queues.push_back(q);
    }
    VkPhysicalDeviceFeatures features{};
    // Anisotropic filtering is a device feature: it must be enabled here before any sampler uses it
    // (suitability requires it). The model shaders index their texture array in a uniform loop.
    VkPhysicalDeviceFeatures available{};
    vkGetPhysicalDeviceFeatures(physicalDevice, &available);
    features.samplerAnisotropy = VK_TRUE;
    // Dynamic indexing is enabled only when the device reports it, so device creation does not
    // fail on devices without it.
    features.shaderSampledImageArrayDynamicIndexing = available.shaderSampledImageArrayDynamicIndexing;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.pEnabledFeatures = &features;
    info.enabledExtensionCount = static_cast<uint32_t>(deviceExtensions.size());
    info.ppEnabledExtensionNames = deviceExtensions.data();
    // Device layers are listed to match the instance layers for implementations that still read
    // them.
    if (validationEnabled) {
        info.enabledLayerCount = static_cast<uint32_t>(validationLayers.size());
        info.ppEnabledLayerNames = validationLayers.data();
    }
    vkCheck(vkCreateDevice(physicalDevice, &info, nullptr, &device), "vkCreateDevice",
            "failed to create logical device!");
    // Both queues are queue 0 of their family. When the families are the same, graphicsQueue and
    // presentQueue are the same queue.
    vkGetDeviceQueue(device, *indices.graphicsFamily, 0, &graphicsQueue);
    vkGetDeviceQueue(device, *indices.presentFamily, 0, &presentQueue);
}
