// The particle quads of a frame slot and the exhaust plume's mask.
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/particles.h"
#include "render/HelloTriangleApplication.h"
#include "scene/exhaust_plume.h"
#include "scene/particle_quads.h"

namespace {

// The one vertex list reused every frame, so building allocates only while the lists grow.
struct ParticleDrawState {
    std::vector<ParticleVertex> vertices;
};
ParticleDrawState particleDraw;

}  // namespace

void HelloTriangleApplication::buildParticleQuads(uint32_t slot) {
    particles.vertexCount = 0;
    if (!heliState || !cameraState || slot >= particles.vertexMapped.size() || !particles.vertexMapped[slot]) return;
    ParticleView camera;
    camera.view = cameraState->view;
    camera.eye = cameraState->eye;
    camera.fovRadians = cameraState->fieldOfView * cameraState->fovScale * 3.14159265f / 180.0f;
    camera.heightPixels = float(swapChainExtent.height);
    // The buffer holds kParticleBufferVertices; whatever the lists hold, never write past it.
    static_assert(kParticleBufferVertices * sizeof(ParticleVertex) == 806400, "the slot buffers hold 806,400 bytes");
    const size_t count = buildParticleVertices(*heliState, camera, particleDraw.vertices, kParticleBufferVertices);
    particles.vertexCount = static_cast<uint32_t>(count);
    if (count > 0) std::memcpy(particles.vertexMapped[slot], particleDraw.vertices.data(), count * sizeof(ParticleVertex));
}

void HelloTriangleApplication::drawPlumeMask(VkCommandBuffer cmd) {
    if (!post.plumeMaskPipeline || !heliState || !settings || !cameraState) return;
    PlumeSegment plume;
    const float worldScale = flightParams ? flightParams->worldScale : 4.0f;
    if (!exhaustPlumeSegment(*heliState, *settings, activeGraphics, worldScale, plume)) return;
    std::array<glm::vec4, 4> corners;
    if (!plumeMaskCorners(plume, cameraState->eye, cameraState->projection * cameraState->view, corners)) return;
    setWholeViewport(cmd, mainTargets.sceneExtent);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, post.plumeMaskPipeline);
    vkCmdPushConstants(cmd, post.plumeMaskPipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof corners, corners.data());
    vkCmdDraw(cmd, 4, 1, 0, 0);
}
