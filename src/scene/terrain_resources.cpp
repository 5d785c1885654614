// Members of the application class (HelloTriangleApplication.h): the generated airfield's GPU
// resources, made from the ProceduralWorld once per airfield load and freed on the next change.
#include "render/HelloTriangleApplication.h"

#include "render/pipeline_builder.h"
#include "scene/ground_draws.h"
#include "scene/reflection_cadence.h"
#include "scene/terrain_uniforms.h"

namespace {

// Shader stages every terrain binding is visible to.
constexpr VkShaderStageFlags kTerrainStages = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
// Binding 0 is the uniform buffer and bindings 1 to 14 are combined image samplers; the set
// layout, the descriptor writes and the pool sizes all follow this count.
constexpr uint32_t kTerrainBindings = 15;
// Indices per ground draw at most: a compact run of vertices for the CPU device to shade.
constexpr uint32_t kGroundDrawIndices = 3 * 1024;

// The four vertex layouts of the terrain pipelines.
const std::vector<VkVertexInputBindingDescription> kGroundBindings = {{0, 24, VK_VERTEX_INPUT_RATE_VERTEX}};
// Ground vertices are 24 bytes: two three-float attributes at offsets 0 and 12, one binding
// advanced per vertex.
const std::vector<VkVertexInputAttributeDescription> kGroundAttributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                                          {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12}};
// Grass has only a per-instance binding of two vec4s (32 bytes). The draw loop issues 7 vertices
// per instance as a triangle strip, so the blade's shape comes from the vertex index in the
// shader.
const std::vector<VkVertexInputBindingDescription> kGrassBindings = {{0, 32, VK_VERTEX_INPUT_RATE_INSTANCE}};
const std::vector<VkVertexInputAttributeDescription> kGrassAttributes = {{0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0},
                                                                         {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 16}};
// Tree vertices are 48 bytes (12 + 12 + 8 + 16) on binding 0, and per-instance data is 32 bytes on
// binding 1. The tree, tree shadow, mirrored tree and tree card pipelines all share this layout.
const std::vector<VkVertexInputBindingDescription> kTreeBindings = {{0, 48, VK_VERTEX_INPUT_RATE_VERTEX},
                                                                    {1, 32, VK_VERTEX_INPUT_RATE_INSTANCE}};
// Locations 0 to 3 read the vertex binding and locations 4 and 5 read the instance binding.
const std::vector<VkVertexInputAttributeDescription> kTreeAttributes = {
    {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},     {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
    {2, 0, VK_FORMAT_R32G32_SFLOAT, 24},       {3, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 32},
    {4, 1, VK_FORMAT_R32G32B32A32_SFLOAT, 0},  {5, 1, VK_FORMAT_R32G32B32A32_SFLOAT, 16}};

}  // namespace

void HelloTriangleApplication::createTerrainBuffer(const void* data, VkDeviceSize size, VkBufferUsageFlags usage,
                                                   GpuBuffer& out) {
    // Fills the GpuBuffer's handles in place; the caller later frees them through destroyBuffer.
    createDeviceLocalBuffer(data, size, usage, out.buffer, out.memory);
}

// Each mip level must hold exactly its own width times height times four bytes (RGBA8), with each
// level's size halved from the base and floored at 1. For a 256 by 64 texture, level 7 is 256>>7 =
// 2 by max(1, 64>>7) = 1, so 8 bytes. Any mismatch, or a texture with no levels, throws before any
// Vulkan object is made.
void HelloTriangleApplication::createTerrainTexture(const MipTexture& source, GpuTexture& out, bool clampToEdge) {
    const uint32_t levels = uint32_t(source.levels.size());
    // Negative or zero sizes are clamped to 1, so the shifts below never start from a bad base
    // size.
    const uint32_t w = uint32_t(std::max(1, source.width));
    const uint32_t h = uint32_t(std::max(1, source.height));
    if (levels == 0) throw std::runtime_error("failed to create terrain texture!");
    std::vector<ImageLevel> uploads;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t lw = std::max(1u, w >> level);
        const uint32_t lh = std::max(1u, h >> level);
        if (source.levels[level].size() != size_t(lw) * lh * 4) throw std::runtime_error("failed to create terrain texture!");
        uploads.push_back({source.levels[level].data(), source.levels[level].size(), lw, lh});
    }
    // The source's srgb flag alone picks between the sRGB and linear format of the same RGBA8
    // layout.
    const VkFormat format = source.srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
    makeImage(gpuDevice(),
              {.width = w, .height = h, .levels = levels, .format = format,
               .usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
               .failure = "failed to create terrain texture!"},
              out.image, out.memory);
    // The staging buffer is freed whatever fails (the helper owns it).
    uploadImageLevels(gpuDevice(), oneShotQueue(commandPool), out.image, uploads);
    // The view spans every uploaded level, so the sampler's maxLod can reach the smallest mip.
    out.view = makeImageView(device, out.image, format, VK_IMAGE_ASPECT_COLOR_BIT, levels,
                             "failed to create terrain texture view!");

    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(physicalDevice, &props);
    // Clamp-to-edge is used for the depth map and the tree cards; repeat is used for the tiling
    // surfaces and ripples. Anisotropy is capped at the device limit and at 2 on the lighter
    // terrain path, 8 otherwise.
    out.sampler = makeSampler(
        device,
        {.addressMode = clampToEdge ? VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE : VK_SAMPLER_ADDRESS_MODE_REPEAT,
         // A CPU device's anisotropic path costs seconds per frame on the ground seen at grazing angles.
         .anisotropy = !gpuChoice.cpuDevice,
         .maxAnisotropy = std::min(props.limits.maxSamplerAnisotropy, activeGraphics.lighterTerrain ? 2.0f : 8.0f),
         .maxLod = float(levels)},
        "failed to create terrain sampler!");
}

// The view is destroyed before the image it views, and the image before its memory is freed.
void HelloTriangleApplication::destroyGpuTexture(GpuTexture& t) {
    vkDestroySampler(device, take(t.sampler), nullptr);
    vkDestroyImageView(device, take(t.view), nullptr);
    vkDestroyImage(device, take(t.image), nullptr);
    vkFreeMemory(device, take(t.memory), nullptr);
}

// Both shader stages get the same nine specialization constants, so one SPIR-V pair yields every
// variant. The four ground pipelines differ only in constants 7 and 8, which the callers choose
// through heliShadow and treeShadow.
VkPipeline HelloTriangleApplication::createTerrainPipeline(const char* shaderBase, PipelineRecipe recipe,
                                                           bool heliShadow, bool treeShadow) {
    // Constant 0: the lighter shader path, never while baking.
    // Constant 1: the mirrored view's pipelines (only they cut away what lies under the water, so the
    // others keep early depth testing).
    // Constants 2 to 4: the ocean, the coast and water of this airfield (fixed while its pipelines live).
    // Constants 5 and 6: the water grid's segments and rings.
    // Constants 7 and 8: whether the ground takes the helicopter's and the trees' shadows.
    const VkRenderPass pass = recipe.renderPass;
    const bool coast = settings && settings->airfieldSettings.terrainParams.beach;
    // Constant 1 also requires a non-null pass. Otherwise a recipe with no render pass would
    // compare equal to a reflection pass that is already destroyed or not yet made.
    const int32_t constants[9] = {activeGraphics.lighterTerrain && terrain.bakeRenderPass == VK_NULL_HANDLE ? 1 : 0,
                                  pass != VK_NULL_HANDLE && pass == waterReflectionRenderPass ? 1 : 0,
                                  terrain.oceanEnabled ? 1 : 0,
                                  coast ? 1 : 0,
                                  terrain.waterPresent ? 1 : 0,
                                  int32_t(terrain.waterSegments),
                                  int32_t(terrain.waterRings),
                                  heliShadow ? 1 : 0,
                                  treeShadow ? 1 : 0};
    // Entry i maps constant ID i to byte offset i times 4, matching the packed int32 array above.
    constexpr uint32_t kConstants = 9;
    VkSpecializationMapEntry entries[kConstants]{};
    for (uint32_t i = 0; i < kConstants; ++i) entries[i] = {i, uint32_t(i * sizeof(int32_t)), sizeof(int32_t)};
    const VkSpecializationInfo specialization{kConstants, entries, sizeof constants, constants};
    // Shader files are found by base name with the .vspv and .fspv suffixes under kShaderFolder.
    recipe.vertexCode = readShaderFile(std::string(kShaderFolder) + shaderBase + ".vspv");
    recipe.fragmentCode = readShaderFile(std::string(kShaderFolder) + shaderBase + ".fspv");
    recipe.vertexSpecialization = recipe.fragmentSpecialization = &specialization;
    // Less-or-equal lets a surface drawn at exactly the depth already stored still pass; the sky
    // at the far plane depends on this.
    recipe.depthCompare = VK_COMPARE_OP_LESS_OR_EQUAL;
    recipe.layout = terrain.pipelineLayout;
    recipe.failure = std::string("failed to create terrain pipeline ") + shaderBase + ".vspv";
    return buildPipeline(device, recipe);
}

// When a bake render pass exists, every main-view pipeline targets it and uses its sample count
// instead of the main pass and MSAA setting. The mirrored pipelines are made only when water
// exists, and the model and rotor pipelines only when not baking.
void HelloTriangleApplication::createTerrainPipelines() {
    TerrainResources& t = terrain;
    const bool baking = t.bakeRenderPass != VK_NULL_HANDLE;
    const VkRenderPass target = baking ? t.bakeRenderPass : renderPass;
    const VkSampleCountFlagBits samples = baking ? t.bakeSamples : gpuChoice.msaaSamples;
    // Alpha-to-coverage for tree foliage is enabled only when there are several samples to cover.
    const bool coverage = samples != VK_SAMPLE_COUNT_1_BIT;
    const VkRenderPass mirror = waterReflectionRenderPass;
    // Nothing is culled: tree tubes may wind either way.
    // The sky is drawn last at the far plane, tested against the landscape's depth: only the pixels the
    // landscape leaves open run its shader (the picture is the same as drawing it first under everything).
    t.skyPipeline = createTerrainPipeline("terrain_sky", {.depthTest = true, .samples = samples, .renderPass = target});
    const PipelineRecipe ground{.bindings = kGroundBindings,
                                .attributes = kGroundAttributes,
                                .depthTest = true,
                                .depthWrite = true,
                                .samples = samples,
                                .renderPass = target};
    // The four ground pipelines map onto the four range kinds: groundPipeline draws the shadowed
    // runs and the whole unsplit ground, Plain turns off the helicopter shadow, Heli turns off the
    // tree shadow, and Bare turns off both.
    t.groundPipeline = createTerrainPipeline("terrain_ground", ground);
    t.groundPlainPipeline = createTerrainPipeline("terrain_ground", ground, false);
    t.groundHeliPipeline = createTerrainPipeline("terrain_ground", ground, true, false);
    t.groundBarePipeline = createTerrainPipeline("terrain_ground", ground, false, false);
    t.grassPipeline = createTerrainPipeline("terrain_grass", {.bindings = kGrassBindings,
                                                              .attributes = kGrassAttributes,
                                                              .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                                              .depthTest = true,
                                                              .depthWrite = true,
                                                              .samples = samples,
                                                              .renderPass = target});
    t.treePipeline = createTerrainPipeline("terrain_tree", {.bindings = kTreeBindings,
                                                            .attributes = kTreeAttributes,
                                                            .depthTest = true,
                                                            .depthWrite = true,
                                                            .samples = samples,
                                                            .alphaToCoverage = coverage,
                                                            .renderPass = target});
    // The tree shadow map is depth only with no colour state. Its constant 2 and slope 2.5 depth
    // bias pushes stored depths away so lit ground does not shadow itself. It targets the same
    // shadowMaps.renderPass as the tree shadow framebuffer.
    t.treeShadowPipeline = createTerrainPipeline("terrain_tree_shadow", {.bindings = kTreeBindings,
                                                                         .attributes = kTreeAttributes,
                                                                         .depthBias = DepthBias{2.0f, 2.5f},
                                                                         .depthTest = true,
                                                                         .depthWrite = true,
                                                                         .colourState = false,
                                                                         .renderPass = shadowMaps.renderPass});
    // Without water, none of the water or mirrored-view pipelines exist, and their handles stay
    // null for destroyTerrainResources.
    if (!t.waterPresent) return;
    // The negative constant bias pulls water depth toward the viewer, so at the shore it wins over
    // ground at nearly the same depth. Alpha blending then shows the ground beneath.
    t.waterPipeline = createTerrainPipeline("terrain_water", {.depthBias = DepthBias{-8.0f, 0.0f},
                                                              .depthTest = true,
                                                              .depthWrite = true,
                                                              .blend = Blend::Alpha,
                                                              .samples = samples,
                                                              .renderPass = target});
    t.reflectionSkyPipeline = createTerrainPipeline("terrain_sky", {.depthTest = true, .renderPass = mirror});
    PipelineRecipe mirroredGround = ground;
    // The reflection pass is single-sampled, so the mirrored ground copies the main ground recipe
    // but drops its sample count.
    mirroredGround.samples = VK_SAMPLE_COUNT_1_BIT;
    mirroredGround.renderPass = mirror;
    t.reflectionGroundPipeline = createTerrainPipeline("terrain_ground", mirroredGround);
    t.reflectionGroundPlainPipeline = createTerrainPipeline("terrain_ground", mirroredGround, false);
    t.reflectionGroundHeliPipeline = createTerrainPipeline("terrain_ground", mirroredGround, true, false);
    t.reflectionGroundBarePipeline = createTerrainPipeline("terrain_ground", mirroredGround, false, false);
    t.reflectionTreePipeline = createTerrainPipeline("terrain_tree", {.bindings = kTreeBindings,
                                                                      .attributes = kTreeAttributes,
                                                                      .depthTest = true,
                                                                      .depthWrite = true,
                                                                      .renderPass = mirror});
    // The card pipeline is built only when the card atlas was uploaded, which happens only when
    // the lighter reflection's conditions hold.
    if (t.treeCards[0].view)
        t.reflectionTreeCardPipeline = createTerrainPipeline("terrain_tree_card", {.bindings = kTreeBindings,
                                                                                   .attributes = kTreeAttributes,
                                                                                   .depthTest = true,
                                                                                   .depthWrite = true,
                                                                                   .renderPass = mirror});
    // Baking renders only the landscape, so the model and rotor pipelines are left out.
    if (!baking) {
        createModelPipelines(true);
        createRotorPipeline(true);
    }
}

// Each slot gets its own host-visible, coherent uniform buffer that stays mapped.
// updateTerrainUniforms copies a TerrainUniforms block straight into mapped[slot] with no flush.
// Each slot also gets a descriptor set naming that buffer and the 14 images.
void HelloTriangleApplication::createTerrainUniforms(TerrainUniformSet& set, bool reflection) {
    TerrainResources& t = terrain;
    set.sets.assign(kTerrainSlots, VK_NULL_HANDLE);
    set.buffers.assign(kTerrainSlots, VK_NULL_HANDLE);
    set.memories.assign(kTerrainSlots, VK_NULL_HANDLE);
    set.mapped.assign(kTerrainSlots, nullptr);
    for (uint32_t i = 0; i < kTerrainSlots; ++i) {
        createBuffer(sizeof(TerrainUniforms), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, set.buffers[i],
                     set.memories[i]);
        set.mapped[i] = mapMemory(set.memories[i], sizeof(TerrainUniforms));
        // Zeroing means a slot drawn before its first update reads zeros rather than undefined
        // memory.
        std::memset(set.mapped[i], 0, sizeof(TerrainUniforms));
    }
    std::vector<VkDescriptorSetLayout> layouts(kTerrainSlots, t.setLayout);
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = t.descriptorPool;
    alloc.descriptorSetCount = kTerrainSlots;
    alloc.pSetLayouts = layouts.data();
    vkCheck(vkAllocateDescriptorSets(device, &alloc, set.sets.data()), "vkAllocateDescriptorSets",
            "failed to allocate terrain descriptor sets!");

    // Index 1 is the noise texture (see the surfaces order below). It stands in for every optional
    // image so all 15 bindings always hold a valid descriptor, which requires the surface textures
    // to exist before this call.
    const GpuTexture& fallback = t.surfaceTextures[1];
    auto image = [](VkSampler sampler, VkImageView view) {
        return VkDescriptorImageInfo{sampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    };
    for (uint32_t i = 0; i < kTerrainSlots; ++i) {
        const VkDescriptorBufferInfo buffer{set.buffers[i], 0, sizeof(TerrainUniforms)};
        // images[0] stays empty; binding 0 uses the buffer info instead.
        std::array<VkDescriptorImageInfo, kTerrainBindings> images{};
        images[1] = image(sky.cubemap.sampler, sky.cubemap.view);
        images[2] = image(shadowMaps.sampler, shadowMaps.sunMapView);
        images[3] = image(shadowMaps.sampler, shadowMaps.discMapView);
        images[4] = image(shadowMaps.sampler, t.shadowView);
        for (int k = 0; k < 4; ++k) images[5 + k] = image(t.surfaceTextures[k].sampler, t.surfaceTextures[k].view);
        // The mirrored view never samples its own target: its binding 9 holds the fallback.
        images[9] = t.waterPresent && !reflection
                        ? image(t.reflectionSampler,
                                t.reflections[reflectionTargetOf(t.reflectionCadence, i)].colourView)
                        : image(fallback.sampler, fallback.view);
        for (int k = 0; k < 2; ++k)
            images[10 + k] = t.waterPresent ? image(t.waterTextures[k].sampler, t.waterTextures[k].view)
                                            : image(fallback.sampler, fallback.view);
        for (int k = 0; k < 2; ++k) {
            const GpuTexture& cards = t.treeCards[k].view ? t.treeCards[k] : fallback;
            images[12 + k] = image(cards.sampler, cards.view);
        }
        // Binding 14 uses the ocean texture of the same slot, so each slot reads its own copy.
        images[14] = image(t.oceanSampler, t.oceanTextures[i].view);
        std::array<VkWriteDescriptorSet, kTerrainBindings> writes{};
        // Binding 0 points at the uniform buffer and the rest at image infos. The locals buffer
        // and images only need to live until vkUpdateDescriptorSets below returns.
        for (uint32_t b = 0; b < kTerrainBindings; ++b) {
            writes[b].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[b].dstSet = set.sets[i];
            writes[b].dstBinding = b;
            writes[b].descriptorCount = 1;
            if (b == 0) {
                writes[b].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                writes[b].pBufferInfo = &buffer;
            } else {
                writes[b].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
                writes[b].pImageInfo = &images[b];
            }
        }
        vkUpdateDescriptorSets(device, kTerrainBindings, writes.data(), 0, nullptr);
    }
}

// Clears the old airfield, then builds the new one in a fixed order. Buffers and textures come
// first, then water and reflection targets, the tree shadow map and ocean. The descriptor layout,
// pool, sets and pipeline layout follow, and the pipelines last. Finally the tree shadow map is
// drawn once. With pre-rendered terrain, all of this lives only long enough to bake the sky
// cubemap and is then freed.
void HelloTriangleApplication::createTerrainResources() {
    // On the first load this returns at once, because destroyTerrainResources does nothing unless
    // ready is set.
    destroyTerrainResources();
    TerrainResources& t = terrain;
    ProceduralWorld& w = proceduralWorld;
    const TerrainParams& params = settings->airfieldSettings.terrainParams;
    try {
        t.grassRadius = w.grassRadius;
        t.shadowExtent = w.shadowExtent;
        t.sunColour = w.sunColour;
        t.skyColour = w.skyAmbient;
        t.groundBounceColour = w.groundColour;
        // A CPU device shades every water vertex on one thread: a quarter of them (half the segments, half
        // the rings) halves the coast's frame time there. The waves' light and shade come from the fragment
        // stage, so the sea looks the same; only the swell's outline is a little coarser.
        t.waterSegments = gpuChoice.cpuDevice ? kWaterSegments / 2 : kWaterSegments;
        // Halving both counts leaves a quarter of the grid's vertices, as the comment above says.
        t.waterRings = gpuChoice.cpuDevice ? kWaterRings / 2 : kWaterRings;

        const VkBufferUsageFlags vertex = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        const VkBufferUsageFlags index = VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
        // A CPU device shades and clips every ground vertex of a draw on one thread: grouped by direction,
        // each view draws only the ground it may see.
        const auto uploadGround = [&](const std::vector<uint32_t>& indices, GroundMesh& mesh) {
            // planGroundDraws regroups the mesh into draws of at most kGroundDrawIndices indices,
            // which is 1024 triangles each. Only the per-draw list is kept afterwards.
            mesh.plan = planGroundDraws(w.terrainVertices, indices, w.centre, kGroundDrawIndices);
            createTerrainBuffer(mesh.plan.vertices.data(), sizeof(TerrainVertex) * mesh.plan.vertices.size(), vertex,
                                mesh.vertices);
            createTerrainBuffer(mesh.plan.indices.data(), sizeof(uint32_t) * mesh.plan.indices.size(), index,
                                mesh.indices);
            // The index count must be taken before the CPU copies are cleared just below.
            mesh.indexCount = uint32_t(mesh.plan.indices.size());
            mesh.plan.vertices = {};
            mesh.plan.indices = {};
        };
        uploadGround(w.terrainIndices, t.ground);
        // A CPU device's live water reflection draws a lighter landscape than the main view (the sky box
        // bake draws once and keeps it whole).
        const bool lighterReflection = gpuChoice.cpuDevice && w.hasWater && !activeGraphics.preRenderedTerrain;
        // The reflection shades every mirrored ground vertex again on that one thread, for a picture that
        // shows the far hills small and rippled: a CPU device draws them at a quarter of the triangles.
        if (lighterReflection && !w.mirroredTerrainIndices.empty())
            uploadGround(w.mirroredTerrainIndices, t.coarseGround);
        // The grass buffer is made only when there are instances. recordTerrainDraw checks both
        // the count and the buffer before binding it.
        t.grassInstanceCount = uint32_t(w.grassInstances.size());
        t.grassSectors = w.grassSectors;
        t.instanceCentre = w.centre;
        if (t.grassInstanceCount > 0)
            createTerrainBuffer(w.grassInstances.data(), sizeof(GrassInstance) * w.grassInstances.size(), vertex,
                                t.grassInstances);
        createTerrainBuffer(w.treeVertices.data(), sizeof(TreeVertex) * w.treeVertices.size(), vertex, t.treeVertices);
        createTerrainBuffer(w.treeIndices.data(), sizeof(uint32_t) * w.treeIndices.size(), index, t.treeIndices);
        // With no tree instances, a single zeroed instance is uploaded so the instance buffer
        // still holds at least one element.
        const TreeDrawInstance none{};
        if (w.treeDrawInstances.empty())
            createTerrainBuffer(&none, sizeof none, vertex, t.treeInstances);
        else
            createTerrainBuffer(w.treeDrawInstances.data(), sizeof(TreeDrawInstance) * w.treeDrawInstances.size(),
                                vertex, t.treeInstances);
        // A CPU device shades every mirrored vertex of the trees on one thread and every pixel of their
        // overlapping foliage cards: its water reflection draws each tree as one card.
        const bool cards = lighterReflection && !w.treeCardAtlas.levels.empty() &&
                           !w.treeCardShapes.levels.empty() && w.mirroredTreeBatches.size() == w.treeDrawBatches.size();
        if (cards) {
            createTerrainTexture(w.treeCardAtlas, t.treeCards[0], true);
            createTerrainTexture(w.treeCardShapes, t.treeCards[1], true);
        }
        // A batch is drawn only when the meshes it names were uploaded.
        for (size_t i = 0; i < w.treeDrawBatches.size(); ++i) {
            const TreeDrawBatch& b = w.treeDrawBatches[i];
            if (t.treeVertices.buffer && t.treeIndices.buffer && b.indexCount > 0 && b.instanceCount > 0) {
                t.treeDrawBatches.push_back(b);
                t.mirroredTreeBatches.push_back(cards ? w.mirroredTreeBatches[i] : b);
                t.treeSectors.push_back(i < w.treeBatchSectors.size() ? w.treeBatchSectors[i]
                                                                      : InstanceSectors{b.instanceCount, {}});
                t.treeBlocks.push_back(i < w.treeBatchBlocks.size() ? w.treeBatchBlocks[i]
                                                                    : std::vector<InstanceBlock>{});
            }
        }

        // This order fixes image bindings 5 to 8 and makes index 1, the noise texture, the
        // fallback.
        const MipTexture* surfaces[4] = {&w.groundTexture, &w.noiseTexture, &w.treeAtlas, &w.barkTexture};
        for (int k = 0; k < 4; ++k) createTerrainTexture(*surfaces[k], t.surfaceTextures[k], false);

        t.waterPresent = w.hasWater;
        if (t.waterPresent) {
            t.waterLevel = w.waterLevel;
            t.waterMapCentre = w.depthMapCentre;
            // The half extent is the depth map's half size across x and the larger of that and the
            // water's extent along y. For example, half size 400 and extent 1200 give (400, 1200).
            // updateTerrainUniforms uses the larger one to bound the water's outer reach.
            const float reach = std::max(w.waterExtent, w.depthMapHalfSize);
            t.waterHalfExtent = glm::vec2(w.depthMapHalfSize, reach);
            t.nearestWater = w.nearestWater;
            t.waterBoxes = w.waterBoxes;
            createTerrainTexture(w.rippleTexture, t.waterTextures[0], false);
            createTerrainTexture(w.depthTexture, t.waterTextures[1], true);
            // The grid indices use the segment and ring counts chosen above, so a CPU device gets
            // the smaller grid.
            const std::vector<uint32_t> grid = waterGridIndices(t.waterSegments, t.waterRings);
            createTerrainBuffer(grid.data(), sizeof(uint32_t) * grid.size(), VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                                t.waterIndices);
            // 640 by 360 is a quarter of the 1280 by 720 pixels.
            t.reflectionExtent = activeGraphics.preRenderedTerrain ? VkExtent2D{1024, 1024} : VkExtent2D{1280, 720};
            // A CPU device shades every reflected pixel on the processor: a quarter of the pixels keeps
            // the frame rate flyable, and the rippled, blurred-by-waves reflection hides the lower detail.
            if (gpuChoice.cpuDevice && !activeGraphics.preRenderedTerrain)
                t.reflectionExtent = VkExtent2D{640, 360};
            // Its render pass is a large, fixed part of that device's frame, whatever it draws: the frame
            // between two passes samples the last image, looked up through the view it was drawn for.
            t.reflectionCadence.everyOtherFrame = lighterReflection;
            // Called after the reflection extent and cadence are set.
            createReflectionTargets();
        }
        terrainHasWater = t.waterPresent;
        waterSurfaceHeight = t.waterLevel;

        // The tree shadow map is at least 256 pixels square, even when the terrain shadow setting
        // is lower.
        t.shadowSize = std::max(256u, activeGraphics.terrainShadows);
        createImage(t.shadowSize, t.shadowSize, VK_SAMPLE_COUNT_1_BIT, findDepthFormat(), VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, t.shadowImage, t.shadowMemory);
        t.shadowView = createImageView(t.shadowImage, findDepthFormat(), VK_IMAGE_ASPECT_DEPTH_BIT, 1);
        // The framebuffer uses the shared shadow render pass, matching treeShadowPipeline and the
        // one-off pass in initTerrainShadowAndOcean.
        VkFramebufferCreateInfo fb{};
        fb.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        fb.renderPass = shadowMaps.renderPass;
        fb.attachmentCount = 1;
        fb.pAttachments = &t.shadowView;
        fb.width = fb.height = t.shadowSize;
        fb.layers = 1;
        vkCheck(vkCreateFramebuffer(device, &fb, nullptr, &t.shadowFramebuffer), "vkCreateFramebuffer",
                "failed to create tree shadow framebuffer!");

        // The animated sea needs water, a coast, live rather than pre-rendered terrain, and the
        // animated sea setting.
        t.oceanEnabled = t.waterPresent && params.beach && !activeGraphics.preRenderedTerrain && activeGraphics.animatedSea;
        createOceanResources();

        std::vector<VkDescriptorSetLayoutBinding> bindings(kTerrainBindings);
        for (uint32_t b = 0; b < kTerrainBindings; ++b) {
            bindings[b].binding = b;
            bindings[b].descriptorType =
                b == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            bindings[b].descriptorCount = 1;
            bindings[b].stageFlags = kTerrainStages;
        }
        VkDescriptorSetLayoutCreateInfo layoutInfo{};
        layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        layoutInfo.bindingCount = kTerrainBindings;
        layoutInfo.pBindings = bindings.data();
        vkCheck(vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &t.setLayout), "vkCreateDescriptorSetLayout",
                "failed to create terrain descriptor set layout!");
        // The pool holds up to six sets: each takes one uniform buffer and 14 samplers, so 84 is 6
        // times 14.
        const VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 6},
                                               {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 84}};
        VkDescriptorPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        poolInfo.poolSizeCount = 2;
        poolInfo.pPoolSizes = sizes;
        poolInfo.maxSets = 6;
        vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &t.descriptorPool), "vkCreateDescriptorPool",
                "failed to create terrain descriptor pool!");
        createTerrainUniforms(t.mainUniforms, false);
        // Reflection sets exist only with water. Their binding 9 gets the fallback so the mirrored
        // pass never samples its own target.
        if (t.waterPresent) createTerrainUniforms(t.reflectionUniforms, true);

        VkPipelineLayoutCreateInfo pipelineLayout{};
        pipelineLayout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        pipelineLayout.setLayoutCount = 1;
        pipelineLayout.pSetLayouts = &t.setLayout;
        vkCheck(vkCreatePipelineLayout(device, &pipelineLayout, nullptr, &t.pipelineLayout), "vkCreatePipelineLayout",
                "failed to create terrain pipeline layout!");

        // The bake pass must exist before createTerrainPipelines, which picks its target and
        // samples from it.
        if (activeGraphics.preRenderedTerrain) createBakeRenderPass();
        createTerrainPipelines();
        // ready is set first because updateTerrainUniforms, called from initTerrainShadowAndOcean,
        // returns early while it is false.
        t.ready = true;
        terrainResourcesLive = true;
        initTerrainShadowAndOcean();
    } catch (...) {
        // Half-built resources are freed; the airfield shows its sky cube only.
        t.ready = true;
        destroyTerrainResources();
        vkDestroyRenderPass(device, take(t.bakeRenderPass), nullptr);
        proceduralWorld = ProceduralWorld{};
        throw;
    }
    // Dropping the world frees the CPU copies of meshes, instances and textures.
    proceduralWorld = ProceduralWorld{};  // the GPU holds the only copy from here on

    // After the bake, both success and failure free every terrain resource and the bake pass. Only
    // what the bake wrote outlives this function.
    if (t.bakeRenderPass != VK_NULL_HANDLE) {
        try {
            bakeTerrainCubemap();
        } catch (...) {
            destroyTerrainResources();
            vkDestroyRenderPass(device, take(t.bakeRenderPass), nullptr);
            throw;
        }
        destroyTerrainResources();
        vkDestroyRenderPass(device, take(t.bakeRenderPass), nullptr);
    }
}

// Does nothing unless resources were built or half-built (ready set). It waits for the device
// under graphicsQueueMutex, so no queue submission from elsewhere runs while the wait happens.
void HelloTriangleApplication::destroyTerrainResources() {
    TerrainResources& t = terrain;
    if (!t.ready || device == VK_NULL_HANDLE) return;
    {
        std::lock_guard<std::mutex> lock(graphicsQueueMutex);
        vkCheckResult(vkDeviceWaitIdle(device), "vkDeviceWaitIdle");
    }
    // Cleared first, so the draw and update paths that check ready skip the terrain while it is
    // torn down.
    t.ready = false;
    terrainResourcesLive = false;
    // Pipelines that were never made are still null, and destroying a null handle is a no-op in
    // Vulkan. One list therefore covers both the water and dry cases.
    for (VkPipeline* p : {&t.skyPipeline, &t.groundPipeline, &t.groundPlainPipeline, &t.groundHeliPipeline,
                          &t.groundBarePipeline, &t.grassPipeline, &t.treePipeline, &t.treeShadowPipeline,
                          &t.waterPipeline, &t.reflectionSkyPipeline, &t.reflectionGroundPipeline,
                          &t.reflectionGroundPlainPipeline, &t.reflectionGroundHeliPipeline,
                          &t.reflectionGroundBarePipeline, &t.reflectionTreePipeline, &t.reflectionTreeCardPipeline,
                          &modelReflectionPipeline, &rotorReflectionPipeline})
        vkDestroyPipeline(device, take(*p), nullptr);
    vkDestroyPipelineLayout(device, take(t.pipelineLayout), nullptr);
    vkDestroyDescriptorPool(device, take(t.descriptorPool), nullptr);
    vkDestroyDescriptorSetLayout(device, take(t.setLayout), nullptr);
    // The descriptor sets went with the pool above; here only the buffers and their memory are
    // freed and the vectors reset.
    for (TerrainUniformSet* set : {&t.mainUniforms, &t.reflectionUniforms}) {
        for (size_t i = 0; i < set->buffers.size(); ++i) destroyBuffer(set->buffers[i], set->memories[i]);
        *set = TerrainUniformSet{};
    }
    vkDestroySampler(device, take(t.reflectionSampler), nullptr);
    for (ReflectionTarget& r : t.reflections) {
        vkDestroyFramebuffer(device, take(r.framebuffer), nullptr);
        vkDestroyImageView(device, take(r.colourView), nullptr);
        vkDestroyImageView(device, take(r.depthView), nullptr);
        vkDestroyImage(device, take(r.colourImage), nullptr);
        vkDestroyImage(device, take(r.depthImage), nullptr);
        vkFreeMemory(device, take(r.colourMemory), nullptr);
        vkFreeMemory(device, take(r.depthMemory), nullptr);
    }
    // The mirrored view's render pass is freed with the terrain.
    vkDestroyRenderPass(device, take(waterReflectionRenderPass), nullptr);
    t.waterPresent = false;
    terrainHasWater = false;
    vkDestroyFramebuffer(device, take(t.shadowFramebuffer), nullptr);
    vkDestroyImageView(device, take(t.shadowView), nullptr);
    vkDestroyImage(device, take(t.shadowImage), nullptr);
    vkFreeMemory(device, take(t.shadowMemory), nullptr);
    for (GpuTexture& tex : t.surfaceTextures) destroyGpuTexture(tex);
    for (GpuTexture& tex : t.waterTextures) destroyGpuTexture(tex);
    for (GpuTexture& tex : t.treeCards) destroyGpuTexture(tex);
    // The ocean step writes only CPU lists, but it must be finished before they and the staging
    // memory it is copied into go.
    stopOcean(t.ocean);
    t.ocean.slotUpload.fill(nullptr);
    for (OceanTexture& o : t.oceanTextures) {
        vkDestroyImageView(device, take(o.view), nullptr);
        vkDestroyImage(device, take(o.image), nullptr);
        vkFreeMemory(device, take(o.memory), nullptr);
        destroyBuffer(o.staging, o.stagingMemory);
        o.stagingMapped = nullptr;
    }
    vkDestroySampler(device, take(t.oceanSampler), nullptr);
    t.oceanEnabled = false;
    for (GpuBuffer* b : {&t.ground.vertices, &t.ground.indices, &t.coarseGround.vertices, &t.coarseGround.indices,
                         &t.waterIndices, &t.grassInstances, &t.treeVertices, &t.treeIndices, &t.treeInstances})
        destroyBuffer(b->buffer, b->memory);
    // CPU-side state is reset so the next airfield starts from empty lists. waterInView and
    // mirroredHeliSeen reset to true for each of their three entries.
    t.ground = {};
    t.coarseGround = {};
    t.groundRanges = {};
    t.mirroredGroundRanges = {};
    t.grassInstanceCount = 0;
    t.grassSectors = {};
    t.treeDrawBatches.clear();
    t.mirroredTreeBatches.clear();
    t.treeSectors.clear();
    t.treeBlocks.clear();
    t.treeRuns = {};
    t.mirroredTreeRuns = {};
    t.waterBoxes.clear();
    t.waterInView = {{true, true, true}};
    t.reflectionAreas = {};
    t.reflectionCadence = {};
    t.mirroredHeliSeen = {{true, true, true}};
}
