// Members of the application class (HelloTriangleApplication.h): the generated airfield's per-frame
// uniforms, its one-off tree shadow map and its drawing inside the main pass.
#include "render/HelloTriangleApplication.h"

#include "render/camera_math.h"
#include "scene/ground_draws.h"
#include "scene/reflection_cadence.h"
#include "scene/terrain_uniforms.h"
#include "world/instance_sectors.h"

namespace {

// Per tree batch: the instances of the sectors in the wedge whose blocks the view projection may see.
std::vector<std::vector<InstanceRange>> seenTrees(const TerrainResources& t, const WaterWedge& wedge,
                                                  const glm::mat4& viewProjection) {
    std::vector<std::vector<InstanceRange>> runs(t.treeSectors.size());
    for (size_t i = 0; i < t.treeSectors.size(); ++i) {
        const std::vector<InstanceRange> inWedge =
            visibleInstanceRanges(t.treeSectors[i], wedge.firstSegment, wedge.segmentCount);
        runs[i] = i < t.treeBlocks.size() ? seenInstanceRuns(t.treeBlocks[i], inWedge, viewProjection) : inWedge;
    }
    return runs;
}

}  // namespace

void HelloTriangleApplication::updateTerrainUniforms(uint32_t slot, const glm::mat4& view, const glm::mat4& projection,
                                                     const CameraState& camera, float w, float h, TerrainViewKind kind) {
    TerrainResources& t = terrain;
    if (!t.ready || slot >= kTerrainSlots || t.mainUniforms.mapped.size() <= slot || !settings) return;
    const bool live = kind == TerrainViewKind::Live;
    const TerrainParams& params = settings->airfieldSettings.terrainParams;
    TerrainViewInputs in;
    in.view = view;
    in.projection = projection;
    in.eye = camera.eye;
    in.width = w;
    in.height = h;
    in.live = live;
    in.timeSeconds = float(SDL_GetTicks() % 3600000u) * 0.001f;
    in.lightViewProjection = uniforms.light.lightViewProjection;
    in.terrainShadowMatrix = t.shadowMatrix;
    in.sunDir = settings->airfieldSettings.sunDir;
    in.exposure = params.exposure;
    in.fog = params.fog;
    in.clouds = params.clouds;
    in.terrainWind = params.wind;
    in.coast = params.beach;
    in.sunColour = t.sunColour;
    in.skyColour = t.skyColour;
    in.groundBounceColour = t.groundBounceColour;
    in.grassRadius = t.grassRadius;
    in.modelScale = settings->modelScale;
    if (heliState) {
        takeHeliInputs(in, *heliState, settings->mainPos);
    }
    if (flightParams) in.massTimesGravity = flightParams->mass * flightParams->gravity;
    in.waterPresent = t.waterPresent;
    in.waterLevel = t.waterLevel;
    in.waterMapCentre = t.waterMapCentre;
    in.waterHalfExtent = t.waterHalfExtent;
    in.oceanEnabled = t.oceanEnabled;

    TerrainUniforms block = terrainUniformBlock(in, t.windDrift, double(SDL_GetTicks64()) * 0.001);
    block.reflectionLookup = planReflection(t.reflectionCadence, slot, live, block.viewProj);
    std::memcpy(t.mainUniforms.mapped[slot], &block, sizeof block);
    t.waterWedges[slot] = visibleWaterWedge(projection * view, t.waterSegments, kWaterWedgeMargin);
    const float eyeOffset = glm::length(glm::vec2(camera.eye.x, camera.eye.z) - t.instanceCentre);
    // Water nearer than the wet ground is under dry land. The margin covers the mesh's vertex spacing
    // (under 7 % of the distance) and the waves' sideways reach.
    const float waterOuter = std::max(std::max(t.waterHalfExtent.x, t.waterHalfExtent.y) +
                                          glm::length(glm::vec2(camera.eye.x, camera.eye.z) - t.waterMapCentre) + 10.0f,
                                      50.0f);
    // Water out of view needs neither its reflection nor its water drawn (waves stay within 5 m).
    const std::optional<glm::vec4> waterArea =
        live ? boxesScreenArea(projection * view, t.waterBoxes, t.waterLevel - 5.0f, t.waterLevel + 5.0f)
             : glm::vec4(-1.0f, -1.0f, 1.0f, 1.0f);
    t.waterInView[slot] = waterArea.has_value();
    t.waterFirstRings[slot] =
        live ? firstWaterRing(waterOuter, t.nearestWater * 0.93f - 30.0f - eyeOffset, t.waterRings) : 0;
    t.instanceWedges[slot] = visibleInstanceWedge(projection * view, eyeOffset);
    t.treeRuns[slot] = seenTrees(t, t.instanceWedges[slot], projection * view);
    const glm::vec2 eyeAcross(camera.eye.x, camera.eye.z);
    const std::vector<InstanceRange> seenGround = visibleGroundDraws(t.ground.plan, projection * view, eyeOffset);
    // The sun's map holds this frame's helicopters if it is drawn this frame, else those of its last pass.
    const glm::vec4 casterArea =
        live ? uniteAreas(shadowMaps.frameCasterArea, shadowMaps.heldCasterArea) : kWholeShadowMap;
    t.groundRanges[slot] = splitByHeliShadow(t.ground.plan, seenGround, block.shadowMatrix, casterArea, eyeAcross);
    if (t.waterPresent && t.reflectionUniforms.mapped.size() > slot && !reusesReflection(t.reflectionCadence, slot)) {
        const TerrainUniforms mirrored = reflectionUniformBlock(block, in, float(t.reflectionExtent.width),
                                                                float(t.reflectionExtent.height));
        std::memcpy(t.reflectionUniforms.mapped[slot], &mirrored, sizeof mirrored);
        // The water samples its reflection only where it shows, shifted by the waves' slope (at most
        // kReflectionSampleShift of the screen): the mirrored scene is drawn, and culled, for that part alone.
        const glm::vec4 area = waterArea.value_or(glm::vec4(-1.0f, -1.0f, 1.0f, 1.0f));
        const glm::uvec4 pixels =
            areaPixels(area, 2.0f * kReflectionSampleShift, t.reflectionExtent.width, t.reflectionExtent.height);
        t.reflectionAreas[slot] = VkRect2D{{int32_t(pixels.x), int32_t(pixels.y)}, {pixels.z, pixels.w}};
        const glm::mat4 seenMirror =
            cropToArea(pixelsArea(pixels, t.reflectionExtent.width, t.reflectionExtent.height)) * mirrored.viewProj;
        t.mirroredTreeRuns[slot] = seenTrees(t, visibleInstanceWedge(seenMirror, eyeOffset), seenMirror);
        const GroundDrawPlan& mirroredPlan = mirroredGround(t).plan;
        const std::vector<InstanceRange> seenMirrored =
            visibleGroundDraws(mirroredPlan, seenMirror, eyeOffset, t.waterLevel);
        // The helicopter, or its wreck, lies within the sun shadow map's half width of its position.
        t.mirroredHeliSeen[slot] = true;
        if (heliState) {
            const float reach = sunShadowHalfWidth(false, heliState->wreckActive, heliState->crashed);
            t.mirroredHeliSeen[slot] =
                boxMayBeSeen(seenMirror, heliState->position - reach, heliState->position + reach);
        }
        t.mirroredGroundRanges[slot] = splitByHeliShadow(mirroredPlan, seenMirrored, mirrored.shadowMatrix, casterArea,
                                                       eyeAcross);
    }
}

void HelloTriangleApplication::initTerrainShadowAndOcean() {
    TerrainResources& t = terrain;
    t.shadowMatrix = terrainShadowMatrix(settings->airfieldSettings.sunDir, t.shadowExtent);
    // The ground no tree's shadow reaches skips the map's lookup; that needs the blocks of every batch
    // drawn into the map.
    bool boxed = t.treeBlocks.size() == t.treeDrawBatches.size();
    for (size_t i = 0; boxed && i < t.treeBlocks.size(); ++i)
        boxed = !t.treeBlocks[i].empty() || t.treeDrawBatches[i].instanceCount == 0;
    for (GroundMesh* mesh : {&t.ground, &t.coarseGround})
        mesh->plan.drawTreeShadow = boxed ? treeShadowedDraws(mesh->plan, t.treeBlocks, t.shadowMatrix, t.shadowSize)
                                          : std::vector<uint8_t>{};
    if (t.oceanEnabled) updateOcean(0, float(SDL_GetTicks() % 3600000u) * 0.001f);
    if (cameraState)
        updateTerrainUniforms(0, cameraState->view, cameraState->projection, *cameraState,
                              float(mainTargets.sceneExtent.width), float(mainTargets.sceneExtent.height),
                              TerrainViewKind::Live);

    VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
    VkClearValue clear{};
    clear.depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = shadowMaps.renderPass;
    pass.framebuffer = t.shadowFramebuffer;
    pass.renderArea = {{0, 0}, {t.shadowSize, t.shadowSize}};
    pass.clearValueCount = 1;
    pass.pClearValues = &clear;
    vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
    setWholeViewport(cmd, {t.shadowSize, t.shadowSize});
    if (!t.treeDrawBatches.empty()) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.treeShadowPipeline);
        vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.pipelineLayout, 0, 1, &t.mainUniforms.sets[0], 0,
                                nullptr);
        const VkBuffer buffers[2] = {t.treeVertices.buffer, t.treeInstances.buffer};
        const VkDeviceSize offsets[2] = {0, 0};
        vkCmdBindVertexBuffers(cmd, 0, 2, buffers, offsets);
        vkCmdBindIndexBuffer(cmd, t.treeIndices.buffer, 0, VK_INDEX_TYPE_UINT32);
        for (const TreeDrawBatch& b : t.treeDrawBatches)
            vkCmdDrawIndexed(cmd, b.indexCount, b.instanceCount, b.firstIndex, b.vertexOffset, b.firstInstance);
    }
    vkCmdEndRenderPass(cmd);
    endSingleTimeCommands(cmd, commandPool);
}

// Trees outside treeRuns (per batch) and ground outside groundRanges are not drawn: the CPU device
// shades, clips and bins every vertex of a draw on one thread.
void HelloTriangleApplication::recordTerrainTreesAndGround(VkCommandBuffer cmd, VkPipeline treePipeline,
                                                           VkPipeline groundPipeline, VkPipeline groundPlainPipeline,
                                                           VkPipeline groundHeliPipeline, VkPipeline groundBarePipeline,
                                                           const std::vector<TreeDrawBatch>& treeBatches,
                                                           const std::vector<std::vector<InstanceRange>>& treeRuns,
                                                           const GroundMesh& mesh, const GroundRanges& ground) {
    TerrainResources& t = terrain;
    if (!treeBatches.empty()) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, treePipeline);
        const VkBuffer buffers[2] = {t.treeVertices.buffer, t.treeInstances.buffer};
        const VkDeviceSize offsets[2] = {0, 0};
        vkCmdBindVertexBuffers(cmd, 0, 2, buffers, offsets);
        vkCmdBindIndexBuffer(cmd, t.treeIndices.buffer, 0, VK_INDEX_TYPE_UINT32);
        for (size_t i = 0; i < treeBatches.size() && i < treeRuns.size(); ++i) {
            const TreeDrawBatch& b = treeBatches[i];
            for (const InstanceRange& r : treeRuns[i])
                vkCmdDrawIndexed(cmd, b.indexCount, r.count, b.firstIndex, b.vertexOffset, b.firstInstance + r.offset);
        }
    }
    if (mesh.indexCount > 0 && mesh.vertices.buffer) {
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &mesh.vertices.buffer, &offset);
        vkCmdBindIndexBuffer(cmd, mesh.indices.buffer, 0, VK_INDEX_TYPE_UINT32);
        const std::vector<TreeDrawBatch>& draws = mesh.plan.draws;
        const auto drawRuns = [&](VkPipeline pipeline, const std::vector<InstanceRange>& runs) {
            if (runs.empty() || !pipeline) return;
            vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            for (const InstanceRange& r : runs)
                for (size_t i = r.offset; i < size_t(r.offset) + r.count && i < draws.size(); ++i)
                    vkCmdDrawIndexed(cmd, draws[i].indexCount, 1, draws[i].firstIndex, draws[i].vertexOffset, 0);
        };
        // Before the view's draws were split: all of them, with both shadows. A split view that sees no
        // ground draws none.
        if (!ground.split) drawRuns(groundPipeline, {{0, uint32_t(draws.size())}});
        drawRuns(groundBarePipeline, ground.bare);
        drawRuns(groundPlainPipeline, ground.plain);
        drawRuns(groundHeliPipeline, ground.heliOnly);
        drawRuns(groundPipeline, ground.shadowed);
    }
}

// Grass, trees, ground, then the sky at the far plane: what is in front hides what is behind early, so
// hidden pixels are not shaded.
void HelloTriangleApplication::recordTerrainDraw(VkCommandBuffer cmd, uint32_t slot) {
    TerrainResources& t = terrain;
    if (!t.ready || t.mainUniforms.sets.size() <= slot) return;
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.pipelineLayout, 0, 1, &t.mainUniforms.sets[slot], 0,
                            nullptr);
    if (t.grassInstanceCount > 0 && t.grassInstances.buffer) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.grassPipeline);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &t.grassInstances.buffer, &offset);
        const WaterWedge& w = t.instanceWedges[slot];
        for (const InstanceRange& r : visibleInstanceRanges(t.grassSectors, w.firstSegment, w.segmentCount))
            vkCmdDraw(cmd, 7, r.count, 0, r.offset);
    }
    recordTerrainTreesAndGround(cmd, t.treePipeline, t.groundPipeline, t.groundPlainPipeline, t.groundHeliPipeline,
                                t.groundBarePipeline, t.treeDrawBatches, t.treeRuns[slot], t.ground,
                                t.groundRanges[slot]);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, t.skyPipeline);
    vkCmdDraw(cmd, 3, 1, 0, 0);
}
