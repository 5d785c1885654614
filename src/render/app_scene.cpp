// Members of the application class (HelloTriangleApplication.h): the second set-up phase, initScene,
// and the pieces of it that the model and airfield rebuilds use again (descriptor sets, disc quads).
#include "render/HelloTriangleApplication.h"

#include <algorithm>

#include "render/scene_geometry.h"

namespace {

constexpr VkDeviceSize kParticleBufferBytes = 806400;  // per frame slot
constexpr uint32_t kPlaceholderSkyTexel = 0xFF998877;  // a dull sky-blue texel (R 0x77, G 0x88, B 0x99)

}  // namespace

// The order carries dependencies between steps. The shadow render pass comes before the
// framebuffers that name it. The sky cube, both shadow maps and the shadow sampler exist before
// createDescriptorSets writes them. The descriptor pool is made just before sets are taken from
// it. The loader's pool exists before the loader thread starts.
void HelloTriangleApplication::initScene() {
    chooseModelTextureSlots();
    // The model texture layout made here takes its descriptor count from modelTextures.arraySize.
    createSceneSetLayouts();

    createModelPipelines(false);
    // A sky that cannot be loaded leaves the cube that exists; at start-up a plain one stands in, so
    // no descriptor ever names a missing view.
    if (!loadSkyboxCubemap() && sky.cubemap.view == VK_NULL_HANDLE) {
        // One texel per face: the array holds six copies of the placeholder value.
        std::array<uint32_t, 6> faces;
        faces.fill(kPlaceholderSkyTexel);
        createCubemapView(faces.data(), 1, 4, VK_FORMAT_R8G8B8A8_SRGB, false);
    }
    createSkyboxPipelines();
    // The size is the float count times four bytes. An empty vertex list would leave
    // sky.vertexBuffer untouched, because createDeviceLocalBuffer returns early on size zero.
    createDeviceLocalBuffer(skyboxVertices.data(), sizeof(float) * skyboxVertices.size(),
                            VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, sky.vertexBuffer, sky.vertexBufferMemory);
    loadProgress = 8;

    // The quality setting is used directly as the side in texels of both square shadow maps.
    const uint32_t side = activeGraphics.shadowQuality;
    createShadowRenderPass();
    // The sun map and the disc map share side, depth format, render pass and the one shadow
    // sampler. Only the framebuffer error text differs.
    createShadowMap(side, shadowMaps.sunMap, shadowMaps.sunMapMemory, shadowMaps.sunMapView,
                    shadowMaps.sunFramebuffer, "failed to create shadow framebuffer!");
    createShadowSampler();
    createShadowMap(side, shadowMaps.discMap, shadowMaps.discMapMemory, shadowMaps.discMapView,
                    shadowMaps.discFramebuffer, "failed to create disc shadow framebuffer!");
    createShadowPipeline();
    createShadowRotorPipeline();

    // A null settings pointer skips terrain, as does proceduralTerrain being off.
    if (settings && settings->airfieldSettings.proceduralTerrain) createTerrainResources();

    loadProgress = 10;
    loadStartModel();
    // This passes the main commandPool, so each upload here takes the queue-idle wait rather than
    // the loader's fence wait.
    uploadPartBuffers(modelParts, commandPool);

    createRotorPipeline(false);
    activeModelPipeline = modelPipeline;
    activeRotorPipeline = rotorPipeline;
    createRotorDiscQuads();
    createDustPipeline();
    createParticleBuffers();
    createPlumeMaskPipeline();
    createRotorDiscMesh();
    createGimbalPipeline();
    createGimbalMeshBuffers();

    // Per frame slot a scene set (two blocks, four images) and a shadow set (two blocks, one image); and
    // the sky box's faces set (one image).
    const VkDescriptorPoolSize sizes[3] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 2 * MAX_FRAMES_IN_FLIGHT},
                                           {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2 * MAX_FRAMES_IN_FLIGHT},
                                           {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 5 * MAX_FRAMES_IN_FLIGHT + 1}};
    // The pool sizes add up the two per-slot sets and the faces set. For example, with two frame
    // slots: 4 dynamic blocks, 4 plain blocks and 5·2+1 = 11 image samplers.
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.poolSizeCount = 3;
    poolInfo.pPoolSizes = sizes;
    // There is room for exactly one batch of sets. For two slots that is 2·2+1 = 5, so
    // createDescriptorSets may allocate only once.
    poolInfo.maxSets = 2 * MAX_FRAMES_IN_FLIGHT + 1;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &frameControl.descriptorPool), "vkCreateDescriptorPool",
            "failed to create descriptor pool!");
    createDescriptorSets();
    remakeModelTextureDescriptors();

    // This pool must exist before startModelLoader. The loader passes it to the one-shot helpers,
    // which compare against it to choose the fence wait.
    VkCommandPoolCreateInfo loaderPool{};
    loaderPool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets each command buffer from this pool be reset on its own.
    loaderPool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    loaderPool.queueFamilyIndex = graphicsQueueFamily;
    vkCheck(vkCreateCommandPool(device, &loaderPool, nullptr, &modelLoader.commandPool), "vkCreateCommandPool",
            "failed to create model loader command pool!");
    startModelLoader();
    {
        // vkDeviceWaitIdle needs every queue of the device held, and the loader thread may be
        // submitting on the graphics queue now. Without the mutex the wait could race its submits.
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheck(vkDeviceWaitIdle(device), "vkDeviceWaitIdle", "failed to wait for the device!");
    }
}

void HelloTriangleApplication::createSceneSetLayouts() {
    VkDescriptorSetLayoutBinding bindings[6]{};
    bindings[0] = {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr};
    bindings[1] = {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr};
    // Array slots 2..5 map to bindings 3..6, so binding 2 stays empty. createDescriptorSets puts
    // the sky cube at 3, the sun shadow map at 4, the rotor-disc texture at 5 and the disc shadow
    // map at 6.
    for (uint32_t i = 0; i < 4; ++i)
        bindings[2 + i] = {3 + i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 6;
    info.pBindings = bindings;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &sceneDescriptorSetLayout),
            "vkCreateDescriptorSetLayout", "failed to create descriptor set layout!");
    // The shadow passes' set: the same blocks and the rotor-disc texture at the scene set's bindings.
    const VkDescriptorSetLayoutBinding shadowBindings[3] = {bindings[0], bindings[1], bindings[4]};
    // bindings[4] is binding 5, so the shadow set keeps the same number for the rotor-disc
    // texture. The shadow copy of writes[4] relies on this.
    info.bindingCount = 3;
    info.pBindings = shadowBindings;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &shadowMaps.setLayout), "vkCreateDescriptorSetLayout",
            "failed to create descriptor set layout!");

    // A single binding 0 holding an array of arraySize combined image samplers.
    const VkDescriptorSetLayoutBinding textures{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, modelTextures.arraySize,
                                                VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    info.bindingCount = 1;
    info.pBindings = &textures;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &modelTextures.setLayout), "vkCreateDescriptorSetLayout",
            "failed to create model texture set layout!");

    const VkDescriptorSetLayoutBinding faces{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                                             VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    // bindingCount is still 1 from the model texture layout above.
    info.pBindings = &faces;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &sky.facesSetLayout), "vkCreateDescriptorSetLayout",
            "failed to create descriptor set layout!");
}

void HelloTriangleApplication::createShadowMap(uint32_t side, VkImage& image, VkDeviceMemory& memory, VkImageView& view,
                                               VkFramebuffer& framebuffer, const char* framebufferMessage) {
    // This asks for the same format as clearDepthImage, so the clear's aspect choice matches this
    // image.
    const VkFormat format = findDepthFormat();
    createImage(side, side, VK_SAMPLE_COUNT_1_BIT, format, VK_IMAGE_TILING_OPTIMAL,
                VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, memory);
    clearDepthImage(image);
    view = createImageView(image, format, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    // createShadowRenderPass must already have run; initScene calls it first.
    info.renderPass = shadowMaps.renderPass;
    info.attachmentCount = 1;
    info.pAttachments = &view;
    info.width = side;
    info.height = side;
    info.layers = 1;
    vkCheck(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "vkCreateFramebuffer", framebufferMessage);
}

// This is a comparison sampler: a lookup returns whether the reference depth is less than or equal
// to the stored one. The white border reads as depth 1.0, so points outside the map pass for any
// reference up to 1.0.
void HelloTriangleApplication::createShadowSampler() {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    info.compareEnable = VK_TRUE;
    info.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    info.anisotropyEnable = VK_FALSE;
    info.maxAnisotropy = 1.0f;
    vkCheck(vkCreateSampler(device, &info, nullptr, &shadowMaps.sampler), "vkCreateSampler",
            "failed to create shadow sampler!");
}

// Placed in the frame of the model in Settings; a model change places them again.
void HelloTriangleApplication::createRotorDiscQuads() {
    // Null settings, NaN, infinity, zero or a negative scale all fall back to 0.004. For example,
    // a modelScale of -1 gives 0.004.
    const float scale = settings ? settings->modelScale : 0.004f;
    const float usableScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.004f;
    const Settings defaults;
    // A default-built Settings supplies the rotor positions and tail radius when there is no
    // settings object.
    const Settings& s = settings ? *settings : defaults;
    const std::array<ModelVertex, 6> mainQuad = placedMainDiscQuad(usableScale, s.mainPos);
    const std::array<ModelVertex, 6> tailQuad = placedTailDiscQuad(usableScale, s.tailDiscRadius, s.tailPos, s.tailPos2);
    // The previous quads are freed before the new upload, so a repeat call replaces them rather
    // than leaking them.
    destroyBuffer(rotorDiscs.mainQuadBuffer, rotorDiscs.mainQuadMemory);
    destroyBuffer(rotorDiscs.tailQuadBuffer, rotorDiscs.tailQuadMemory);
    // Each quad is six ModelVertex values, never zero bytes, so both buffers are always created.
    createDeviceLocalBuffer(mainQuad.data(), sizeof mainQuad, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                            rotorDiscs.mainQuadBuffer, rotorDiscs.mainQuadMemory);
    createDeviceLocalBuffer(tailQuad.data(), sizeof tailQuad, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                            rotorDiscs.tailQuadBuffer, rotorDiscs.tailQuadMemory);
}

void HelloTriangleApplication::createParticleBuffers() {
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        // Each slot's buffer is host-visible and coherent and stays mapped. CPU writes through
        // vertexMapped need no flush.
        createBuffer(kParticleBufferBytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, particles.vertexBuffers[i],
                     particles.vertexMemories[i]);
        particles.vertexMapped[i] = mapMemory(particles.vertexMemories[i], kParticleBufferBytes);
    }
}

// createGimbalMeshBuffers: src/scene/gimbals.cpp.

void HelloTriangleApplication::createDescriptorSets() {
    // Sets are allocated only while sceneSets lacks a full slot count. Later calls just rewrite
    // the descriptors, which the pool's single-batch capacity requires.
    if (frameControl.sceneSets.size() != MAX_FRAMES_IN_FLIGHT) {
        std::array<VkDescriptorSetLayout, 2 * MAX_FRAMES_IN_FLIGHT> layouts;
        std::fill_n(layouts.begin(), MAX_FRAMES_IN_FLIGHT, sceneDescriptorSetLayout);
        // The first half asks for scene layouts and the second half for shadow layouts. The
        // assigns below split the results the same way.
        std::fill_n(layouts.begin() + MAX_FRAMES_IN_FLIGHT, MAX_FRAMES_IN_FLIGHT, shadowMaps.setLayout);
        std::array<VkDescriptorSet, 2 * MAX_FRAMES_IN_FLIGHT> sets{};
        VkDescriptorSetAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        alloc.descriptorPool = frameControl.descriptorPool;
        alloc.descriptorSetCount = 2 * MAX_FRAMES_IN_FLIGHT;
        alloc.pSetLayouts = layouts.data();
        if (!vkCheckResult(vkAllocateDescriptorSets(device, &alloc, sets.data()), "vkAllocateDescriptorSets"))
            throw std::runtime_error("failed to allocate descriptor sets!");
        frameControl.sceneSets.assign(sets.begin(), sets.begin() + MAX_FRAMES_IN_FLIGHT);
        frameControl.shadowSets.assign(sets.begin() + MAX_FRAMES_IN_FLIGHT, sets.end());
        alloc.descriptorSetCount = 1;
        // The same allocate info is reused for the single sky faces set.
        alloc.pSetLayouts = &sky.facesSetLayout;
        if (!vkCheckResult(vkAllocateDescriptorSets(device, &alloc, &sky.facesSet), "vkAllocateDescriptorSets"))
            throw std::runtime_error("failed to allocate descriptor sets!");
    }
    // Every caller has let the device go idle: no frame in flight reads the faces set.
    const VkDescriptorImageInfo faces{sky.cubemap.sampler, sky.cubemap.facesView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet facesWrite{};
    facesWrite.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    facesWrite.dstSet = sky.facesSet;
    facesWrite.descriptorCount = 1;
    facesWrite.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    facesWrite.pImageInfo = &faces;
    vkUpdateDescriptorSets(device, 1, &facesWrite, 0, nullptr);
    for (int i = 0; i < MAX_FRAMES_IN_FLIGHT; ++i) {
        // The dynamic block exposes one kObjectUniformSize window. Each draw's dynamic offset
        // picks where that window starts in objectBuffers[i].
        const VkDescriptorBufferInfo objectInfo{uniforms.objectBuffers[i], 0, kObjectUniformSize};
        const VkDescriptorBufferInfo lightInfo{uniforms.lightBuffers[i], 0, kLightUniformSize};
        // The order follows bindings 3..6: sky cube, sun shadow map, rotor-disc texture, disc
        // shadow map.
        const VkDescriptorImageInfo images[4] = {
            {sky.cubemap.sampler, sky.cubemap.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
            {shadowMaps.sampler, shadowMaps.sunMapView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
            {rotorDiscs.sampler, rotorDiscs.imageView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
            {shadowMaps.sampler, shadowMaps.discMapView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL}};
        // Six writes fill the scene set and the last three fill the shadow set. All go out in one
        // update per slot.
        VkWriteDescriptorSet writes[9]{};
        for (int w = 0; w < 6; ++w) {
            writes[w].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[w].dstSet = frameControl.sceneSets[i];
            writes[w].descriptorCount = 1;
        }
        writes[0].dstBinding = 0;
        writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        writes[0].pBufferInfo = &objectInfo;
        writes[1].dstBinding = 1;
        writes[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[1].pBufferInfo = &lightInfo;
        for (int k = 0; k < 4; ++k) {
            writes[2 + k].dstBinding = uint32_t(3 + k);
            writes[2 + k].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            writes[2 + k].pImageInfo = &images[k];
        }
        // The shadow set: the same two blocks and the rotor-disc texture.
        writes[6] = writes[0];
        writes[7] = writes[1];
        // writes[4] is binding 5, the rotor-disc texture. Copying it keeps that binding number,
        // which matches the shadow layout built from bindings[4].
        writes[8] = writes[4];
        // Only the target set changes; types, bindings and infos are shared with the scene writes.
        for (int w = 6; w < 9; ++w) writes[w].dstSet = frameControl.shadowSets[i];
        vkUpdateDescriptorSets(device, 9, writes, 0, nullptr);
    }
}

void HelloTriangleApplication::remakeModelTextureDescriptors() {
    // Destroying the pool frees every set taken from it. The set list is cleared so that no stale
    // handle remains before createModelTextureDescriptors builds a new pool and sets from
    // own.views and own.samplers.
    vkDestroyDescriptorPool(device, take(modelTextures.ownPool), nullptr);
    modelTextures.ownSets.clear();
    createModelTextureDescriptors(modelTextures.own.views, modelTextures.own.samplers, modelTextures.ownPool,
                                  modelTextures.ownSets, modelTextures.ownSlotSets);
}
