// Members of the application class (HelloTriangleApplication.h): the pre-rendered landscape. The live
// terrain is drawn once from the camera into the six faces of a cube that then serves as the sky box.
#include "render/HelloTriangleApplication.h"

#include "scene/terrain_uniforms.h"

// The cube keeps the sky box's contract for generated airfields: linear radiance in half floats,
// tone mapped by the sky box shaders (the terrain shaders write the inverse of that tone map here).
void HelloTriangleApplication::createBakeRenderPass() {
    TerrainResources& t = terrain;
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(physicalDevice, &props);
    // Four samples are used only when both the colour and the depth attachments support them:
    // colour counts 1|2|4|8 with depth counts 1|2|4 give 4x, while a depth limit of 1|2 falls back
    // to one sample.
    const VkSampleCountFlags both =
        props.limits.framebufferColorSampleCounts & props.limits.framebufferDepthSampleCounts;
    t.bakeSamples = (both & VK_SAMPLE_COUNT_4_BIT) ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    t.bakeFormat = VK_FORMAT_R16G16B16A16_SFLOAT;
    const VkFormat depthFormat = findDepthFormat();
    std::vector<VkAttachmentDescription> attachments;
    const bool msaa = t.bakeSamples != VK_SAMPLE_COUNT_1_BIT;
    // With samples, the multisampled colour and depth are discarded after the pass. Only the
    // single-sample resolve target is stored, and it ends in TRANSFER_SRC_OPTIMAL so each resolved
    // face can be copied into its layer of the cube.
    if (msaa) {
        attachments = {attachment(t.bakeFormat, t.bakeSamples, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                  VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL),
                       attachment(depthFormat, t.bakeSamples, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                  VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL),
                       attachment(t.bakeFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                                  VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL)};
    } else {
        // Without samples, the colour attachment is the cube face itself. It ends in
        // TRANSFER_DST_OPTIMAL, the layout the cube's other levels were given, so all six faces
        // share one layout before the mip chain is built.
        attachments = {attachment(t.bakeFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                  VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL),
                       attachment(depthFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                  VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL)};
    }
    // These indices follow the order of the attachment lists above. Index 2 exists only in the
    // multisampled list, so resolveRef is attached only when msaa is set.
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthRef{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference resolveRef{2, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourRef;
    subpass.pDepthStencilAttachment = &depthRef;
    subpass.pResolveAttachments = msaa ? &resolveRef : nullptr;
    const VkAccessFlags writes = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    // The incoming dependency waits for earlier attachment and transfer writes (such as the
    // previous face's copy) before this pass clears and writes. The outgoing one makes the colour
    // writes visible to the transfer reads and writes that follow.
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                               VK_PIPELINE_STAGE_TRANSFER_BIT,
                           writes | VK_ACCESS_TRANSFER_WRITE_BIT,
                           VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           writes),
        outgoingDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT)};
    t.bakeRenderPass = makeRenderPass(attachments, subpass, dependencies, "failed to create cubemap bake render pass!");
}

void HelloTriangleApplication::bakeTerrainCubemap() {
    TerrainResources& t = terrain;
    // SDL ticks at the start, reported with the bake time at the end.
    const uint32_t start = SDL_GetTicks();
    const uint32_t size = kBakeFaceSize;
    const bool msaa = t.bakeSamples != VK_SAMPLE_COUNT_1_BIT;
    const VkFormat depthFormat = findDepthFormat();
    SkyboxCubemap cube;
    cube.width = cube.height = size;
    cube.mipLevels = kBakeMipLevels;
    // With several samples a face is resolved into a plain image and copied into its layer of the cube:
    // lavapipe resolves into layer 0 whatever layer the resolve view names, which left five faces empty.
    // Every face then renders through the one framebuffer; without samples each face has its own.
    VkImage depthImage = VK_NULL_HANDLE, colourImage = VK_NULL_HANDLE, resolveImage = VK_NULL_HANDLE;
    VkDeviceMemory depthMemory = VK_NULL_HANDLE, colourMemory = VK_NULL_HANDLE, resolveMemory = VK_NULL_HANDLE;
    VkImageView depthView = VK_NULL_HANDLE, colourView = VK_NULL_HANDLE, resolveView = VK_NULL_HANDLE;
    std::array<VkImageView, 6> faceViews{};
    std::array<VkFramebuffer, 6> framebuffers{};
    // vkDestroy* and vkFreeMemory accept VK_NULL_HANDLE, so release also works on handles one path
    // never creates: the face views when msaa is set, and the colour and resolve images when it is
    // not.
    auto release = [&] {
        for (VkFramebuffer& f : framebuffers) vkDestroyFramebuffer(device, take(f), nullptr);
        for (VkImageView& v : faceViews) vkDestroyImageView(device, take(v), nullptr);
        vkDestroyImageView(device, take(depthView), nullptr);
        vkDestroyImage(device, take(depthImage), nullptr);
        vkFreeMemory(device, take(depthMemory), nullptr);
        vkDestroyImageView(device, take(colourView), nullptr);
        vkDestroyImage(device, take(colourImage), nullptr);
        vkFreeMemory(device, take(colourMemory), nullptr);
        vkDestroyImageView(device, take(resolveView), nullptr);
        vkDestroyImage(device, take(resolveImage), nullptr);
        vkFreeMemory(device, take(resolveMemory), nullptr);
    };
    try {
        // The cube has six layers with every mip level. It is a colour attachment for faces
        // rendered directly, a transfer destination for face copies and mips, a transfer source
        // for building mips, and sampled by the sky box.
        createImageCubemap(size, size, kBakeMipLevels, 6, t.bakeFormat,
                           VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                               VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                           cube.image, cube.memory);
        // Moves every level and layer from UNDEFINED to TRANSFER_DST_OPTIMAL. The face copies need
        // this layout, and so do the levels above 0 that no render pass touches.
        VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
        VkImageMemoryBarrier b{};
        b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        b.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = cube.image;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, kBakeMipLevels, 0, 6};
        b.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, 1, &b);
        endSingleTimeCommands(cmd, commandPool);

        // One depth image serves all six faces; each pass clears it.
        createImage(size, size, t.bakeSamples, depthFormat, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, depthImage,
                    depthMemory);
        depthView = createImageView(depthImage, depthFormat, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
        if (msaa) {
            createImage(size, size, t.bakeSamples, t.bakeFormat, VK_IMAGE_TILING_OPTIMAL,
                        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, colourImage,
                        colourMemory);
            colourView = createImageView(colourImage, t.bakeFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
            createImage(size, size, VK_SAMPLE_COUNT_1_BIT, t.bakeFormat, VK_IMAGE_TILING_OPTIMAL,
                        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                        VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, resolveImage, resolveMemory);
            resolveView = createImageView(resolveImage, t.bakeFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        }
        // With samples, one framebuffer over the scratch images is reused for every face; without
        // them, each face gets its own framebuffer.
        const uint32_t targets = msaa ? 1 : 6;
        for (uint32_t i = 0; i < targets; ++i) {
            if (!msaa) {
                VkImageViewCreateInfo info{};
                info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
                info.image = cube.image;
                info.viewType = VK_IMAGE_VIEW_TYPE_2D;
                info.format = t.bakeFormat;
                // A 2D view of level 0, layer i only, because a framebuffer attachment here covers
                // a single layer.
                info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, i, 1};
                vkCheck(vkCreateImageView(device, &info, nullptr, &faceViews[i]), "vkCreateImageView",
                        "failed to create cubemap face view!");
            }
            // The view order must match attachment indices 0, 1 and 2 of the render pass.
            const std::vector<VkImageView> views =
                msaa ? std::vector<VkImageView>{colourView, depthView, resolveView}
                     : std::vector<VkImageView>{faceViews[i], depthView};
            VkFramebufferCreateInfo fb{};
            fb.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
            fb.renderPass = t.bakeRenderPass;
            fb.attachmentCount = uint32_t(views.size());
            fb.pAttachments = views.data();
            fb.width = fb.height = size;
            fb.layers = 1;
            vkCheck(vkCreateFramebuffer(device, &fb, nullptr, &framebuffers[i]), "vkCreateFramebuffer",
                    "failed to create cubemap face framebuffer!");
        }

        // A default camera is used when there is no camera state. Every face looks out from
        // camera.eye, so the cube is centred there.
        CameraState camera = cameraState ? *cameraState : CameraState{};
        const glm::mat4 projection = bakeProjection();
        for (uint32_t i = 0; i < 6; ++i) {
            // All six faces share frame slot 0. Face i's uniforms are written before its commands
            // are recorded, and those commands are ended before the next face rewrites the slot.
            updateTerrainUniforms(0, bakeFaceView(int(i), camera.eye), projection, camera, float(size), float(size),
                                  TerrainViewKind::Bake);
            cmd = beginSingleTimeCommands(commandPool);
            // The water reflection pass runs before the render pass, and only when the terrain has
            // water.
            if (t.waterPresent) recordWaterReflectionPass(cmd, 0, false);
            VkClearValue clears[3]{};
            clears[0].color = {{0.5f, 0.6f, 0.7f, 1.0f}};
            clears[1].depthStencil = {1.0f, 0};
            // The resolve attachment loads with DONT_CARE, so this value is not read. It only
            // fills index 2 for the three-attachment pass.
            clears[2].color = clears[0].color;
            VkRenderPassBeginInfo pass{};
            pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
            pass.renderPass = t.bakeRenderPass;
            pass.framebuffer = framebuffers[msaa ? 0 : i];
            pass.renderArea = {{0, 0}, {size, size}};
            pass.clearValueCount = msaa ? 3 : 2;
            pass.pClearValues = clears;
            vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
            setWholeViewport(cmd, {size, size});
            recordTerrainDraw(cmd, 0);
            recordWaterDraw(cmd, 0);
            vkCmdEndRenderPass(cmd);
            // The resolve image is always layer 0 and level 0. It is copied into layer i, level 0
            // of the cube, which is still in TRANSFER_DST_OPTIMAL from the barrier above.
            if (msaa) {
                VkImageCopy face{};
                face.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
                face.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, i, 1};
                face.extent = {size, size, 1};
                vkCmdCopyImage(cmd, resolveImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, cube.image,
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &face);
            }
            endSingleTimeCommands(cmd, commandPool);
        }
        // Mips are built only after all six level-0 faces are filled, so every level is derived
        // from finished faces.
        generateCubemapMipmaps(cube.image, t.bakeFormat, size, size, kBakeMipLevels);
        // The scratch images, views and framebuffers are no longer needed once level 0 is copied
        // and the mips are built. The cube's own views and sampler come next.
        release();

        createCubeViews(cube, t.bakeFormat);
        cube.sampler = createCubemapSampler(kBakeMipLevels);
    } catch (...) {
        release();
        destroyCubemap(cube);
        throw;
    }
    // The old cube is destroyed only after the new one is complete, then replaced by it.
    destroyCubemap(sky.cubemap);
    sky.cubemap = cube;
    std::printf("Terrain: baked into a %ux%u cubemap (%s) in %u ms\n", size, size, msaa ? "4x MSAA" : "no MSAA",
                SDL_GetTicks() - start);
    std::fflush(stdout);
}
