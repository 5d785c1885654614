// Members of the application class (HelloTriangleApplication.h): the first set-up phase initVulkan, the
// loading-screen picture, image loading through the data pack, and the teardown.
#include "render/HelloTriangleApplication.h"

#include <future>

#include "render/post_effect_math.h"

void HelloTriangleApplication::initVulkan() {
    // Reset before any work; the value 6 is stored only after every step below has returned
    // without throwing.
    loadProgress = 0;
    // The loading screen's picture decodes while the device and the first pipelines come up.
    std::future<DecodedPicture> introPicture =
        std::async(std::launch::async, [this] { return loadPicture(kIntroImagePath); });
    // Order matters: the surface needs instance, and each create call from
    // createBlurDescriptorSetLayout on passes device, so instance, surface and device come first.
    createInstance();
    // A messenger exists only with validation; cleanup destroys it only when the handle is
    // non-null.
    if (validationEnabled) setupDebugMessenger();
    // A surface failure throws here; cleanup then destroys whatever handles are already set.
    if (!SDL_Vulkan_CreateSurface(window, instance, &surface)) throw std::runtime_error("SDL_Vulkan_CreateSurface failed");
    pickPhysicalDevice();
    createLogicalDevice();
    chooseWindowPresent();
    // createBlurDescriptorPool reads swapChainImages.size(), so it must come after the swap chain
    // exists.
    createSwapChain();
    createImageViews();
    createRenderPass();
    // The blur and UI render passes and the blur set layout are named by the blur, shimmer and
    // backdrop pipeline recipes, so they must exist before those pipelines are built.
    createBlurRenderPass();
    createUiRenderPass();
    createBlurDescriptorSetLayout();
    createBlurDescriptorPool();
    createBlurSampler();
    createBlurPipeline();
    createShimmerPipeline();
    createBackdropPipeline();
    createIntroDescriptorSetLayout();
    // loadIntroImage records its upload from commandPool, and createIntroDescriptorSets writes the
    // uniform buffers, intro image view and sampler, so pool, buffers and image must come before
    // the sets.
    createCommandPool();
    createColorResources();
    createDepthResources();
    createFramebuffers();
    createPostEffectTargets();
    createUiFramebuffers();
    createUniformBuffers();
    // get() blocks until the decode thread returns; a null picture makes loadIntroImage throw with
    // the image path.
    loadIntroImage(introPicture.get());
    // Needs intro.descriptorSetLayout and renderPass, both made above.
    createIntroPipeline();
    createIntroDescriptorPool();
    createIntroDescriptorSets();
    createCommandBuffers();
    createSyncObjects();
    loadProgress = 6;
}

// One combined image sampler at binding 0, fragment stage only. The blur, shimmer and backdrop
// pipeline layouts all use this layout as set 0, so each set from the blur pool has this shape.
void HelloTriangleApplication::createBlurDescriptorSetLayout() {
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 1;
    info.pBindings = &binding;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &post.blurDescriptorSetLayout),
            "vkCreateDescriptorSetLayout", "failed to create blur descriptor set layout!");
}

// Single sets go back to the pool when the swap chain is rebuilt. Sized for the current swap chain's
// images (two sets each); createPostEffectTargets makes it anew when a rebuild brings more images.
void HelloTriangleApplication::createBlurDescriptorPool() {
    // The max keeps the pool non-empty: if postEffectDescriptorSets returns 0, sets is still 1,
    // since Vulkan rejects a pool whose maxSets or descriptor count is 0.
    const uint32_t sets = std::max(1u, postEffectDescriptorSets(swapChainImages.size()));
    // descriptorCount equals maxSets: one sampler descriptor per set, matching the single binding
    // of the blur set layout.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, sets};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Without this flag vkFreeDescriptorSets on a single set is invalid, and sets come back only
    // by resetting or destroying the pool.
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    info.poolSizeCount = 1;
    info.pPoolSizes = &size;
    info.maxSets = sets;
    vkCheck(vkCreateDescriptorPool(device, &info, nullptr, &post.blurDescriptorPool), "vkCreateDescriptorPool",
            "failed to create blur descriptor pool!");
    // Records the capacity just created; cleanup sets it back to 0 when it destroys the pool.
    post.blurPoolSets = sets;
}

void HelloTriangleApplication::createBlurSampler() {
    // Default sampler options; the intro sampler in loadIntroImage differs only by its nearest
    // mipmap mode.
    post.blurSampler = makeSampler(device, {}, "failed to create blur sampler!");
}

// Binding 0 is a uniform buffer read by the vertex stage and binding 1 a sampled picture read by
// the fragment stage; createIntroDescriptorPool sizes one of each per set and
// createIntroDescriptorSets writes them with these binding numbers.
void HelloTriangleApplication::createIntroDescriptorSetLayout() {
    VkDescriptorSetLayoutBinding bindings[2]{};
    bindings[0].binding = 0;
    bindings[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    bindings[0].descriptorCount = 1;
    bindings[0].stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    bindings[1].binding = 1;
    bindings[1].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    bindings[1].descriptorCount = 1;
    bindings[1].stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 2;
    info.pBindings = bindings;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &intro.descriptorSetLayout),
            "vkCreateDescriptorSetLayout", "failed to create descriptor set layout!");
}

void HelloTriangleApplication::createCommandPool() {
    // value_or(0) takes family 0 when no graphics family was recorded, with no error raised here.
    const QueueFamilyIndices indices = findQueueFamilies(physicalDevice);
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets each command buffer from this pool be reset on its own, explicitly or by
    // vkBeginCommandBuffer on re-recording; without the flag only whole-pool resets are allowed.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = indices.graphicsFamily.value_or(0);
    vkCheck(vkCreateCommandPool(device, &info, nullptr, &commandPool), "vkCreateCommandPool",
            "failed to create graphics command pool!");
}

// Per frame slot: 80 object slots and one light block, host-visible and kept mapped for the run.
void HelloTriangleApplication::createUniformBuffers() {
    // HOST_COHERENT means CPU writes through the mapped pointers reach the device without
    // vkFlushMappedMemoryRanges.
    const VkMemoryPropertyFlags hostMemory = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    // The cast to VkDeviceSize before the multiply keeps the product 64-bit; e.g. 80 slots at a
    // 256-byte stride give 20480 bytes per frame slot.
    const VkDeviceSize objectBytes = VkDeviceSize(kObjectUniformSlots) * uniforms.objectStride;
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        createBuffer(objectBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, hostMemory, uniforms.objectBuffers[i],
                     uniforms.objectMemories[i]);
        // Mapped once and left mapped; cleanup nulls the pointer after destroyBuffer has released
        // the memory.
        uniforms.objectMapped[i] = mapMemory(uniforms.objectMemories[i], objectBytes);
        // Zeroing gives every slot defined contents before a frame first writes it.
        std::memset(uniforms.objectMapped[i], 0, size_t(objectBytes));
    }
    // The light blocks, kLightUniformSize bytes each, are made, mapped and zeroed the same way.
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        createBuffer(kLightUniformSize, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, hostMemory, uniforms.lightBuffers[i],
                     uniforms.lightMemories[i]);
        uniforms.lightMapped[i] = mapMemory(uniforms.lightMemories[i], kLightUniformSize);
        std::memset(uniforms.lightMapped[i], 0, size_t(kLightUniformSize));
    }
}

// A picture file (relative to the program's folder, "./" allowed) read through the data pack and
// decoded to RGBA8. Pixels null, with no message, when it cannot be read or decoded.
DecodedPicture HelloTriangleApplication::loadPicture(const std::string& path) {
    // Returned as is on every early exit, so callers test pixels rather than width or height.
    DecodedPicture picture;
    std::vector<char> bytes;
    // A missing file and an empty one both end here before the decoder is called. When started
    // from initVulkan this runs on the async thread, alongside the device set-up.
    if (!readPackFile(path, bytes) || bytes.empty()) return picture;
    // The decoder reports the source's channel count here; the value is not used afterwards.
    int channels = 0;
    // Width and height are filled by the decoder through the pointers.
    picture.pixels = decodeImageRgba(bytes.data(), bytes.size(), &picture.width, &picture.height, &channels);
    return picture;
}

// The loading screen's picture, uploaded once into a sampled sRGB image.
void HelloTriangleApplication::loadIntroImage(const DecodedPicture& picture) {
    // Null pixels stands for both a read and a decode failure; the message names the path but not
    // which of the two happened.
    if (!picture.pixels) throw std::runtime_error(std::string("failed to load texture image: ") + kIntroImagePath);
    // The decoder's int sizes are cast to uint32_t for Vulkan.
    const uint32_t w = uint32_t(picture.width);
    const uint32_t h = uint32_t(picture.height);
    // One mip level, single-sampled, optimal tiling: the image is written only by the transfer
    // below and afterwards only sampled.
    createImage(w, h, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_TILING_OPTIMAL,
                VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                intro.image, intro.imageMemory);
    // The byte count is computed in size_t: a 1920 by 1080 picture gives 1920 × 1080 × 4 = 8294400
    // bytes, one tightly packed level.
    uploadImageLevels(gpuDevice(), oneShotQueue(commandPool), intro.image,
                      {ImageLevel{picture.pixels, size_t(w) * size_t(h) * 4, w, h}});
    // The last argument 1 matches the single level uploaded.
    intro.imageView = createImageView(intro.image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // Only mipmapMode is set; every other field keeps makeSampler's defaults.
    intro.sampler =
        makeSampler(device, {.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST}, "failed to create texture sampler!");
}

// Exactly MAX_FRAMES_IN_FLIGHT sets, each holding one uniform buffer and one image sampler to
// match the layout's two bindings. There is no free flag, so the sets go back only when cleanup
// destroys the pool.
void HelloTriangleApplication::createIntroDescriptorPool() {
    const VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, MAX_FRAMES_IN_FLIGHT},
                                           {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, MAX_FRAMES_IN_FLIGHT}};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.poolSizeCount = 2;
    info.pPoolSizes = sizes;
    info.maxSets = MAX_FRAMES_IN_FLIGHT;
    vkCheck(vkCreateDescriptorPool(device, &info, nullptr, &intro.descriptorPool), "vkCreateDescriptorPool",
            "failed to create descriptor pool!");
}

// Set i: binding 0 = object uniform buffer i (one 192-byte slot), binding 1 = the intro picture.
void HelloTriangleApplication::createIntroDescriptorSets() {
    // vkAllocateDescriptorSets takes one layout per set, so the same layout is repeated
    // MAX_FRAMES_IN_FLIGHT times.
    std::array<VkDescriptorSetLayout, MAX_FRAMES_IN_FLIGHT> layouts;
    layouts.fill(intro.descriptorSetLayout);
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = intro.descriptorPool;
    alloc.descriptorSetCount = MAX_FRAMES_IN_FLIGHT;
    alloc.pSetLayouts = layouts.data();
    // Fills all MAX_FRAMES_IN_FLIGHT handles of intro.descriptorSets in one call.
    vkCheck(vkAllocateDescriptorSets(device, &alloc, intro.descriptorSets.data()), "vkAllocateDescriptorSets",
            "failed to allocate descriptor sets!");
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        // Offset 0 with range kObjectUniformSize: set i sees only the first slot of frame slot i's
        // object buffer.
        const VkDescriptorBufferInfo bufferInfo{uniforms.objectBuffers[i], 0, kObjectUniformSize};
        // Every set samples the same image and sampler; the layout named here is the one the image
        // must be in whenever it is sampled.
        const VkDescriptorImageInfo imageInfo{intro.sampler, intro.imageView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet writes[2]{};
        writes[0].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[0].dstSet = intro.descriptorSets[i];
        writes[0].dstBinding = 0;
        writes[0].descriptorCount = 1;
        writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[0].pBufferInfo = &bufferInfo;
        writes[1].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[1].dstSet = intro.descriptorSets[i];
        writes[1].dstBinding = 1;
        writes[1].descriptorCount = 1;
        writes[1].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[1].pImageInfo = &imageInfo;
        // vkUpdateDescriptorSets reads the infos during the call, so locals scoped to the
        // iteration are enough.
        vkUpdateDescriptorSets(device, 2, writes, 0, nullptr);
    }
}

// One primary buffer per frame slot from commandPool; cleanup frees them by destroying the pool
// and then only nulls the handles.
void HelloTriangleApplication::createCommandBuffers() {
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = commandPool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = MAX_FRAMES_IN_FLIGHT;
    vkCheck(vkAllocateCommandBuffers(device, &alloc, frameControl.commandBuffers.data()), "vkAllocateCommandBuffers",
            "failed to allocate command buffers!");
}

// Fences start signalled, so the first wait of each slot returns at once.
void HelloTriangleApplication::createSyncObjects() {
    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    const char* message = "failed to create synchronization objects for a frame!";
    // Each frame slot gets its own two semaphores and fence, so slots in flight never share them.
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        vkCheck(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &frameControl.imageAvailable[i]),
                "vkCreateSemaphore", message);
        vkCheck(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &frameControl.renderFinished[i]),
                "vkCreateSemaphore", message);
        vkCheck(vkCreateFence(device, &fenceInfo, nullptr, &frameControl.inFlight[i]), "vkCreateFence", message);
    }
}

// Stops the model loader (after the build under way), then destroys every Vulkan object
// in dependency order. Safe on a partly built object; every handle is null afterwards.
void HelloTriangleApplication::cleanup() {
    // Called before the device check, so it runs even when no device was created.
    stopModelLoader();
    // Each vkDestroy call below takes VK_NULL_HANDLE as a no-op, and take() leaves the member
    // null, so objects never created are skipped.
    if (device != VK_NULL_HANDLE) {
        // The loader's own pool goes first, right after the loader has stopped and before the
        // wait.
        vkDestroyCommandPool(device, take(modelLoader.commandPool), nullptr);
        {
            // vkDeviceWaitIdle needs every queue of the device externally synchronized during the
            // call, so the graphics queue mutex is held around it.
            std::lock_guard<std::mutex> lock(graphicsQueueMutex);
            // After this wait no submitted work still uses any object destroyed below.
            vkCheckResult(vkDeviceWaitIdle(device), "vkDeviceWaitIdle");
        }
        // A frame copied back for a screenshot in the last frames is still written.
        for (uint32_t slot = 0; slot < uint32_t(MAX_FRAMES_IN_FLIGHT); ++slot) handOffReadback(slot);
        cleanupSwapChain();
        shutdownUi();  // pictures, fonts and the UI's own pool, while the device still exists

        vkDestroyPipeline(device, take(modelPipeline), nullptr);
        vkDestroyPipeline(device, take(rotorPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(modelPipelineLayout), nullptr);
        // These two are only cleared, with no destroy call of their own.
        activeModelPipeline = VK_NULL_HANDLE;
        activeRotorPipeline = VK_NULL_HANDLE;
        vkDestroyRenderPass(device, take(renderPass), nullptr);

        vkDestroyPipeline(device, take(shadowMaps.pipeline), nullptr);
        vkDestroyPipeline(device, take(shadowMaps.discPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(shadowMaps.pipelineLayout), nullptr);
        vkDestroyRenderPass(device, take(shadowMaps.renderPass), nullptr);
        vkDestroyFramebuffer(device, take(shadowMaps.sunFramebuffer), nullptr);
        vkDestroyFramebuffer(device, take(shadowMaps.discFramebuffer), nullptr);

        destroyTerrainResources();

        vkDestroyPipeline(device, take(sky.pipeline), nullptr);
        vkDestroyPipelineLayout(device, take(sky.pipelineLayout), nullptr);
        vkDestroyPipeline(device, take(intro.pipeline), nullptr);
        vkDestroyPipelineLayout(device, take(intro.pipelineLayout), nullptr);

        // vkFreeMemory unmaps memory implicitly, so each mapped pointer is nulled once
        // destroyBuffer has released its memory.
        for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
            destroyBuffer(uniforms.objectBuffers[i], uniforms.objectMemories[i]);
            uniforms.objectMapped[i] = nullptr;
            destroyBuffer(uniforms.lightBuffers[i], uniforms.lightMemories[i]);
            uniforms.lightMapped[i] = nullptr;
        }

        destroyBuffer(rotorDiscs.mainQuadBuffer, rotorDiscs.mainQuadMemory);
        vkDestroyPipeline(device, take(particles.pipeline), nullptr);
        vkDestroyPipelineLayout(device, take(particles.pipelineLayout), nullptr);
        for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
            destroyBuffer(particles.vertexBuffers[i], particles.vertexMemories[i]);
            particles.vertexMapped[i] = nullptr;
        }
        destroyBuffer(rotorDiscs.tailQuadBuffer, rotorDiscs.tailQuadMemory);
        destroyBuffer(rotorDiscs.meshBuffer, rotorDiscs.meshMemory);
        vkDestroyPipeline(device, take(gimbals.pipeline), nullptr);
        vkDestroyPipelineLayout(device, take(gimbals.pipelineLayout), nullptr);
        // meshMemories is indexed in step with meshBuffers, so it must hold at least as many
        // entries.
        for (size_t i = 0; i < gimbals.meshBuffers.size(); ++i) {
            destroyBuffer(gimbals.meshBuffers[i], gimbals.meshMemories[i]);
        }

        vkDestroyPipeline(device, take(post.blurPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(post.blurPipelineLayout), nullptr);
        vkDestroyPipeline(device, take(post.shimmerPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(post.shimmerPipelineLayout), nullptr);
        vkDestroyPipeline(device, take(post.plumeMaskPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(post.plumeMaskPipelineLayout), nullptr);
        vkDestroyRenderPass(device, take(post.blurRenderPass), nullptr);
        vkDestroyPipeline(device, take(post.backdropPipeline), nullptr);
        vkDestroyPipelineLayout(device, take(post.backdropPipelineLayout), nullptr);
        vkDestroyRenderPass(device, take(uiRenderPass), nullptr);
        vkDestroyDescriptorSetLayout(device, take(post.blurDescriptorSetLayout), nullptr);
        vkDestroyDescriptorPool(device, take(post.blurDescriptorPool), nullptr);
        post.blurPoolSets = 0;
        vkDestroySampler(device, take(post.blurSampler), nullptr);

        // Destroying a pool frees every set allocated from it, so the set handles after it are
        // only forgotten.
        vkDestroyDescriptorPool(device, take(frameControl.descriptorPool), nullptr);
        frameControl.sceneSets.clear();
        frameControl.shadowSets.clear();
        sky.facesSet = VK_NULL_HANDLE;
        vkDestroyDescriptorPool(device, take(intro.descriptorPool), nullptr);
        intro.descriptorSets.fill(VK_NULL_HANDLE);

        // Samplers and views go before the images they refer to, and images before the memory
        // bound to them; the shadow maps, rotor disc image and intro image below follow the same
        // order.
        for (VkSampler s : modelTextures.own.samplers) vkDestroySampler(device, s, nullptr);
        for (VkImageView v : modelTextures.own.views) vkDestroyImageView(device, v, nullptr);
        for (VkImage i : modelTextures.own.images) vkDestroyImage(device, i, nullptr);
        for (VkDeviceMemory m : modelTextures.own.memories) vkFreeMemory(device, m, nullptr);
        // An empty TextureSet drops the now-dead handles so nothing is destroyed twice.
        modelTextures.own = TextureSet{};

        vkDestroySampler(device, take(shadowMaps.sampler), nullptr);
        vkDestroyImageView(device, take(shadowMaps.sunMapView), nullptr);
        vkDestroyImage(device, take(shadowMaps.sunMap), nullptr);
        vkFreeMemory(device, take(shadowMaps.sunMapMemory), nullptr);
        vkDestroyImageView(device, take(shadowMaps.discMapView), nullptr);
        vkDestroyImage(device, take(shadowMaps.discMap), nullptr);
        vkFreeMemory(device, take(shadowMaps.discMapMemory), nullptr);

        destroyCubemap(sky.cubemap);

        vkDestroySampler(device, take(rotorDiscs.sampler), nullptr);
        vkDestroyImageView(device, take(rotorDiscs.imageView), nullptr);
        vkDestroyImage(device, take(rotorDiscs.image), nullptr);
        vkFreeMemory(device, take(rotorDiscs.imageMemory), nullptr);

        // Set layouts go after the pipeline layouts built from them.
        vkDestroyDescriptorSetLayout(device, take(sceneDescriptorSetLayout), nullptr);
        vkDestroyDescriptorSetLayout(device, take(shadowMaps.setLayout), nullptr);
        vkDestroyDescriptorSetLayout(device, take(sky.facesSetLayout), nullptr);
        vkDestroyDescriptorSetLayout(device, take(intro.descriptorSetLayout), nullptr);
        vkDestroyDescriptorSetLayout(device, take(modelTextures.setLayout), nullptr);
        vkDestroyDescriptorPool(device, take(modelTextures.ownPool), nullptr);
        modelTextures.ownSets.clear();
        modelTextures.ownSlotSets.clear();

        destroyBuffer(sky.vertexBuffer, sky.vertexBufferMemory);
        destroyPartBuffers(modelParts);
        modelParts.clear();
        destroyLoadedModels();

        destroyReadbackBuffers(false);

        vkDestroySampler(device, take(intro.sampler), nullptr);
        vkDestroyImageView(device, take(intro.imageView), nullptr);
        vkDestroyImage(device, take(intro.image), nullptr);
        vkFreeMemory(device, take(intro.imageMemory), nullptr);

        // After the wait above no semaphore or fence is still pending, so all are destroyed here.
        for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
            vkDestroySemaphore(device, take(frameControl.renderFinished[i]), nullptr);
            vkDestroySemaphore(device, take(frameControl.imageAvailable[i]), nullptr);
            vkDestroyFence(device, take(frameControl.inFlight[i]), nullptr);
        }
        // Destroying the pool frees commandBuffers with it, so the array is only nulled.
        vkDestroyCommandPool(device, take(commandPool), nullptr);
        frameControl.commandBuffers.fill(VK_NULL_HANDLE);
        // The device goes after all its child objects; graphicsQueue and presentQueue belong to it
        // and are only nulled.
        vkDestroyDevice(take(device), nullptr);
        graphicsQueue = VK_NULL_HANDLE;
        presentQueue = VK_NULL_HANDLE;
    }
    // The debug messenger and surface are children of the instance and must be destroyed before
    // it.
    if (instance != VK_NULL_HANDLE) {
        if (debugMessenger != VK_NULL_HANDLE) destroyDebugUtilsMessenger(instance, take(debugMessenger), nullptr);
        vkDestroySurfaceKHR(instance, take(surface), nullptr);
        vkDestroyInstance(take(instance), nullptr);
    }
    // A physical device is only enumerated from the instance and never destroyed; the handle is
    // cleared so nothing uses it after the instance is gone.
    physicalDevice = VK_NULL_HANDLE;
}
