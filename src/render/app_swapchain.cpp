// Members of the application class (HelloTriangleApplication.h): the swap chain, the four render passes, the
// colour and depth targets, the framebuffers, and the rebuild when the surface changes.
#include "render/HelloTriangleApplication.h"

// With windowPresent active, the images come from createWindowImages and no surface swap chain is
// made. Otherwise the surface's capabilities, formats and present modes decide the chain, and any
// failure throws.
void HelloTriangleApplication::createSwapChain() {
    if (windowPresent.active) {
        createWindowImages();
        return;
    }
    VkSurfaceCapabilitiesKHR caps{};
    vkCheck(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &caps),
            "vkGetPhysicalDeviceSurfaceCapabilitiesKHR", "failed to create swap chain!");
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> modes;
    querySurfaceSupport(physicalDevice, formats, modes);
    // A surface with no format or no present mode cannot carry a swap chain.
    if (formats.empty() || modes.empty()) throw std::runtime_error("failed to create swap chain!");

    const VkSurfaceFormatKHR format = chooseSurfaceFormat(formats);
    // Without settings, vsync counts as off.
    const VkPresentModeKHR presentMode = choosePresentMode(modes, settings && settings->vsync);
    const VkExtent2D extent = chooseSwapExtent(caps, width, height);
    VkImageUsageFlags usage = 0;
    bool transferSrc = false;
    // chooseSwapImageUsage fills in the usage flags and whether the images can be a transfer
    // source. On failure the surface's supported flags are printed in hex before throwing.
    if (!chooseSwapImageUsage(caps.supportedUsageFlags, usage, transferSrc)) {
        std::fprintf(stderr, "swap chain: the surface offers no colour-attachment and sampled images (usage 0x%x)\n",
                     static_cast<unsigned>(caps.supportedUsageFlags));
        throw std::runtime_error("failed to create swap chain!");
    }

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    info.minImageCount = chooseSwapImageCount(caps);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = usage;
    const QueueFamilyIndices indices = findQueueFamilies(physicalDevice);
    // A family that was not found counts as index 0.
    const uint32_t families[] = {indices.graphicsFamily.value_or(0), indices.presentFamily.value_or(0)};
    // When graphics and present are on different families, the images are shared concurrently
    // between them, so no ownership transfers are needed. On one family, exclusive access is used.
    if (families[0] != families[1]) {
        info.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
        info.queueFamilyIndexCount = 2;
        info.pQueueFamilyIndices = families;
    } else {
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    }
    // currentTransform keeps the surface's present orientation, and opaque alpha ignores the
    // image's alpha when composing.
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = presentMode;
    // Pixels covered by other windows may be left unrendered.
    info.clipped = VK_TRUE;
    vkCheck(vkCreateSwapchainKHR(device, &info, nullptr, &swapChain), "vkCreateSwapchainKHR",
            "failed to create swap chain!");
    // Both flags follow the usage actually chosen. The readback copies from swap images only when
    // they are transfer sources, and createColorResources allows a stretch into them only when
    // they are transfer destinations.
    readback.swapChainTransferSrc = transferSrc;
    mainTargets.windowTakesBlit = (usage & VK_IMAGE_USAGE_TRANSFER_DST_BIT) != 0;

    // The count is asked for first and the handles second. The driver may create more images than
    // minImageCount, so the vector is sized from the query and resized again to the count the
    // second call reports.
    uint32_t count = 0;
    vkCheck(vkGetSwapchainImagesKHR(device, swapChain, &count, nullptr), "vkGetSwapchainImagesKHR",
            "failed to create swap chain!");
    swapChainImages.resize(count);
    vkCheck(vkGetSwapchainImagesKHR(device, swapChain, &count, swapChainImages.data()), "vkGetSwapchainImagesKHR",
            "failed to create swap chain!");
    swapChainImages.resize(count);
    swapChainImageFormat = format.format;
    // The stretch format starts as the swap chain's format. createColorResources reads it to check
    // blit support and to store the scene image.
    mainTargets.stretchFormat = swapChainImageFormat;
    swapChainExtent = extent;
}

// Makes one colour view with one mip level per swap image, in the same order as swapChainImages;
// the framebuffers are built in that order.
void HelloTriangleApplication::createImageViews() {
    swapChainImageViews.resize(swapChainImages.size());
    for (size_t i = 0; i < swapChainImages.size(); ++i)
        swapChainImageViews[i] = createImageView(swapChainImages[i], swapChainImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
}

// No pass built here ever loads or stores stencil contents.
VkAttachmentDescription HelloTriangleApplication::attachment(VkFormat format, VkSampleCountFlagBits samples, VkAttachmentLoadOp load,
                                                             VkAttachmentStoreOp store, VkImageLayout initial, VkImageLayout final) {
    VkAttachmentDescription a{};
    a.format = format;
    a.samples = samples;
    a.loadOp = load;
    a.storeOp = store;
    a.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    a.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    a.initialLayout = initial;
    a.finalLayout = final;
    return a;
}

// One graphics subpass and its dependencies with what runs before and after the pass.
VkRenderPass HelloTriangleApplication::makeRenderPass(const std::vector<VkAttachmentDescription>& attachments, const VkSubpassDescription& subpass,
                                                      const std::vector<VkSubpassDependency>& dependencies, const char* message) {
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    // With exactly one subpass, every dependency links subpass 0 to what lies outside the pass.
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = static_cast<uint32_t>(dependencies.size());
    info.pDependencies = dependencies.data();
    VkRenderPass pass = VK_NULL_HANDLE;
    vkCheck(vkCreateRenderPass(device, &info, nullptr, &pass), "vkCreateRenderPass", message);
    return pass;
}

// No dependency flags are set, so the dependency is not limited to per-region ordering.
VkSubpassDependency HelloTriangleApplication::externalDependency(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                                                                 VkPipelineStageFlags dstStage, VkAccessFlags dstAccess) {
    VkSubpassDependency d{};
    d.srcSubpass = VK_SUBPASS_EXTERNAL;
    d.dstSubpass = 0;
    d.srcStageMask = srcStage;
    d.srcAccessMask = srcAccess;
    d.dstStageMask = dstStage;
    d.dstAccessMask = dstAccess;
    return d;
}

// The dependency from the pass to what follows it.
VkSubpassDependency HelloTriangleApplication::outgoingDependency(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                                                                 VkPipelineStageFlags dstStage, VkAccessFlags dstAccess) {
    VkSubpassDependency d{};
    d.srcSubpass = 0;
    d.dstSubpass = VK_SUBPASS_EXTERNAL;
    d.srcStageMask = srcStage;
    d.srcAccessMask = srcAccess;
    d.dstStageMask = dstStage;
    d.dstAccessMask = dstAccess;
    return d;
}

// The main pass leaves the image to be presented in the shader-read layout, for the post effects.
void HelloTriangleApplication::createRenderPass() {
    // Multisampled, the colour target only feeds the resolve and stays in the colour-attachment
    // layout. Single-sampled, it is itself the result and ends in shader-read.
    const bool multisampled = gpuChoice.msaaSamples != VK_SAMPLE_COUNT_1_BIT;
    // The attachment indices are fixed: 0 is the colour target, 1 is depth, and 2 is the resolve
    // target, present only when multisampled. createFramebuffers passes its views in this order.
    std::vector<VkAttachmentDescription> attachments = {
        // Multisampled, only the resolved image is kept: the samples need not be written back.
        attachment(swapChainImageFormat, gpuChoice.msaaSamples, VK_ATTACHMENT_LOAD_OP_CLEAR,
                   multisampled ? VK_ATTACHMENT_STORE_OP_DONT_CARE : VK_ATTACHMENT_STORE_OP_STORE,
                   VK_IMAGE_LAYOUT_UNDEFINED,
                   multisampled ? VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL),
        attachment(findDepthFormat(), gpuChoice.msaaSamples, VK_ATTACHMENT_LOAD_OP_CLEAR,
                   VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_UNDEFINED,
                   VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL)};
    // The resolve target is single-sampled, its previous contents are not loaded, and it ends in
    // shader-read like the single-sampled colour target.
    if (multisampled) {
        attachments.push_back(attachment(swapChainImageFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                                         VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED,
                                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
    }
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    // Depth is cleared at the start of each pass and not stored, so nothing after the pass can
    // read it.
    const VkAttachmentReference depthRef{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    // Declared in both cases but attached to the subpass only when multisampled, since index 2
    // exists only then.
    const VkAttachmentReference resolveRef{2, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourRef;
    subpass.pDepthStencilAttachment = &depthRef;
    if (multisampled) subpass.pResolveAttachments = &resolveRef;
    // In: the acquired image (its semaphore waits at colour output), the previous frame's depth writes
    // and its stretch of the scene image (a transfer read). Out: the resolved image is sampled by the
    // post effects and loaded by the UI pass, or the scene image is stretched into the swap chain's.
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                               VK_PIPELINE_STAGE_TRANSFER_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                               VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                               VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                               VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT),
        outgoingDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                               VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)};
    renderPass = makeRenderPass(attachments, subpass, dependencies, "failed to create render pass!");
}

// Builds one single-sampled colour target whose old contents are not loaded and which stays in the
// colour-attachment layout after the pass.
void HelloTriangleApplication::createBlurRenderPass() {
    const std::vector<VkAttachmentDescription> attachments = {
        attachment(swapChainImageFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                   VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)};
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourRef;
    // Before writing, the pass waits on earlier fragment-shader and colour-output work. Afterwards
    // its writes are visible to fragment-shader reads and to later colour writes.
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT),
        outgoingDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)};
    post.blurRenderPass = makeRenderPass(attachments, subpass, dependencies, "failed to create blur render pass!");
}

// Loads the main pass's result from the shader-read layout, draws over it, leaves it presentable.
void HelloTriangleApplication::createUiRenderPass() {
    // The image is loaded rather than cleared, so the declared initial layout has to match the
    // swap image's real layout when the pass begins.
    const std::vector<VkAttachmentDescription> attachments = {
        attachment(swapChainImageFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_LOAD, VK_ATTACHMENT_STORE_OP_STORE,
                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)};
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourRef;
    // In: the main pass's colour writes and the post effects' reads. Out: the readback's copy, whose
    // barrier waits at colour output.
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT),
        outgoingDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT)};
    uiRenderPass = makeRenderPass(attachments, subpass, dependencies, "failed to create UI render pass!");
}

// Shared by the sun shadow map and the rotor-disc shadow map; made by the scene set-up.
void HelloTriangleApplication::createShadowRenderPass() {
    // Depth only: there is no colour attachment. The map is cleared at the start, stored, and left
    // in shader-read so the main pass can sample it.
    const std::vector<VkAttachmentDescription> attachments = {
        attachment(findDepthFormat(), VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_STORE_OP_STORE,
                   VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)};
    const VkAttachmentReference depthRef{0, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.pDepthStencilAttachment = &depthRef;
    // In: earlier frames' sampling and the clear at set-up. Out: the main pass samples the map.
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT |
                               VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                           VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                           VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT),
        outgoingDependency(VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT, VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT)};
    shadowMaps.renderPass = makeRenderPass(attachments, subpass, dependencies, "failed to create shadow render pass!");
}

// The stretch needs its format to blit with a linear filter from and into optimally tiled images. The
// scene image is sampled-capable only because the main pass leaves its result in the shader-read layout;
// it is stored in the stretch's format, as the window images are, and viewed in the swap chain's.
void HelloTriangleApplication::createColorResources() {
    VkFormatProperties formatProps{};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, mainTargets.stretchFormat, &formatProps);
    const VkFormatFeatureFlags blit = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                      VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    // A stretch is possible only if the window images accept transfer writes and the format has
    // all three features. sceneExtentFor then picks the scene size from the swap extent, the
    // device kind and this answer.
    const bool canBlit = mainTargets.windowTakesBlit && (formatProps.optimalTilingFeatures & blit) == blit;
    const VkExtent2D scene = sceneExtentFor(swapChainExtent, gpuChoice.cpuDevice, canBlit);
    mainTargets.sceneExtent = scene;
    // A separate scene image exists only when its extent differs from the window's. Otherwise the
    // main pass renders straight into the swap images, and createFramebuffers detects this from
    // the null scene view.
    if (scene.width != swapChainExtent.width || scene.height != swapChainExtent.height) {
        // When the stored format differs from the swap chain's, the image needs the mutable-format
        // flag so it can be viewed in the swap chain's format.
        const bool twin = mainTargets.stretchFormat != swapChainImageFormat;
        // The usages serve three readers: colour attachment for the main pass, sampled for the
        // post effects, and transfer source for the stretch into the window image.
        makeImage(gpuDevice(),
                  {.width = scene.width, .height = scene.height, .format = mainTargets.stretchFormat,
                   .usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                            VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                   .flags = twin ? VkImageCreateFlags(VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT) : VkImageCreateFlags(0)},
                  mainTargets.sceneImage, mainTargets.sceneImageMemory);
        mainTargets.sceneImageView =
            createImageView(mainTargets.sceneImage, swapChainImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    }
    // Without multisampling no separate colour target exists. The null handles let
    // cleanupSwapChain's destroy calls do nothing, and createFramebuffers uses the single-sample
    // view order.
    if (gpuChoice.msaaSamples == VK_SAMPLE_COUNT_1_BIT) {
        mainTargets.colorImage = VK_NULL_HANDLE;
        mainTargets.colorImageMemory = VK_NULL_HANDLE;
        mainTargets.colorImageView = VK_NULL_HANDLE;
        return;
    }
    // The multisampled target matches the scene extent, not the window's. It is transient because
    // the main pass resolves it and never stores its samples.
    createImage(scene.width, scene.height, gpuChoice.msaaSamples, swapChainImageFormat,
                VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mainTargets.colorImage, mainTargets.colorImageMemory);
    mainTargets.colorImageView =
        createImageView(mainTargets.colorImage, swapChainImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
}

// Reads mainTargets.sceneExtent, so it must run after createColorResources. The sample count
// matches the colour target because both attachments belong to the main pass's one subpass.
void HelloTriangleApplication::createDepthResources() {
    const VkFormat depthFormat = findDepthFormat();
    createImage(mainTargets.sceneExtent.width, mainTargets.sceneExtent.height, gpuChoice.msaaSamples, depthFormat,
                VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                mainTargets.depthImage, mainTargets.depthImageMemory);
    mainTargets.depthImageView = createImageView(mainTargets.depthImage, depthFormat, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
}

// Uses one layer. The views must follow the render pass's attachment order, and each must be at
// least the given extent.
VkFramebuffer HelloTriangleApplication::makeFramebuffer(VkRenderPass pass, const std::vector<VkImageView>& views,
                                                       VkExtent2D extent, const char* message) {
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = pass;
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = extent.width;
    info.height = extent.height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vkCheck(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "vkCreateFramebuffer", message);
    return framebuffer;
}

// Makes one framebuffer per swap image. With a scene image, every framebuffer points at that
// single scene view; otherwise each points at its own swap image view. The view order follows
// createRenderPass: result then depth when single-sampled, or colour, depth and result when
// multisampled.
void HelloTriangleApplication::createFramebuffers() {
    swapChainFramebuffers.resize(swapChainImageViews.size());
    for (size_t i = 0; i < swapChainImageViews.size(); ++i) {
        const VkImageView result = mainTargets.sceneImageView ? mainTargets.sceneImageView : swapChainImageViews[i];
        const std::vector<VkImageView> views =
            gpuChoice.msaaSamples == VK_SAMPLE_COUNT_1_BIT
                ? std::vector<VkImageView>{result, mainTargets.depthImageView}
                : std::vector<VkImageView>{mainTargets.colorImageView, mainTargets.depthImageView, result};
        swapChainFramebuffers[i] =
            makeFramebuffer(renderPass, views, mainTargets.sceneExtent, "failed to create framebuffer!");
    }
}

// The UI pass draws over the swap images at the full window extent, even when the scene was
// rendered smaller.
void HelloTriangleApplication::createUiFramebuffers() {
    uiFramebuffers.resize(swapChainImageViews.size());
    for (size_t i = 0; i < swapChainImageViews.size(); ++i)
        uiFramebuffers[i] =
            makeFramebuffer(uiRenderPass, {swapChainImageViews[i]}, swapChainExtent, "failed to create UI framebuffer!");
}

// Destroys what depends on the swap chain's images and size; null handles are skipped.
void HelloTriangleApplication::cleanupSwapChain() {
    // Without a device there is nothing to destroy. Post-effect targets go first, then the scene
    // targets, the framebuffers and the image views, and last the window images or the swap chain
    // that the views were made from.
    if (device == VK_NULL_HANDLE) return;
    destroyPostEffectTargets();
    vkDestroyImageView(device, mainTargets.depthImageView, nullptr);
    vkDestroyImage(device, mainTargets.depthImage, nullptr);
    vkFreeMemory(device, mainTargets.depthImageMemory, nullptr);
    vkDestroyImageView(device, mainTargets.colorImageView, nullptr);
    vkDestroyImage(device, mainTargets.colorImage, nullptr);
    vkFreeMemory(device, mainTargets.colorImageMemory, nullptr);
    vkDestroyImageView(device, mainTargets.sceneImageView, nullptr);
    vkDestroyImage(device, mainTargets.sceneImage, nullptr);
    vkFreeMemory(device, mainTargets.sceneImageMemory, nullptr);
    // Resetting the targets clears the scene view. The next createFramebuffers then renders into
    // the swap images unless createColorResources makes a new scene image.
    mainTargets = MainTargetsState{};
    // The UI framebuffer vector is emptied. The main framebuffers keep their slots but are nulled,
    // and createFramebuffers resizes them on the way back.
    for (VkFramebuffer fb : uiFramebuffers) vkDestroyFramebuffer(device, fb, nullptr);
    uiFramebuffers.clear();
    for (VkFramebuffer& fb : swapChainFramebuffers) {
        vkDestroyFramebuffer(device, fb, nullptr);
        fb = VK_NULL_HANDLE;
    }
    // Views are set to null after destruction, so a second cleanup passes only null handles.
    for (VkImageView& view : swapChainImageViews) {
        vkDestroyImageView(device, view, nullptr);
        view = VK_NULL_HANDLE;
    }
    // Window images are destroyed when window presenting is active. The swap chain is then
    // destroyed as well, which does nothing for a null handle, and set to null.
    if (windowPresent.active) destroyWindowImages();
    vkDestroySwapchainKHR(device, swapChain, nullptr);
    swapChain = VK_NULL_HANDLE;
}

// A minimised window has a zero-sized surface: the old swap chain stays until the surface has a
// size again (the resize flag makes the next frame try once more).
void HelloTriangleApplication::recreateSwapChain() {
    // If the capability query fails, the rebuild goes ahead. Only a successful query that reports
    // a zero width or height postpones it.
    VkSurfaceCapabilitiesKHR caps{};
    if (vkCheckResult(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &caps),
                      "vkGetPhysicalDeviceSurfaceCapabilitiesKHR") &&
        (caps.currentExtent.width == 0 || caps.currentExtent.height == 0)) {
        frameControl.framebufferResized = true;
        return;
    }
    {
        // The graphics-queue mutex is held while the device drains, so no other thread using this
        // mutex can submit in the meantime.
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheck(vkDeviceWaitIdle(device), "vkDeviceWaitIdle", "failed to wait for the device!");
    }
    // The order matters. The colour resources set the scene extent that the depth target reads,
    // the framebuffers need both targets and the new swap views, and the UI framebuffers come last
    // over those views.
    cleanupSwapChain();
    createSwapChain();
    createImageViews();
    createColorResources();
    createDepthResources();
    createFramebuffers();
    createPostEffectTargets();
    createUiFramebuffers();
}
