// Recording one helicopter's draw, and the rotor discs: mesh, texture and shadow.
#include <cmath>
#include <cstdio>

#include "render/HelloTriangleApplication.h"
#include "scene/heli_slots.h"
#include "scene/rotor_disc.h"

// Translates the step list from planHeliDraw into Vulkan commands for one helicopter, in the
// colour or the shadow pass. The set bound as set 1 is tracked, so it is rebound only when a slot
// run needs a different one.
void HelloTriangleApplication::recordHeliDraw(VkCommandBuffer cmd, int32_t baseSlot, bool colourPass, bool crashed,
                                              bool canopyDetached, bool skidsDetached, bool boomDetached,
                                              float rotorFraction, const std::vector<ModelPart>& parts,
                                              VkDescriptorSet modelTextureSet,
                                              std::span<const VkDescriptorSet> slotSets) {
    // Without a scene set for the current frame slot nothing can be bound, so nothing is recorded.
    if (frameControl.sceneSets.size() <= frameControl.slot) return;
    HeliDrawRequest request;
    request.baseSlot = baseSlot;
    request.colourPass = colourPass;
    request.crashed = crashed;
    request.canopyDetached = canopyDetached;
    request.skidsDetached = skidsDetached;
    request.boomDetached = boomDetached;
    request.rotorFraction = rotorFraction;
    request.simpleLighting = activeGraphics.simpleLighting;
    // planHeliDraw sees only the part kinds; DrawPart steps index back into parts by position.
    std::vector<ModelPartKind> kinds;
    kinds.reserve(parts.size());
    for (const ModelPart& part : parts) kinds.push_back(part.kind);

    // Shadow drawing uses the shadow maps' layout and shadow set in place of the model layout and
    // scene set.
    const VkPipelineLayout layout = colourPass ? modelPipelineLayout : shadowMaps.pipelineLayout;
    const VkDescriptorSet sceneSet = (colourPass ? frameControl.sceneSets : frameControl.shadowSets)[frameControl.slot];
    // Stays null until the first object-slot bind, and for good while modelTextureSet is null. A
    // null value sends DrawPart down the plain indexed draw.
    VkDescriptorSet boundTextureSet = VK_NULL_HANDLE;  // set 1, bound with the first object slot
    DiscPushConstants mainPush;
    // Disc constants are computed only for an intact helicopter in the colour pass. Otherwise
    // mainPush, and the tail constants built from it, keep their constructed values.
    if (colourPass && !crashed) {
        mainPush = heliDiscPushConstants(baseSlot == 0, rotorFraction, uniforms.rotorConingAngle,
                                         uniforms.swashTiltSlopes[0], uniforms.swashTiltSlopes[1],
                                         heliState->mainRotorTurns,
                                         heliState->partBoxes[PartBoxBlades], SDL_GetTicks());
    }
    // The tail constants copy the main ones' angle and swirl, so mainPush must be set first.
    const DiscPushConstants tailPush = tailDiscPushConstants(mainPush, rotorFraction);
    const VkShaderStageFlags pushStages = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    // Binds one disc quad buffer and draws its two triangles; a null buffer draws nothing.
    const auto drawQuad = [cmd](VkBuffer buffer) {
        if (!buffer) return;
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &buffer, &offset);
        vkCmdDraw(cmd, 6, 1, 0, 0);
    };

    // The plan fixes the order of pipeline binds, pushes and draws. A step's value is an object
    // slot for BindObjectSlot and a part index for DrawPart.
    for (const HeliDrawStep& step : planHeliDraw(kinds, request)) {
        switch (step.op) {
            case HeliDrawOp::BindObjectSlot: {
                // Dynamic offset selecting the object's block in the per-object uniform buffer:
                // slot index times objectStride.
                const uint32_t offset = static_cast<uint32_t>(step.value) * uniforms.objectStride;
                // The first bind also attaches the model texture set as set 1; later binds change
                // only set 0 and its offset.
                if (!boundTextureSet && modelTextureSet) {
                    const VkDescriptorSet sets[2] = {sceneSet, modelTextureSet};
                    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 2, sets, 1, &offset);
                    boundTextureSet = modelTextureSet;
                } else {
                    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &sceneSet, 1, &offset);
                }
                break;
            }
            case HeliDrawOp::DrawPart: {
                const ModelPart& part = parts[size_t(step.value)];
                // Parts not yet uploaded, or with no indices, are skipped.
                if (!part.vertexBuffer || !part.indexBuffer || part.indices.empty()) break;
                const VkDeviceSize offset = 0;
                vkCmdBindVertexBuffers(cmd, 0, 1, &part.vertexBuffer, &offset);
                vkCmdBindIndexBuffer(cmd, part.indexBuffer, 0, VK_INDEX_TYPE_UINT32);
                // In the shadow pass, with no per-slot sets, or with no texture set bound, the
                // whole part is drawn at once.
                if (!colourPass || slotSets.empty() || !boundTextureSet) {
                    vkCmdDrawIndexed(cmd, static_cast<uint32_t>(part.indices.size()), 1, 0, 0, 0);
                    break;
                }
                // Untextured and palette slots read the whole array, as every set holds it.
                for (const ModelSlotRun& run : part.slotRuns) {
                    // Slots beyond slotSets use the set already bound.
                    const VkDescriptorSet set = run.slot < slotSets.size() ? slotSets[run.slot] : boundTextureSet;
                    // Consecutive runs on the same set skip the rebind.
                    if (set != boundTextureSet) {
                        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 1, 1, &set, 0, nullptr);
                        boundTextureSet = set;
                    }
                    vkCmdDrawIndexed(cmd, run.indexCount, 1, run.firstIndex, 0, 0);
                }
                break;
            }
            case HeliDrawOp::BindRotorPipeline:
                vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, activeRotorPipeline);
                break;
            case HeliDrawOp::PushMainDisc:
                // Both disc pushes write at offset 0 for the vertex and fragment stages through
                // modelPipelineLayout.
                vkCmdPushConstants(cmd, modelPipelineLayout, pushStages, 0, sizeof mainPush, &mainPush);
                break;
            case HeliDrawOp::PushTailDisc:
                vkCmdPushConstants(cmd, modelPipelineLayout, pushStages, 0, sizeof tailPush, &tailPush);
                break;
            case HeliDrawOp::DrawDiscMesh:
                // The disc mesh may not exist yet; the draw is then skipped.
                if (rotorDiscs.meshBuffer && rotorDiscs.meshVertexCount > 0) {
                    const VkDeviceSize offset = 0;
                    vkCmdBindVertexBuffers(cmd, 0, 1, &rotorDiscs.meshBuffer, &offset);
                    vkCmdDraw(cmd, rotorDiscs.meshVertexCount, 1, 0, 0);
                }
                break;
            case HeliDrawOp::DrawMainDiscQuad: drawQuad(rotorDiscs.mainQuadBuffer); break;
            case HeliDrawOp::DrawTailDiscQuad: drawQuad(rotorDiscs.tailQuadBuffer); break;
            case HeliDrawOp::BindModelPipeline:
                vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, activeModelPipeline);
                break;
        }
    }
}

// Draws the shadow of each disc quad that planDiscShadow selects. It binds the disc shadow
// pipeline for the quad and rebinds the regular shadow pipeline afterwards, so the caller's
// following shadow draws are unaffected.
void HelloTriangleApplication::drawRotorDiscShadow(VkCommandBuffer cmd, int32_t baseSlot, bool crashed,
                                                   float rotorFraction) {
    if (frameControl.shadowSets.size() <= frameControl.slot) return;
    const VkDescriptorSet shadowSet = frameControl.shadowSets[frameControl.slot];
    for (const HeliDrawOp quad : planDiscShadow(crashed, rotorFraction, activeGraphics.simpleLighting)) {
        const VkBuffer buffer =
            quad == HeliDrawOp::DrawMainDiscQuad ? rotorDiscs.mainQuadBuffer : rotorDiscs.tailQuadBuffer;
        if (!buffer) continue;
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.discPipeline);
        // Per-object offset for baseSlot, as in recordHeliDraw.
        const uint32_t offset = static_cast<uint32_t>(baseSlot) * uniforms.objectStride;
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.pipelineLayout, 0, 1, &shadowSet, 1,
                                &offset);
        const VkDeviceSize vertexOffset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &buffer, &vertexOffset);
        vkCmdDraw(cmd, 6, 1, 0, 0);
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.pipeline);
    }
}

void HelloTriangleApplication::createRotorDiscMesh() {
    // The mesh depends only on the settings' modelScale and mainPos.
    const std::vector<ModelVertex> vertices = buildRotorDiscVertices(settings->modelScale, settings->mainPos);
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    createDeviceLocalBuffer(vertices.data(), VkDeviceSize(vertices.size() * sizeof(ModelVertex)),
                            VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, buffer, memory);
    // The old buffer and memory are released only after the new buffer has been made.
    if (rotorDiscs.meshBuffer) vkDestroyBuffer(device, take(rotorDiscs.meshBuffer), nullptr);
    if (rotorDiscs.meshMemory) vkFreeMemory(device, take(rotorDiscs.meshMemory), nullptr);
    rotorDiscs.meshBuffer = buffer;
    rotorDiscs.meshMemory = memory;
    // The vertex count follows the built list: 1584 for the mesh builder's rings and segments.
    rotorDiscs.meshVertexCount = static_cast<uint32_t>(vertices.size());
}

void HelloTriangleApplication::loadRotorDiscTexture() {
    // The texture path is fixed under the current model's folder; a missing or undecodable file
    // throws.
    const std::string path = "./model/" + settings->model + "/rotor_disk.png";
    const DecodedPicture decoded = loadPicture(path);
    if (!decoded.pixels) throw std::runtime_error("failed to load texture image: " + path);
    const uint32_t w = uint32_t(decoded.width);
    const uint32_t h = uint32_t(decoded.height);
    // Four bytes per pixel, matching the R8G8B8A8 image below.
    const ImageLevel picture{decoded.pixels, size_t(w) * size_t(h) * 4, w, h};
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    // On failure the new image, view and memory are destroyed before rethrowing, and rotorDiscs
    // keeps the previous texture.
    try {
        createImage(w, h, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                    image, memory);
        uploadImageLevels(gpuDevice(), oneShotQueue(commandPool), image, {picture});
        view = createImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        sampler = makeSampler(device, {.addressMode = VK_SAMPLER_ADDRESS_MODE_REPEAT, .anisotropy = true},
                              "failed to create texture sampler!");
    } catch (...) {
        if (view) vkDestroyImageView(device, view, nullptr);
        if (image) vkDestroyImage(device, image, nullptr);
        if (memory) vkFreeMemory(device, memory, nullptr);
        throw;
    }

    // Only a complete new texture replaces the one in use.
    if (rotorDiscs.sampler) vkDestroySampler(device, take(rotorDiscs.sampler), nullptr);
    if (rotorDiscs.imageView) vkDestroyImageView(device, take(rotorDiscs.imageView), nullptr);
    if (rotorDiscs.image) vkDestroyImage(device, take(rotorDiscs.image), nullptr);
    if (rotorDiscs.imageMemory) vkFreeMemory(device, take(rotorDiscs.imageMemory), nullptr);
    rotorDiscs.image = image;
    rotorDiscs.imageMemory = memory;
    rotorDiscs.imageView = view;
    rotorDiscs.sampler = sampler;
}

void HelloTriangleApplication::refreshRotorDiscForModel() {
    // Called from the model rebuild, after the graphics queue went idle: nothing in flight reads the
    // old disc, and the scene sets are rewritten with the new texture right after.
    if (!rotorDiscs.meshBuffer && !rotorDiscs.image) return;
    // A texture that fails to load is reported and the previous one kept; the mesh is still
    // rebuilt for the new model.
    try {
        loadRotorDiscTexture();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s (the previous rotor disc stays)\n", e.what());
    }
    createRotorDiscMesh();
}
