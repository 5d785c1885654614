// Members of the application class (HelloTriangleApplication.h): the frame. Three frames are in flight; a
// slot's command buffer, semaphores, fence and uniform buffers are touched only after its fence has signalled.
#include "render/HelloTriangleApplication.h"

#include <algorithm>

#include "app/entry/ReloadState.h"
#include "capture/screen_share.h"
#include "capture/screenshot.h"
#include "render/camera_math.h"
#include "render/SkyPushConstants.h"
#include "render/scene_geometry.h"
#include "ui/ui_window.h"

namespace {

// The render-pass switches: each set when its environment variable exists, read once.
struct PassSwitches {
    // The fields follow the order of the RPSKIP_ names below. A variable counts as set whenever it
    // exists, even with an empty value.
    bool shadow, disc, skybox, heli, mp, dust, gimbal, blur, ui;
};

const PassSwitches& passSwitches() {
    // This is a function-local static built by a lambda on first call, so the environment is read
    // once. Changes made later in the run are not seen.
    static const PassSwitches switches = [] {
        auto on = [](const char* name) { return std::getenv(name) != nullptr; };
        return PassSwitches{on("RPSKIP_SHADOW"), on("RPSKIP_DISC"), on("RPSKIP_SKYBOX"),
                            on("RPSKIP_HELI"),   on("RPSKIP_MP"),   on("RPSKIP_DUST"),
                            on("RPSKIP_GIMBAL"), on("RPSKIP_BLUR"), on("RPSKIP_UI")};
    }();
    return switches;
}

}  // namespace

// Renders and presents one frame; until the scene is ready every frame is the loading screen.
void HelloTriangleApplication::drawFrame() {
    if (swapChainImages.empty()) return;  // a failed rebuild left nothing to draw into
    const uint32_t slot = frameControl.slot;
    // No timeout is used. The wait ensures the GPU has finished with this slot's command buffer,
    // uniforms and readback buffer before any of them is reused.
    vkCheck(vkWaitForFences(device, 1, &frameControl.inFlight[slot], VK_TRUE, UINT64_MAX), "vkWaitForFences",
            "failed to wait for a frame!");
    // After the fence wait, the copy recorded the last time this slot was used is complete, so its
    // mapped data can be passed on to a screenshot or screen share.
    handOffReadback(slot);

    // Without a swap chain each slot has an image of its own, free once the slot's fence has signalled.
    uint32_t imageIndex = slot;
    // The acquire signals imageAvailable[slot], which the submit below waits on at colour output.
    if (!windowPresent.active) {
        const VkResult acquired = vkAcquireNextImageKHR(device, swapChain, UINT64_MAX,
                                                        frameControl.imageAvailable[slot], VK_NULL_HANDLE, &imageIndex);
        // This returns before the fence reset, so the fence stays signalled and the next call's
        // wait does not block. The slot is not advanced either, so the same slot is tried again.
        if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
            recreateSwapChain();
            return;
        }
        // VK_SUBOPTIMAL_KHR still delivers a usable image. Any other error stops the loop instead
        // of throwing.
        if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) {
            std::fprintf(stderr, "vkAcquireNextImageKHR: %d - stopping the render loop\n", static_cast<int>(acquired));
            std::fflush(stderr);
            frameControl.loopStopped = true;
            return;
        }
    }

    // Per-slot uniforms are written only now, after the fence wait, in keeping with the
    // three-frames-in-flight rule.
    updateUniformBuffer(slot);
    // Loading-screen frames before the scene set-up have no particle buffers to build into.
    if (particles.vertexMapped[slot]) buildParticleQuads(slot);
    else particles.vertexCount = 0;
    if (frameControl.sceneReady && cameraState) {
        const float zoom = adaptiveFovScale(cameraState->camAdaptive, cameraState->followDistance);
        if (zoom != cameraState->fovScale) cameraState->fovScale = zoom;
    }
    updateLightUniforms(slot);
    if (terrainResourcesLive && cameraState) {
        // The tick count wraps every hour and is scaled to seconds; for example, 3601500 ms gives
        // 1500 ms, which is 1.5 seconds.
        updateOcean(slot, float(SDL_GetTicks() % 3600000u) * 0.001f);
        updateTerrainUniforms(slot, cameraState->view, cameraState->projection, *cameraState,
                              float(mainTargets.sceneExtent.width), float(mainTargets.sceneExtent.height),
                              TerrainViewKind::Live);
    }

    // The fence is reset only once the frame is certain to be submitted. Resetting it before an
    // early return would leave it unsignalled, and the next wait on this slot would never end.
    vkCheck(vkResetFences(device, 1, &frameControl.inFlight[slot]), "vkResetFences", "failed to reset a frame fence!");
    vkCheck(vkResetCommandBuffer(frameControl.commandBuffers[slot], 0), "vkResetCommandBuffer",
            "failed to begin recording UI command buffer!");
    if (frameControl.sceneReady) {
        recordCommandBuffer(frameControl.commandBuffers[slot], imageIndex);
    } else {
        // Reload steps run only while the loading screen is shown. A rebuild here may set
        // sceneReady, but this frame still records the loading screen.
        serveReloadSteps();
        recordLoadingScreen(frameControl.commandBuffers[slot], imageIndex);
    }

    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    // Without a swap chain there is no acquire or present to sync with, so both semaphore counts
    // are zero and the semaphore pointers are ignored.
    submit.waitSemaphoreCount = windowPresent.active ? 0 : 1;
    submit.pWaitSemaphores = &frameControl.imageAvailable[slot];
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frameControl.commandBuffers[slot];
    submit.signalSemaphoreCount = windowPresent.active ? 0 : 1;
    submit.pSignalSemaphores = &frameControl.renderFinished[slot];
    VkResult presented = VK_SUCCESS;
    {
        // Vulkan requires access to a queue to be externally synchronised. Submit and present are
        // therefore made under the same mutex that other users of the graphics queue take.
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheck(vkQueueSubmit(graphicsQueue, 1, &submit, frameControl.inFlight[slot]), "vkQueueSubmit",
                "failed to submit draw command buffer!");
        if (!windowPresent.active) {
            VkPresentInfoKHR present{};
            present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
            present.waitSemaphoreCount = 1;
            present.pWaitSemaphores = &frameControl.renderFinished[slot];
            present.swapchainCount = 1;
            present.pSwapchains = &swapChain;
            present.pImageIndices = &imageIndex;
            presented = vkQueuePresentKHR(presentQueue, &present);
        }
    }
    // In window-present mode, showing the frame happens after the submit and outside the queue
    // lock.
    if (windowPresent.active) showWaitingFrame(slot);

    // In window-present mode, presented stays VK_SUCCESS, so only the resize flag triggers a
    // rebuild.
    if (presented == VK_ERROR_OUT_OF_DATE_KHR || presented == VK_SUBOPTIMAL_KHR || frameControl.framebufferResized) {
        frameControl.framebufferResized = false;
        recreateSwapChain();
    } else {
        vkCheck(presented, "vkQueuePresentKHR", "failed to present swap chain image!");
    }
    // The slot advances only on the paths that reach here; for example, 2 wraps back to 0 with
    // three frames in flight.
    frameControl.slot = (frameControl.slot + 1) % MAX_FRAMES_IN_FLIGHT;
}

// The loading screen: the intro picture with the progress, drawn in the main pass, then the image
// moved to the present layout.
void HelloTriangleApplication::recordLoadingScreen(VkCommandBuffer cmd, uint32_t imageIndex) {
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    vkCheck(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "failed to begin recording UI command buffer!");

    VkClearValue clears[2]{};
    clears[0].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    clears[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = renderPass;
    // The loading screen draws through the same main render pass and framebuffer as the scene, at
    // the scene extent.
    pass.framebuffer = swapChainFramebuffers[imageIndex];
    pass.renderArea = {{0, 0}, mainTargets.sceneExtent};
    pass.clearValueCount = 2;
    pass.pClearValues = clears;
    vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
    setWholeViewport(cmd, mainTargets.sceneExtent);
    // The intro descriptor set is picked by frame slot, not by image index.
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, intro.pipelineLayout, 0, 1,
                            &intro.descriptorSets[frameControl.slot], 0, nullptr);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, intro.pipeline);
    // The window size, not the swap-chain extent: the picture fills the whole window.
    const int32_t push[7] = {int32_t(width), int32_t(height), 0, 0, int32_t(width), int32_t(height), loadProgress};
    vkCmdPushConstants(cmd, intro.pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof push, push);
    // Four vertices are drawn with no vertex buffer bound.
    vkCmdDraw(cmd, 4, 1, 0, 0);
    vkCmdEndRenderPass(cmd);
    // The stretch copies the scene image into the window image and leaves the window image in the
    // shader-read layout, which the barrier below starts from.
    recordSceneStretch(cmd, imageIndex);

    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.dstAccessMask = 0;
    barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = swapChainImages[imageIndex];
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // The window image must be in the present layout here, because recordImageCopy starts from
    // that layout.
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    ReadbackSlot& copy = readback.slots[frameControl.slot];
    // Loading-screen frames copy back only for window present. pending is not set, so
    // handOffReadback passes nothing on for these frames.
    copy.forWindow = windowPresent.active && ensureReadbackBuffers();
    if (copy.forWindow) recordImageCopy(cmd, imageIndex, copy);
    vkCheck(vkEndCommandBuffer(cmd), "vkEndCommandBuffer", "failed to record UI command buffer!");
}

void HelloTriangleApplication::recordCommandBuffer(VkCommandBuffer cmd, uint32_t imageIndex) {
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    vkCheck(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "failed to begin recording command buffer!");
    const uint32_t slot = frameControl.slot;
    // The ocean texture upload is recorded before any pass that samples it.
    if (terrainResourcesLive && oceanUploadPending(slot))
        uploadOceanTexture(cmd, slot, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    frameControl.imageIndex = imageIndex;
    const PassSwitches& skip = passSwitches();
    const HeliState& heli = *heliState;
    const bool wreck = heli.wreckActive;
    // A slot without its own texture set draws with a null set.
    const VkDescriptorSet textureSet =
        slot < modelTextures.ownSets.size() ? modelTextures.ownSets[slot] : VK_NULL_HANDLE;

    // Shadow throttle: after each reset the next three frames render the sun's shadow map.
    const uint32_t ticks = SDL_GetTicks();
    // The unsigned subtraction stays correct when the tick counter wraps.
    if (ticks - shadowMaps.lastUpdateTicks >= shadowIntervalMs(activeGraphics.slowShadows, heli.yawRateTarget)) {
        shadowMaps.passesSinceUpdate = 0;
        shadowMaps.lastUpdateTicks = ticks;
    }
    // The shadow maps are square, with shadowQuality texels on each side.
    const uint32_t side = activeGraphics.shadowQuality;
    VkClearValue depthClear{};
    depthClear.depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo shadowPass{};
    shadowPass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    shadowPass.renderPass = shadowMaps.renderPass;
    shadowPass.renderArea = {{0, 0}, {side, side}};
    shadowPass.clearValueCount = 1;
    shadowPass.pClearValues = &depthClear;
    // After a reset, passesSinceUpdate counts 0, 1 and 2, so exactly three frames render the sun
    // map. After that, the held map and caster area are reused until the next interval.
    if (shadowMaps.renderPass && shadowMaps.sunFramebuffer && shadowMaps.passesSinceUpdate <= 2 && !skip.shadow) {
        ++shadowMaps.passesSinceUpdate;
        shadowMaps.heldCasterArea = shadowMaps.frameCasterArea;
        shadowPass.framebuffer = shadowMaps.sunFramebuffer;
        vkCmdBeginRenderPass(cmd, &shadowPass, VK_SUBPASS_CONTENTS_INLINE);
        setWholeViewport(cmd, {side, side});
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.pipeline);
        // The own helicopter draws at object 0 of the dynamic uniform buffer; false selects the
        // shadow variant.
        if (!uniforms.ownHeliHidden)
            recordHeliDraw(cmd, 0, false, heli.crashed, heli.canopyLost || wreck, heli.gearLost || wreck, wreck,
                           heli.rotorLoad, modelParts, textureSet);
        recordRemoteHelis(cmd, false);
        vkCmdEndRenderPass(cmd);
    }

    // Rotor-disc shadow map, every frame.
    if (shadowMaps.discFramebuffer && !skip.disc) {
        shadowPass.framebuffer = shadowMaps.discFramebuffer;
        vkCmdBeginRenderPass(cmd, &shadowPass, VK_SUBPASS_CONTENTS_INLINE);
        setWholeViewport(cmd, {side, side});
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.discPipeline);
        if (!uniforms.ownHeliHidden) drawRotorDiscShadow(cmd, 0, heli.crashed, heli.rotorLoad);
        recordRemoteDiscShadows(cmd);
        vkCmdEndRenderPass(cmd);
    }

    // The water reflection is rendered before the main pass, which samples it when drawing water.
    if (terrainResourcesLive && terrainHasWater && !skip.skybox) recordWaterReflectionPass(cmd, slot, true);

    // Main pass.
    VkClearValue clears[2]{};
    // This dark blue clear shows wherever neither terrain nor sky covers the scene, for example
    // when the sky is skipped.
    clears[0].color = {{0.02f, 0.02f, 0.2f, 1.0f}};
    clears[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = renderPass;
    pass.framebuffer = swapChainFramebuffers[imageIndex];
    pass.renderArea = {{0, 0}, mainTargets.sceneExtent};
    pass.clearValueCount = 2;
    pass.pClearValues = clears;
    vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
    setWholeViewport(cmd, mainTargets.sceneExtent);
    const uint32_t noOffset = 0;
    // The scene set is bound with a dynamic offset of 0. It is bound again after the terrain and
    // water draws, which bind their own sets and leave set 0 unsuitable for the models.
    auto bindSceneSet = [&] {
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, modelPipelineLayout, 0, 1,
                                &frameControl.sceneSets[slot], 1, &noOffset);
    };
    bindSceneSet();
    if (!skip.skybox) {
        if (terrainResourcesLive) {
            recordTerrainDraw(cmd, slot);
            bindSceneSet();
        } else {
            vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, sky.pipeline);
            vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, sky.pipelineLayout, 1, 1, &sky.facesSet, 0,
                                    nullptr);
            SkyPushConstants push;
            // A generated sky holds linear radiance above 1; the sky box shaders tone map it.
            push.highRange = settings && settings->airfieldSettings.proceduralTerrain ? 1 : 0;
            const glm::vec3 towardSun = -uniforms.light.sunDirection;
            std::copy_n(&towardSun.x, 3, push.towardSun);
            vkCmdPushConstants(cmd, sky.pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof push, &push);
            const VkDeviceSize zero = 0;
            vkCmdBindVertexBuffers(cmd, 0, 1, &sky.vertexBuffer, &zero);
            // Thirty-six vertices are twelve triangles, the six faces of the sky cube.
            vkCmdDraw(cmd, 36, 1, 0, 0);
        }
    }
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, modelPipeline);
    if (!skip.heli && !uniforms.ownHeliHidden)
        recordHeliDraw(cmd, 0, true, heli.crashed, heli.canopyLost || wreck, heli.gearLost || wreck, wreck,
                       heli.rotorLoad, modelParts, textureSet, modelTextures.ownSlotSets);
    if (!skip.mp) recordRemoteHelis(cmd, true);
    if (terrainResourcesLive && terrainHasWater && !skip.skybox) {
        recordWaterDraw(cmd, slot);
        bindSceneSet();
    }
    // Particles need a positive vertex count and a vertex buffer for this slot. cameraState is
    // dereferenced here, so it must exist whenever particles are built.
    if (!skip.dust && particles.vertexCount > 0 && particles.vertexBuffers[slot]) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, particles.pipeline);
        const glm::mat4 viewProjection = cameraState->projection * cameraState->view;
        vkCmdPushConstants(cmd, particles.pipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof viewProjection,
                           &viewProjection);
        const VkDeviceSize zero = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &particles.vertexBuffers[slot], &zero);
        vkCmdDraw(cmd, particles.vertexCount, 1, 0, 0);
    }
    drawPlumeMask(cmd);
    if (!skip.gimbal) drawStickGimbals(cmd);
    vkCmdEndRenderPass(cmd);
    // The main pass renders at sceneExtent, and the stretch scales it to the window image.
    recordSceneStretch(cmd, imageIndex);

    if (!skip.blur) recordHeatShimmerPass(cmd, imageIndex);
    buildUiFrame(imageIndex);
    // The blurred frame only when this frame's UI paints it behind a window or card: a full-screen read
    // and a pass the device would otherwise run for nothing.
    const ImDrawData* uiDrawData = ImGui::GetCurrentContext() ? ImGui::GetDrawData() : nullptr;
    // The check reads the draw data of the UI built just above, so buildUiFrame has to run first.
    if (!skip.blur && drawDataCalls(uiDrawData, &HelloTriangleApplication::drawWindowBackdrop))
        recordBackdropBlurPass(cmd, imageIndex);
    VkRenderPassBeginInfo uiPass{};
    uiPass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    uiPass.renderPass = uiRenderPass;
    uiPass.framebuffer = uiFramebuffers[imageIndex];
    // The UI pass runs at the full swap-chain extent, not the scene extent, so the UI is drawn at
    // window resolution after the stretch.
    uiPass.renderArea = {{0, 0}, swapChainExtent};
    vkCmdBeginRenderPass(cmd, &uiPass, VK_SUBPASS_CONTENTS_INLINE);
    setWholeViewport(cmd, swapChainExtent);
    frameControl.recording = cmd;
    if (!skip.ui) renderUiDrawData(cmd);
    vkCmdEndRenderPass(cmd);

    // The readback comes last, so a screenshot, screen share or window copy includes the UI.
    recordReadback(cmd, imageIndex);
    vkCheck(vkEndCommandBuffer(cmd), "vkEndCommandBuffer", "failed to record Main command buffer!");
}

// The swap-chain image's transition waits at colour output, where the acquire semaphore is waited on,
// so it comes after the presentation engine let go of the image.
void HelloTriangleApplication::recordSceneStretch(VkCommandBuffer cmd, uint32_t imageIndex) {
    // With no separate scene image, there is nothing to stretch.
    if (!mainTargets.sceneImage) return;
    const VkImage window = swapChainImages[imageIndex];
    recordImageBarrier(cmd, mainTargets.sceneImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                       {VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
                       VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // Starting from the undefined layout discards the window image's old contents, which the blit
    // overwrites completely.
    recordImageBarrier(cmd, window, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                       {0, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT},
                       VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // The blit maps the whole scene extent onto the whole window extent with linear filtering; for
    // example, 960 x 540 becomes 1280 x 720, a scale of 4/3 on each axis.
    VkImageBlit region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffsets[1] = {int32_t(mainTargets.sceneExtent.width), int32_t(mainTargets.sceneExtent.height), 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstOffsets[1] = {int32_t(swapChainExtent.width), int32_t(swapChainExtent.height), 1};
    vkCmdBlitImage(cmd, mainTargets.sceneImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, window,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_LINEAR);
    // The window image is left readable by shaders and usable as a colour attachment for the heat
    // shimmer and UI passes that follow.
    recordImageBarrier(cmd, window, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                       {VK_ACCESS_TRANSFER_WRITE_BIT,
                        VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                            VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT,
                        VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT},
                       VK_IMAGE_ASPECT_COLOR_BIT, 1);
}

// Remote pilots near enough to cast shadows, not crashed and not drawn as a proxy box: their main
// disc (and tail disc) quads at the pilot's body slot, by the same thresholds as the own discs.
void HelloTriangleApplication::recordRemoteDiscShadows(VkCommandBuffer cmd) {
    const bool simple = activeGraphics.simpleLighting;
    // The loop stops at the shorter of the pilot list and the visibility list.
    for (size_t i = 0; i < uniforms.remotePilots.size() && i < uniforms.remoteShadowVisible.size(); ++i) {
        const RemotePilot& pilot = uniforms.remotePilots[i];
        const LoadedModel* model =
            i < modelLoader.remoteModels.size() ? modelLoader.remoteModels[i].get() : nullptr;
        if (!uniforms.remoteShadowVisible[i] || pilot.crashed || (model && model->proxy)) continue;
        const float f = pilot.spoolUp;
        // With simple lighting only the main disc draws, and only above 0.9. Otherwise the main
        // disc draws above 0.48487502 and the tail disc above 0.45.
        const bool mainDisc = simple ? f > 0.9f : f > 0.48487502f;
        const bool tailDisc = !simple && f > 0.45f;
        // Remote pilot i's body uniform sits at object index 10 + 10i. For example, pilot 2 is
        // object 30, at byte offset 30 x objectStride.
        const uint32_t offset = uint32_t(10 + 10 * i) * uniforms.objectStride;
        for (int disc = 0; disc < 2; ++disc) {
            if (!(disc == 0 ? mainDisc : tailDisc)) continue;
            vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.discPipeline);
            vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, shadowMaps.pipelineLayout, 0, 1,
                                    &frameControl.shadowSets[frameControl.slot], 1, &offset);
            const VkDeviceSize zero = 0;
            const VkBuffer* quad = disc == 0 ? &rotorDiscs.mainQuadBuffer : &rotorDiscs.tailQuadBuffer;
            vkCmdBindVertexBuffers(cmd, 0, 1, quad, &zero);
            vkCmdDraw(cmd, 6, 1, 0, 0);
        }
    }
}

void HelloTriangleApplication::serveReloadSteps() {
    if (heliState) {
        // Each reload takes two loading-screen frames. The first only advances the state, so a
        // loading screen is submitted before the second frame blocks in the rebuild. Both reloads
        // can complete in the same frame.
        if (heliState->modelReload == ReloadLoadingScreen) {
            heliState->modelReload = ReloadGraphicsRebuild;
        } else if (heliState->modelReload == ReloadGraphicsRebuild) {
            rebuildOwnModel();
            heliState->modelReload = ReloadIdle;
            frameControl.sceneReady = true;
        }
    }
    if (settings) {
        if (settings->airfieldReload == ReloadLoadingScreen) {
            settings->airfieldReload = ReloadGraphicsRebuild;
        } else if (settings->airfieldReload == ReloadGraphicsRebuild) {
            rebuildAirfield();
            settings->airfieldReload = ReloadIdle;
            frameControl.sceneReady = true;
        }
    }
}

// loadModel keeps the previous model (and says why) when the new one cannot be loaded, so the
// rebuild always ends with a model to draw.
void HelloTriangleApplication::rebuildOwnModel() {
    {
        // The old buffers and textures may still be used by frames in flight, so the graphics
        // queue is drained under its lock before they are destroyed.
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheck(vkQueueWaitIdle(graphicsQueue), "vkQueueWaitIdle", "failed to wait for the graphics queue!");
    }
    destroyTextureSet(modelTextures.own);
    destroyPartBuffers(modelParts);
    loadModel();
    uploadPartBuffers(modelParts, commandPool);
    refreshRotorDiscForModel();
    createRotorDiscQuads();
    createDescriptorSets();
    remakeModelTextureDescriptors();
}

// A sky that fails to load keeps the old cube (loadSkyboxCubemap replaces it only on success).
void HelloTriangleApplication::rebuildAirfield() {
    {
        // Terrain and sky resources may be used by any in-flight frame, so the whole device is
        // idled under the queue lock first.
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheck(vkDeviceWaitIdle(device), "vkDeviceWaitIdle", "failed to wait for the device!");
    }
    destroyTerrainResources();
    loadSkyboxCubemap();
    vkDestroyPipeline(device, take(sky.pipeline), nullptr);
    createSkyboxPipelines();
    // Terrain resources are recreated only for procedural terrain; otherwise the sky box path
    // draws instead.
    if (settings && settings->airfieldSettings.proceduralTerrain) createTerrainResources();
    // The descriptor sets are rebuilt last, once the new sky and terrain resources exist.
    createDescriptorSets();
}

void HelloTriangleApplication::handOffReadback(uint32_t slot) {
    ReadbackSlot& r = readback.slots[slot];
    // Only copies marked for screenshot or screen share are pending. Window-only copies are left
    // to showWaitingFrame.
    if (!r.pending) return;
    r.pending = false;
    makeReadbackVisible(r);
    const bool rgba = readbackIsRgba(swapChainImageFormat);
    const int w = int(readback.width);
    const int h = int(readback.height);
    // The row pitch is width x 4 because the copy is packed tightly at 4 bytes per pixel; for
    // example, a width of 1280 gives 5120 bytes per row.
    if (r.forScreenshot) captureScreenshot(w, h, r.mapped, w * 4, rgba);
    if (r.forScreenShare) submitScreenShareFrame(w, h, r.mapped, w * 4, rgba);
}

void HelloTriangleApplication::makeReadbackVisible(const ReadbackSlot& slot) {
    // Non-coherent host memory must be invalidated before the CPU reads what the GPU wrote;
    // coherent memory skips this.
    if (readback.hostCoherent) return;
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = slot.memory;
    range.offset = 0;
    range.size = VK_WHOLE_SIZE;
    vkCheckResult(vkInvalidateMappedMemoryRanges(device, 1, &range), "vkInvalidateMappedMemoryRanges");
}

void HelloTriangleApplication::recordReadback(VkCommandBuffer cmd, uint32_t imageIndex) {
    ReadbackSlot& slot = readback.slots[frameControl.slot];
    // Every flag is cleared first, so a frame that copies nothing leaves the slot with nothing
    // pending.
    slot.pending = false;
    slot.forScreenshot = false;
    slot.forScreenShare = false;
    slot.forWindow = false;
    bool wantShot = false;
    // A countdown of 3 takes the shot on the third call from now. The decrement happens only while
    // the countdown is positive, so 0 means no shot.
    if (readback.screenshotCountdown > 0) wantShot = --readback.screenshotCountdown == 0;
    const bool wantShare = isScreenShareActive() && screenShareFrameDue();
    const bool wantWindow = windowPresent.active;
    if (!wantShot && !wantShare && !wantWindow) return;
    const bool formatOk = readbackFormatSupported(swapChainImageFormat);
    const bool canCopy = readback.swapChainTransferSrc && ensureReadbackBuffers();
    // A requested screenshot that cannot be copied is reported and noted here, even if the frame
    // is still copied for window present or screen share.
    if (wantShot && !(canCopy && formatOk)) {
        std::fprintf(stderr, "Screenshot: this frame cannot be copied back\n");
        std::fflush(stderr);
        noteUnreadableScreenshot();
    }
    // A copy is recorded only when buffers exist and at least one usable reason remains. A
    // screenshot in an unreadable format does not count as a reason on its own.
    if (!canCopy || !(wantWindow || wantShare || (wantShot && formatOk))) return;
    slot.forScreenShare = wantShare;
    slot.forScreenshot = wantShot && formatOk;
    slot.forWindow = wantWindow;
    slot.pending = slot.forScreenshot || slot.forScreenShare;
    recordImageCopy(cmd, imageIndex, slot);
}

void HelloTriangleApplication::recordImageCopy(VkCommandBuffer cmd, uint32_t imageIndex, const ReadbackSlot& slot) {
    VkImageMemoryBarrier toCopy{};
    toCopy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    // The copy expects the image in the present layout, and the barrier after the copy returns it
    // there, so the layout matches what the frame's present or window display expects.
    toCopy.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    toCopy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toCopy.image = swapChainImages[imageIndex];
    toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    toCopy.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    toCopy.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &toCopy);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // The extent comes from the readback size, which ensureReadbackBuffers has matched to the
    // swap-chain extent.
    region.imageExtent = {readback.width, readback.height, 1};
    vkCmdCopyImageToBuffer(cmd, swapChainImages[imageIndex], VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, slot.buffer, 1,
                           &region);
    VkImageMemoryBarrier back = toCopy;
    back.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    back.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    back.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    back.dstAccessMask = 0;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &back);
    // This barrier makes the transfer writes available to host reads once the slot's fence
    // signals.
    VkBufferMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = slot.buffer;
    toHost.offset = 0;
    toHost.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1, &toHost, 0,
                         nullptr);
}

bool HelloTriangleApplication::ensureReadbackBuffers() {
    const bool exist = readback.slots[0].buffer != VK_NULL_HANDLE;
    // The existing buffers are kept only when their size still matches the swap-chain extent.
    if (exist && readback.width == swapChainExtent.width && readback.height == swapChainExtent.height) return true;
    // Any leftover buffer in the three slots triggers a full teardown, with a device wait, before
    // new buffers are made.
    if (exist || readback.slots[1].buffer || readback.slots[2].buffer) destroyReadbackBuffers(true);
    // The size is 4 bytes per pixel; for example, 1280 x 720 needs 3686400 bytes.
    const VkDeviceSize bytes = VkDeviceSize(swapChainExtent.width) * swapChainExtent.height * 4;
    // A zero-sized extent, such as a minimised window, makes no buffers and reports failure.
    if (bytes == 0) return false;
    // Cached memory reads back fastest; coherent memory needs no invalidation.
    for (ReadbackSlot& r : readback.slots) {
        VkMemoryPropertyFlags granted = 0;
        if (tryMakeBuffer(gpuDevice(), bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                          {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                           VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT},
                          r.buffer, r.memory, &granted))
            return false;
        // All slots share one coherence flag, taken from the last buffer made.
        readback.hostCoherent = (granted & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
        // Each buffer stays mapped for its whole life, and handOffReadback reads through this
        // pointer.
        if (!vkCheckResult(vkMapMemory(device, r.memory, 0, VK_WHOLE_SIZE, 0, &r.mapped), "vkMapMemory")) return false;
    }
    readback.width = swapChainExtent.width;
    readback.height = swapChainExtent.height;
    return true;
}

void HelloTriangleApplication::destroyReadbackBuffers(bool waitIdle) {
    // Without a device there is nothing to destroy.
    if (device == VK_NULL_HANDLE) return;
    // The device wait is optional so callers that already idled the device can skip it. Otherwise
    // the buffers may still be targets of in-flight copies.
    if (waitIdle) {
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheckResult(vkDeviceWaitIdle(device), "vkDeviceWaitIdle");
    }
    for (ReadbackSlot& r : readback.slots) {
        destroyBuffer(r.buffer, r.memory);
        // Resetting each slot clears the handles, the mapped pointer and the flags together.
        r = ReadbackSlot{};
    }
    // A zero size makes the next ensureReadbackBuffers call rebuild the buffers.
    readback.width = 0;
    readback.height = 0;
}
