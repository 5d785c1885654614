// Members of the application class (HelloTriangleApplication.h): the water reflection of generated
// airfields with water, and the FFT ocean's per-slot height textures on the coast.
#include "render/HelloTriangleApplication.h"

#include "scene/reflection_cadence.h"
#include "scene/terrain_uniforms.h"

namespace {

// Records one pipeline barrier that moves mip levels baseLevel .. baseLevel + levels - 1 of a
// colour image between layouts. Both queue families are ignored, so no ownership transfer takes
// place. The barrier is used here only for the two-layer ocean texture.
void imageBarrier(VkCommandBuffer cmd, VkImage image, uint32_t baseLevel, uint32_t levels, VkImageLayout from,
                  VkImageLayout to, VkAccessFlags srcAccess, VkAccessFlags dstAccess, VkPipelineStageFlags srcStage,
                  VkPipelineStageFlags dstStage) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    // The layer range is fixed at layers 0 and 1, which matches the ocean image's two array
    // layers.
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, baseLevel, levels, 0, 2};
    b.srcAccessMask = srcAccess;
    b.dstAccessMask = dstAccess;
    vkCmdPipelineBarrier(cmd, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// The ocean barriers treat both the vertex and fragment stages as the texture's readers, so an
// upload waits for, and is waited on by, shading in either stage.
constexpr VkPipelineStageFlags kShaderStages = VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;

}  // namespace

// Builds the reflection render pass and then, for each target the cadence needs, a colour image, a
// depth image, their views and a framebuffer. It ends with the single sampler that the water reads
// every target with. The colour attachment ends the pass in SHADER_READ_ONLY layout, so the water
// can sample it right after the pass without a further barrier. Depth is cleared and discarded,
// because only colour is read later.
void HelloTriangleApplication::createReflectionTargets() {
    TerrainResources& t = terrain;
    const VkFormat depthFormat = findDepthFormat();
    const std::vector<VkAttachmentDescription> attachments = {
        attachment(VK_FORMAT_R8G8B8A8_SRGB, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
                   VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL),
        attachment(depthFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_STORE_OP_DONT_CARE,
                   VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL)};
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthRef{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourRef;
    subpass.pDepthStencilAttachment = &depthRef;
    // In: the earlier use of this target (an earlier frame's sampling, and its depth writes up to the late
    // tests).
    const std::vector<VkSubpassDependency> dependencies = {
        externalDependency(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                               VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                               VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                           VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                               VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT),
        outgoingDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                           VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT)};
    waterReflectionRenderPass =
        makeRenderPass(attachments, subpass, dependencies, "failed to create reflection render pass!");

    const uint32_t w = t.reflectionExtent.width;
    const uint32_t h = t.reflectionExtent.height;
    // The number of targets depends on the cadence, and t.reflections must hold at least that many
    // entries.
    for (uint32_t i = 0; i < reflectionTargetCount(t.reflectionCadence); ++i) {
        ReflectionTarget& r = t.reflections[i];
        createImage(w, h, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                    r.colourImage, r.colourMemory);
        // Each image has one mip level and one layer, so the views cover exactly level 0.
        r.colourView = createImageView(r.colourImage, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        createImage(w, h, VK_SAMPLE_COUNT_1_BIT, depthFormat, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, r.depthImage,
                    r.depthMemory);
        r.depthView = createImageView(r.depthImage, depthFormat, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
        const VkImageView views[2] = {r.colourView, r.depthView};
        VkFramebufferCreateInfo fb{};
        fb.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        fb.renderPass = waterReflectionRenderPass;
        fb.attachmentCount = 2;
        fb.pAttachments = views;
        fb.width = w;
        fb.height = h;
        fb.layers = 1;
        vkCheck(vkCreateFramebuffer(device, &fb, nullptr, &r.framebuffer), "vkCreateFramebuffer",
                "failed to create reflection framebuffer!");
        // Sampled before its first pass (the bake's water, a frame whose pass was skipped): readable.
        VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
        VkImageMemoryBarrier b{};
        b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        b.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = r.colourImage;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        b.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        // The source is TOP_OF_PIPE with no access bits, since nothing earlier has touched the new
        // image.
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &b);
        endSingleTimeCommands(cmd, commandPool);
    }
    // The sampler clamps to the edge, so lookups that the waves shift past the border repeat the
    // edge pixel instead of wrapping to the far side. maxLod 0 keeps sampling on the single level.
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.maxLod = 0.0f;
    sampler.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    vkCheck(vkCreateSampler(device, &sampler, nullptr, &t.reflectionSampler), "vkCreateSampler",
            "failed to create reflection sampler!");
}

// Records the mirrored view into this slot's reflection target: trees and ground, then the sky's
// full-screen triangle, then, if asked, the helicopter. The pass is skipped when the terrain is
// not ready, there is no water, the slot has no reflection set, the cadence reuses an earlier
// image, or no water is in view. Skipping keeps the image's SHADER_READ layout from its last pass
// or from creation.
void HelloTriangleApplication::recordWaterReflectionPass(VkCommandBuffer cmd, uint32_t slot, bool withHelicopter) {
    TerrainResources& t = terrain;
    if (!t.ready || !t.waterPresent || slot >= kTerrainSlots || t.reflectionUniforms.sets.size() <= slot) return;
    // The water samples the image the frame before drew.
    if (reusesReflection(t.reflectionCadence, slot)) return;
    if (!t.waterInView[slot]) return;  // its image is sampled by no water this frame
    VkClearValue clears[2]{};
    // This clear colour shows only where neither ground, trees nor sky cover the image.
    clears[0].color = {{0.5f, 0.6f, 0.7f, 1.0f}};
    clears[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = waterReflectionRenderPass;
    // The cadence maps slot to target, so the target drawn here can differ from the slot number.
    pass.framebuffer = t.reflections[reflectionTargetOf(t.reflectionCadence, slot)].framebuffer;
    // Only the part the water samples this frame is drawn; the rest of the image is never read.
    const VkRect2D area = t.reflectionAreas[slot].extent.width > 0 && t.reflectionAreas[slot].extent.height > 0
                              ? t.reflectionAreas[slot]
                              : VkRect2D{{0, 0}, t.reflectionExtent};
    // A zero width or height in the stored area stands for no known area, so the whole image is
    // used. For example, width 0 gives {{0, 0}, reflectionExtent}. The render pass clears only
    // inside renderArea.
    pass.renderArea = area;
    pass.clearValueCount = 2;
    pass.pClearValues = clears;
    vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
    // The viewport spans the full image while only the scissor is narrowed. This keeps every pixel
    // where the water expects it, and a cropped viewport would move the projection.
    const VkViewport viewport{0.0f, 0.0f, float(t.reflectionExtent.width), float(t.reflectionExtent.height), 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    // The scissor matches renderArea, so nothing is rasterised outside the part that was cleared.
    vkCmdSetScissor(cmd, 0, 1, &area);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.pipelineLayout, 0, 1,
                            &t.reflectionUniforms.sets[slot], 0, nullptr);
    // The card pipeline is used when it exists; otherwise the full tree pipeline is used.
    const VkPipeline treePipeline =
        t.reflectionTreeCardPipeline ? t.reflectionTreeCardPipeline : t.reflectionTreePipeline;
    // Uses the mirrored batches with this slot's culled tree runs and ground ranges, which hold
    // only what this slot's mirrored view sees.
    recordTerrainTreesAndGround(cmd, treePipeline, t.reflectionGroundPipeline, t.reflectionGroundPlainPipeline,
                                t.reflectionGroundHeliPipeline, t.reflectionGroundBarePipeline,
                                t.mirroredTreeBatches, t.mirroredTreeRuns[slot], mirroredGround(t),
                                t.mirroredGroundRanges[slot]);
    // The sky is a full-screen triangle of three vertices with no vertex buffer. It is drawn after
    // the ground and trees in this pass.
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.reflectionSkyPipeline);
    vkCmdDraw(cmd, 3, 1, 0, 0);

    // The helicopter needs every condition here: the caller's request, a helicopter state, a
    // mirrored helicopter seen from this slot, the own helicopter not hidden, both reflection
    // pipelines, and a scene set for the slot.
    if (withHelicopter && heliState && t.mirroredHeliSeen[slot] && !uniforms.ownHeliHidden &&
        modelReflectionPipeline && rotorReflectionPipeline && slot < frameControl.sceneSets.size()) {
        const HeliState& heli = *heliState;
        const bool wreck = heli.wreckActive;
        // A slot without its own texture set passes VK_NULL_HANDLE.
        const VkDescriptorSet textureSet =
            slot < modelTextures.ownSets.size() ? modelTextures.ownSets[slot] : VK_NULL_HANDLE;
        // recordHeliDraw runs with the reflection pipelines as the active ones. The main ones are
        // put back after it, so the main view's later draws keep their own pipelines.
        const VkPipeline mainModel = activeModelPipeline;
        const VkPipeline mainRotor = activeRotorPipeline;
        activeModelPipeline = modelReflectionPipeline;
        activeRotorPipeline = rotorReflectionPipeline;
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, modelReflectionPipeline);
        // A wreck forces the canopy-lost and gear-lost flags on, whatever the helicopter state
        // says.
        recordHeliDraw(cmd, 0, true, heli.crashed, heli.canopyLost || wreck, heli.gearLost || wreck, wreck,
                       heli.rotorLoad, modelParts, textureSet, modelTextures.ownSlotSets);
        activeModelPipeline = mainModel;
        activeRotorPipeline = mainRotor;
    }
    vkCmdEndRenderPass(cmd);
    // Called after the pass ends, so the cadence records that this target now holds a fresh image.
    noteReflectionDrawn(t.reflectionCadence, slot);
}

// Draws the water with the main view's uniforms over only the segments in view. A slot at or past
// kTerrainSlots, such as the bake, skips the in-view test and draws the whole circle from ring 0.
// A slot needs a main uniform set, or nothing is drawn.
void HelloTriangleApplication::recordWaterDraw(VkCommandBuffer cmd, uint32_t slot) {
    TerrainResources& t = terrain;
    if (!t.ready || !t.waterPresent || !t.waterPipeline || !t.waterIndices.buffer || t.mainUniforms.sets.size() <= slot)
        return;
    if (slot < kTerrainSlots && !t.waterInView[slot]) return;
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.pipelineLayout, 0, 1, &t.mainUniforms.sets[slot], 0,
                            nullptr);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.waterPipeline);
    vkCmdBindIndexBuffer(cmd, t.waterIndices.buffer, 0, VK_INDEX_TYPE_UINT32);
    // Only the segments in view: the others would be shaded and clipped for nothing (on a CPU device
    // all on one thread). A run past the last segment wraps to the first in a second draw.
    const uint32_t segments = t.waterSegments;
    const uint32_t rings = t.waterRings;
    const WaterWedge wedge = slot < kTerrainSlots ? t.waterWedges[slot] : WaterWedge{0, segments};
    // The quad for (segment s, ring r) sits at index 6 x (s x rings + r), so each segment's quads
    // form one contiguous run of rings x 6 indices.
    const uint32_t segmentIndices = rings * 6;
    const uint32_t first = std::min(wedge.firstSegment, segments - 1);
    const uint32_t count = std::min(wedge.segmentCount, segments);
    // Example with 64 segments, a wedge starting at 60 and a count of 10: head is min(10, 4) = 4.
    // The first draw covers segments 60 to 63, and the second covers 6 segments from index 0.
    const uint32_t head = std::min(count, segments - first);
    // Clamped to rings. A first ring equal to rings leaves no wet ring, so nothing is drawn.
    const uint32_t firstRing = slot < kTerrainSlots ? std::min(t.waterFirstRings[slot], rings) : 0;
    if (firstRing == 0) {
        vkCmdDrawIndexed(cmd, head * segmentIndices, 1, first * segmentIndices, 0, 0);
        if (count > head) vkCmdDrawIndexed(cmd, (count - head) * segmentIndices, 1, 0, 0, 0);
        return;
    }
    // The rings under dry ground are left out: one draw per segment, from its first wet ring on.
    const uint32_t ringIndices = (rings - firstRing) * 6;
    for (uint32_t i = 0; i < count && ringIndices > 0; ++i) {
        // The modulo wraps a run past the last segment back to segment 0, so one loop covers both
        // parts.
        const uint32_t segment = (first + i) % segments;
        vkCmdDrawIndexed(cmd, ringIndices, 1, segment * segmentIndices + firstRing * 6, 0, 0);
    }
}

// Sets up the ocean simulation and then, for each frame slot, a two-layer RGBA half texture with a
// mip chain. Each slot also gets a persistently mapped staging buffer that the ocean writes into
// through slotUpload. Each slot's texture gets a first upload straight away. TRANSFER_SRC usage is
// needed because the blit path reads lower levels of the same image.
void HelloTriangleApplication::createOceanResources() {
    TerrainResources& t = terrain;
    // A CPU device would run each halving blit of the mip chain as a pass of its own (fourteen a frame):
    // there the ocean step builds the chain and one copy uploads it.
    setUpOcean(t.ocean, settings->airfieldSettings.terrainParams.seed, t.oceanEnabled, gpuChoice.cpuDevice);
    // The staging size follows mipChain, which setUpOcean chooses with the device kind passed to
    // it.
    const size_t stagingBytes = oceanStagingBytes(t.ocean.mipChain);
    for (uint32_t slot = 0; slot < kTerrainSlots; ++slot) {
        OceanTexture& o = t.oceanTextures[slot];
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = VK_FORMAT_R16G16B16A16_SFLOAT;
        info.extent = {uint32_t(kOceanGridSize), uint32_t(kOceanGridSize), 1};
        info.mipLevels = kOceanMipLevels;
        info.arrayLayers = 2;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        vkCheck(vkCreateImage(device, &info, nullptr, &o.image), "vkCreateImage", "failed to create ocean texture!");
        VkMemoryRequirements req{};
        vkGetImageMemoryRequirements(device, o.image, &req);
        o.memory = allocateMemory(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "failed to find suitable memory type!");
        vkCheck(vkBindImageMemory(device, o.image, o.memory, 0), "vkBindImageMemory", "failed to create ocean texture!");
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = o.image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        view.format = VK_FORMAT_R16G16B16A16_SFLOAT;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, kOceanMipLevels, 0, 2};
        vkCheck(vkCreateImageView(device, &view, nullptr, &o.view), "vkCreateImageView", "failed to create image view!");
        createBuffer(stagingBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, o.staging,
                     o.stagingMemory);
        o.stagingMapped = mapMemory(o.stagingMemory, stagingBytes);
        // The pack's result is not checked. A shorter list leaves zeros in the remaining bytes.
        packOceanStaging(t.ocean.displayedHalf, o.stagingMapped, stagingBytes);
        // The ocean writes new heights through this mapping, so the buffer stays mapped for the
        // texture's lifetime.
        t.ocean.slotUpload[slot] = o.stagingMapped;
        VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
        uploadOceanTexture(cmd, slot, VK_IMAGE_LAYOUT_UNDEFINED);
        endSingleTimeCommands(cmd, commandPool);
        t.ocean.uploadPending[slot] = false;
    }
    // REPEAT addressing lets the height tile repeat across the water. Linear mip blending with
    // maxLod 8 smooths it with distance.
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler.maxLod = 8.0f;
    sampler.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    vkCheck(vkCreateSampler(device, &sampler, nullptr, &t.oceanSampler), "vkCreateSampler",
            "failed to create ocean sampler!");
}

// Moves every level to TRANSFER_DST and then fills it, either with one copy of the prebuilt chain
// or with a copy of level 0 followed by halving blits. It always clears the slot's pending flag,
// even when there is no image. UNDEFINED as `from` discards the old contents and waits on nothing;
// any other layout waits for shader reads first.
void HelloTriangleApplication::uploadOceanTexture(VkCommandBuffer cmd, uint32_t slot, VkImageLayout from) {
    TerrainResources& t = terrain;
    if (slot >= kTerrainSlots) return;
    OceanTexture& o = t.oceanTextures[slot];
    t.ocean.uploadPending[slot] = false;
    if (!o.image || !o.staging) return;
    const VkAccessFlags fromAccess = from == VK_IMAGE_LAYOUT_UNDEFINED ? 0 : VK_ACCESS_SHADER_READ_BIT;
    imageBarrier(cmd, o.image, 0, kOceanMipLevels, from, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, fromAccess,
                 VK_ACCESS_TRANSFER_WRITE_BIT, kShaderStages, VK_PIPELINE_STAGE_TRANSFER_BIT);
    if (t.ocean.mipChain) {
        // Every level's two layers lie one after the other in the staging buffer, level after level: a
        // level starts where the chain below it, from its own side down, would end.
        VkBufferImageCopy levels[kOceanMipLevels]{};
        const size_t chainFloats = oceanMipChainFloatCount(kOceanGridSize);
        for (uint32_t i = 0; i < kOceanMipLevels; ++i) {
            const int side = kOceanGridSize >> i;
            // Level 0 always starts at offset 0. Each later level starts after the floats of every
            // larger level. The count is of 16-bit halves, hence sizeof(uint16_t).
            levels[i].bufferOffset = (chainFloats - oceanMipChainFloatCount(side)) * sizeof(uint16_t);
            // One region per level copies both layers; the buffer holds layer 0 and then layer 1,
            // tightly packed.
            levels[i].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 2};
            levels[i].imageExtent = {uint32_t(side), uint32_t(side), 1};
        }
        vkCmdCopyBufferToImage(cmd, o.staging, o.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, kOceanMipLevels, levels);
        imageBarrier(cmd, o.image, 0, kOceanMipLevels, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                     VK_PIPELINE_STAGE_TRANSFER_BIT, kShaderStages);
        return;
    }
    VkBufferImageCopy regions[2]{};
    for (uint32_t layer = 0; layer < 2; ++layer) {
        // Layer 1 starts halfway, at 131072 bytes, which is 128 x 128 texels of 8 bytes each.
        regions[layer].bufferOffset = VkDeviceSize(layer) * (kOceanStagingBytes / 2);
        regions[layer].imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, layer, 1};
        regions[layer].imageExtent = {uint32_t(kOceanGridSize), uint32_t(kOceanGridSize), 1};
    }
    vkCmdCopyBufferToImage(cmd, o.staging, o.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 2, regions);
    // Level 0 becomes a transfer source so the first blit can read it.
    imageBarrier(cmd, o.image, 0, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT);
    for (uint32_t i = 1; i < kOceanMipLevels; ++i) {
        // Level i is made from level i - 1. For i = 1, s = 128 and the blit writes 64 x 64. max(1,
        // s / 2) keeps every level at least one pixel wide.
        const int32_t s = int32_t(kOceanGridSize) >> (i - 1);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, 2};
        blit.srcOffsets[1] = {s, s, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 2};
        blit.dstOffsets[1] = {std::max(1, s / 2), std::max(1, s / 2), 1};
        vkCmdBlitImage(cmd, o.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, o.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                       &blit, VK_FILTER_LINEAR);
        // Each level except the last becomes a source for the next blit, which is why the loop
        // ends with the last level still in TRANSFER_DST.
        if (i + 1 < kOceanMipLevels)
            imageBarrier(cmd, o.image, i, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_TRANSFER_BIT);
    }
    // Levels 0 to kOceanMipLevels - 2 now sit in TRANSFER_SRC after being read, so they leave
    // through a read-access barrier.
    imageBarrier(cmd, o.image, 0, kOceanMipLevels - 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT, kShaderStages);
    // The last level was only written, so it leaves TRANSFER_DST through a separate barrier.
    imageBarrier(cmd, o.image, kOceanMipLevels - 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT, kShaderStages);
}

// True only for a slot in range with the terrain ready, new heights waiting, and an ocean image
// created.
bool HelloTriangleApplication::oceanUploadPending(uint32_t slot) const {
    return slot < kTerrainSlots && terrain.ready && terrain.ocean.uploadPending[slot] &&
           terrain.oceanTextures[slot].image != VK_NULL_HANDLE;
}

void HelloTriangleApplication::updateOcean(uint32_t slot, float timeSeconds) {
    if (!terrain.ready || !terrain.oceanEnabled || slot >= kTerrainSlots) return;
    ::updateOcean(terrain.ocean, slot, uint32_t(std::max(0.0f, timeSeconds) * 1000.0f + 0.5f));
}
