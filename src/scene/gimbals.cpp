// The stick-gimbal display: the mesh upload and the row of gimbals drawn last in the main pass.
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "render/HelloTriangleApplication.h"
#include "scene/gimbal_geometry.h"

namespace {

// What every part of one gimbal row is drawn with.
struct GimbalPass {
    VkCommandBuffer cmd;
    VkPipelineLayout layout;
    glm::mat4 viewProjection;
};

// One part turned by R about the model's pivot; nothing for an empty part.
void drawGimbalPart(const GimbalPass& pass, const GimbalModel& model, const glm::vec3& position, const glm::mat3& R,
                    VkBuffer buffer, uint32_t count) {
    // Skipping an empty mesh or a missing buffer before the push keeps one absent part from
    // stopping the other parts of the gimbal from drawing.
    if (count == 0 || buffer == VK_NULL_HANDLE) return;
    const GimbalPush push = gimbalPartPush(model, position, R, pass.viewProjection);
    // Both stages read the same 96-byte block from offset 0, so these stage flags have to match
    // the push range of gimbals.pipelineLayout.
    vkCmdPushConstants(pass.cmd, pass.layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof push, &push);
    // Each part has its own buffer, and its vertices start at offset 0 in it.
    const VkDeviceSize zero = 0;
    vkCmdBindVertexBuffers(pass.cmd, 0, 1, &buffer, &zero);
    vkCmdDraw(pass.cmd, count, 1, 0, 0);
}

// One gimbal: the base fixed, the cradle tilted by the vertical axis, the stick by both.
void drawGimbal(const GimbalPass& pass, const GimbalModel& model, const glm::vec3& position, float horizontal,
                float vertical, const std::array<VkBuffer, 3>& buffers, const std::array<uint32_t, 3>& counts) {
    // R[0] turns only the cradle and R[1] turns the stick. At full throw each turn is 30 degrees.
    const std::array<glm::mat3, 2> R = gimbalRotations(horizontal, vertical);
    // The base is drawn with the identity turn, so it only moves with the gimbal's position.
    drawGimbalPart(pass, model, position, glm::mat3(1.0f), buffers[0], counts[0]);
    drawGimbalPart(pass, model, position, R[0], buffers[1], counts[1]);
    drawGimbalPart(pass, model, position, R[1], buffers[2], counts[2]);
}

}  // namespace

// Only the centre, pivot and scale of the model are kept on the CPU. drawStickGimbals rebuilds a
// GimbalModel from them each frame, and the vertices stay in the three uploaded buffers.
void HelloTriangleApplication::createGimbalMeshBuffers() {
    GimbalModel model;
    if (!loadGimbalObjModel(model)) {
        std::fprintf(stderr, "createGimbalMeshBuffers: misc/gimbal.obj failed to load - stick gimbal HUD will be blank.\n");
        return;
    }
    gimbals.scale = model.scale;
    for (int i = 0; i < 3; ++i) {
        gimbals.centre[i] = model.centre[i];
        gimbals.pivot[i] = model.pivot[i];
    }
    // Buffers 0, 1, 2: base, cradle, stick.
    createVertexBuffer(model.base, gimbals.meshBuffers[0], gimbals.meshMemories[0], gimbals.vertexCounts[0]);
    createVertexBuffer(model.cradle, gimbals.meshBuffers[1], gimbals.meshMemories[1], gimbals.vertexCounts[1]);
    createVertexBuffer(model.stick, gimbals.meshBuffers[2], gimbals.meshMemories[2], gimbals.vertexCounts[2]);
}

GimbalScreen HelloTriangleApplication::gimbalScreen() const {
    GimbalScreen screen;
    screen.width = float(swapChainExtent.width);
    screen.height = float(swapChainExtent.height);
    screen.replayBarHeight = uiHandOver.replayBarHeight;
    screen.headspeedPanelRight = uiHandOver.headspeedPanelRight;
    screen.windPanelLeft = uiHandOver.windPanelLeft;
    // GetIO needs a current ImGui context. Without one, framebufferScale keeps the default that
    // GimbalScreen gives it.
    if (ImGui::GetCurrentContext()) screen.framebufferScale = ImGui::GetIO().DisplayFramebufferScale.x;
    return screen;
}

// Records the gimbal row into the main pass. It maps the layout to the scene target, clears depth
// in that rectangle, draws two gimbals per slot and then restores the full viewport.
void HelloTriangleApplication::drawStickGimbals(VkCommandBuffer cmd) {
    if (!settings || !inputState || !gimbals.pipeline) return;
    const std::vector<int32_t> modes =
        gimbalSlotModes(inputState->stickMode, settings->show_stick_gimbals, settings->gimbal_other_modes);
    // When no slot is shown, nothing is recorded and the viewport is left untouched.
    if (modes.empty()) return;

    const GimbalScreen screen = gimbalScreen();
    const GimbalLayout layout = gimbalLayout(modes, screen);

    // The layout is in window pixels; the main pass may render fewer, stretched to the window after it.
    const VkExtent2D target = mainTargets.sceneExtent;
    // For example, with a 1920x1080 window and a 960x540 scene target, both factors are 0.5, so a
    // layout x of 100 becomes a left edge of 50.
    const float toTargetX = float(target.width) / screen.width;
    const float toTargetY = float(target.height) / screen.height;
    const float left = layout.x * toTargetX;
    const float top = layout.y * toTargetY;
    // Keep the rectangle inside the framebuffer: viewports and scissors may not leave it.
    const float right = std::min((layout.x + layout.width) * toTargetX, float(target.width));
    const float bottom = std::min((layout.y + layout.height) * toTargetY, float(target.height));
    // The test is negated so that a NaN, such as one from a zero window size, also returns early.
    if (!(right - left >= 1.0f) || !(bottom - top >= 1.0f)) return;
    // The viewport keeps the unclipped size so that the scene is not squashed at the edge. Only
    // the scissor clips.
    const VkViewport viewport{left, top, layout.width * toTargetX, layout.height * toTargetY, 0.0f, 1.0f};
    // Truncation to whole pixels: a left edge of 50.7 starts the scissor at 50.
    const VkRect2D scissor{{int32_t(left), int32_t(top)},
                           {uint32_t(right) - uint32_t(left), uint32_t(bottom) - uint32_t(top)}};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);

    VkClearAttachment clear{};
    clear.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
    clear.clearValue.depthStencil = {1.0f, 0};
    VkClearRect rect{};
    rect.rect = scissor;
    rect.baseArrayLayer = 0;
    rect.layerCount = 1;
    // Depth is cleared only inside the scissor. The gimbals then test depth against each other but
    // not against the scene already drawn there.
    vkCmdClearAttachments(cmd, 1, &clear, 1, &rect);

    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, gimbals.pipeline);
    GimbalModel model;  // the placement values only; the vertices live in the buffers
    model.centre = glm::vec3(gimbals.centre[0], gimbals.centre[1], gimbals.centre[2]);
    model.pivot = glm::vec3(gimbals.pivot[0], gimbals.pivot[1], gimbals.pivot[2]);
    model.scale = gimbals.scale;
    const int n = int(modes.size());
    // One view-projection covers the whole row of n slots.
    const GimbalPass pass{cmd, gimbals.pipelineLayout, gimbalViewProjection(n, layout.sceneWidth)};
    for (int i = 0; i < n; ++i) {
        // Each slot's centre is spread evenly around 0. With n = 3 the centres are -sceneWidth, 0
        // and sceneWidth; with n = 2 they are -sceneWidth/2 and sceneWidth/2.
        const float c = (float(i) - float(n - 1) / 2.0f) * layout.sceneWidth;
        const std::array<glm::vec2, 2> sticks = gimbalDeflections(modes[size_t(i)], *inputState);
        // In each slot the left gimbal sits halfSpacing left of the centre and shows sticks[0];
        // the right one shows sticks[1].
        drawGimbal(pass, model, glm::vec3(c - layout.halfSpacing, 0.0f, 0.0f), sticks[0].x, sticks[0].y,
                   gimbals.meshBuffers, gimbals.vertexCounts);
        drawGimbal(pass, model, glm::vec3(c + layout.halfSpacing, 0.0f, 0.0f), sticks[1].x, sticks[1].y,
                   gimbals.meshBuffers, gimbals.vertexCounts);
    }

    // Restores the whole-target viewport and scissor for whatever the main pass draws after the
    // gimbals.
    setWholeViewport(cmd, target);
}
