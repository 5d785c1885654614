// Section of HelloTriangleApplication (included inside the class): the frame. Three frames are in
// flight; a slot's command buffer, semaphores, fence and uniform buffers are touched only after its
// fence has signalled.

    // Renders and presents one frame; until the scene is ready every frame is the loading screen.
    void drawFrame() {
        if (swapChain == VK_NULL_HANDLE) return;  // a failed rebuild left nothing to draw into
        const uint32_t slot = currentFrame;
        vkCheck(vkWaitForFences(device, 1, &inFlightFences[slot], VK_TRUE, UINT64_MAX), "vkWaitForFences",
                "failed to wait for a frame!");

        uint32_t imageIndex = 0;
        const VkResult acquired =
            vkAcquireNextImageKHR(device, swapChain, UINT64_MAX, imageAvailableSemaphores[slot], VK_NULL_HANDLE, &imageIndex);
        if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
            recreateSwapChain();
            return;
        }
        if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) {
            std::fprintf(stderr, "vkAcquireNextImageKHR: %d - stopping the render loop\n", static_cast<int>(acquired));
            std::fflush(stderr);
            renderLoopStopped = true;
            return;
        }

        vkCheck(vkResetFences(device, 1, &inFlightFences[slot]), "vkResetFences", "failed to reset a frame fence!");
        vkCheck(vkResetCommandBuffer(commandBuffers[slot], 0), "vkResetCommandBuffer",
                "failed to begin recording UI command buffer!");
        recordLoadingScreen(commandBuffers[slot], imageIndex);

        const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &imageAvailableSemaphores[slot];
        submit.pWaitDstStageMask = &waitStage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commandBuffers[slot];
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &renderFinishedSemaphores[slot];
        VkPresentInfoKHR present{};
        present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &renderFinishedSemaphores[slot];
        present.swapchainCount = 1;
        present.pSwapchains = &swapChain;
        present.pImageIndices = &imageIndex;
        VkResult presented = VK_SUCCESS;
        {
            std::lock_guard<std::mutex> lock(graphicsQueueMutex);
            vkCheck(vkQueueSubmit(graphicsQueue, 1, &submit, inFlightFences[slot]), "vkQueueSubmit",
                    "failed to submit draw command buffer!");
            presented = vkQueuePresentKHR(presentQueue, &present);
        }

        if (presented == VK_ERROR_OUT_OF_DATE_KHR || presented == VK_SUBOPTIMAL_KHR || framebufferResized) {
            framebufferResized = false;
            recreateSwapChain();
        } else {
            vkCheck(presented, "vkQueuePresentKHR", "failed to present swap chain image!");
        }
        currentFrame = (currentFrame + 1) % MAX_FRAMES_IN_FLIGHT;
    }

    // The loading screen: the intro picture with the progress, drawn in the main pass, then the image
    // moved to the present layout.
    void recordLoadingScreen(VkCommandBuffer cmd, uint32_t imageIndex) {
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        vkCheck(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "failed to begin recording UI command buffer!");

        VkClearValue clears[2]{};
        clears[0].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
        clears[1].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo pass{};
        pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        pass.renderPass = renderPass;
        pass.framebuffer = swapChainFramebuffers[imageIndex];
        pass.renderArea = {{0, 0}, swapChainExtent};
        pass.clearValueCount = 2;
        pass.pClearValues = clears;
        vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
        const VkViewport viewport{0.0f, 0.0f, float(swapChainExtent.width), float(swapChainExtent.height), 0.0f, 1.0f};
        const VkRect2D scissor{{0, 0}, swapChainExtent};
        vkCmdSetViewport(cmd, 0, 1, &viewport);
        vkCmdSetScissor(cmd, 0, 1, &scissor);
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, introPipelineLayout, 0, 1,
                                &introDescriptorSets[currentFrame], 0, nullptr);
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, introPipeline);
        // The window size, not the swap-chain extent: the picture fills the whole window.
        const int32_t push[7] = {int32_t(width), int32_t(height), 0, 0, int32_t(width), int32_t(height), loadProgress};
        vkCmdPushConstants(cmd, introPipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof push, push);
        vkCmdDraw(cmd, 4, 1, 0, 0);
        vkCmdEndRenderPass(cmd);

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
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &barrier);
        vkCheck(vkEndCommandBuffer(cmd), "vkEndCommandBuffer", "failed to record UI command buffer!");
    }
