#pragma once
// The generated airfield's GPU side: geometry, textures, the tree shadow map, the water reflection
// targets, the ocean textures, the shared descriptor layout and the terrain pipelines. One set,
// built from the ProceduralWorld and freed on an airfield change, after a bake and at cleanup.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "scene/GroundDrawPlan.h"
#include "scene/ReflectionCadence.h"
#include "scene/WaterWedge.h"
#include "scene/WindDrift.h"
#include "world/InstanceSectors.h"
#include "world/TreeDrawBatch.h"
#include "world/ocean.h"

// One sampled image with its memory, view and sampler.
struct GpuTexture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};

// A device buffer and its memory.
struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// One ground mesh on the device: its draws by distance band and azimuth sector (the plan's vertex and
// index lists are emptied once uploaded) and the buffers they index.
struct GroundMesh {
    GpuBuffer vertices, indices;
    uint32_t indexCount = 0;
    GroundDrawPlan plan;
};

// Per frame slot: the uniform buffer of one view kind (main or mirrored), kept mapped, and its set.
struct TerrainUniformSet {
    std::vector<VkDescriptorSet> sets;
    std::vector<VkBuffer> buffers;
    std::vector<VkDeviceMemory> memories;
    std::vector<void*> mapped;
};

// The water reflection of one frame slot: each slot renders into its own target, so a frame never
// overwrites the image an earlier frame in flight still samples. Where the reflection is drawn every
// other frame, every slot shares the first target (see reflectionTargetOf).
struct ReflectionTarget {
    VkImage colourImage = VK_NULL_HANDLE;
    VkDeviceMemory colourMemory = VK_NULL_HANDLE;
    VkImageView colourView = VK_NULL_HANDLE;
    VkImage depthImage = VK_NULL_HANDLE;
    VkDeviceMemory depthMemory = VK_NULL_HANDLE;
    VkImageView depthView = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

// One frame slot's ocean heights: a 128 x 128, 8-level, 2-layer half-float image and its staging buffer.
struct OceanTexture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    void* stagingMapped = nullptr;
};

inline constexpr uint32_t kWaterSegments = 192;  // the water grid's wedges around the eye (terrain_water.vert)
inline constexpr uint32_t kWaterRings = 240;     // its rings, each segment's quads one after the other
inline constexpr float kWaterWedgeMargin = 0.21f;  // radians (12 degrees) past the view: waves move sideways
inline constexpr uint32_t kBakeFaceSize = 1536;
inline constexpr uint32_t kBakeMipLevels = 11;

struct TerrainResources {
    bool ready = false;                       // live resources exist
    float grassRadius = 0.0f;                 // world units
    float shadowExtent = 0.0f;                // half-width of the terrain shadow map, world units
    // The water grid drawn: kWaterSegments x kWaterRings, half of each on a CPU device (createTerrainResources).
    uint32_t waterSegments = kWaterSegments;
    uint32_t waterRings = kWaterRings;
    // Per slot: the water grid's segments the last main block's view can see.
    std::array<WaterWedge, kTerrainSlots> waterWedges = {
        {{0, kWaterSegments}, {0, kWaterSegments}, {0, kWaterSegments}}};
    // Per slot: the sectors of trees and grass the last main block's view can see.
    std::array<WaterWedge, kTerrainSlots> instanceWedges{};
    glm::vec2 instanceCentre{0.0f};           // (x, z) the instances' sectors are around, world units
    glm::vec3 sunColour{0.0f}, skyColour{0.0f}, groundBounceColour{0.0f};
    GroundMesh ground;
    // What the water reflection draws of the ground on a CPU device: the mesh at a quarter of its
    // triangles (empty elsewhere: the reflection draws `ground`).
    GroundMesh coarseGround;
    GpuBuffer waterIndices;                   // waterGridIndices of the grid drawn; only with water
    // Per slot: the draws the last main block's view may see of `ground`, and its mirror of mirroredGround(*this).
    std::array<GroundRanges, kTerrainSlots> groundRanges{}, mirroredGroundRanges{};
    GpuBuffer grassInstances;                 // only with grass
    uint32_t grassInstanceCount = 0;
    InstanceSectors grassSectors;
    GpuBuffer treeVertices, treeIndices, treeInstances;
    std::vector<TreeDrawBatch> treeDrawBatches;
    // Per batch: what the water reflection draws of it (the batch, or on a CPU device its cards).
    std::vector<TreeDrawBatch> mirroredTreeBatches;
    std::vector<InstanceSectors> treeSectors;  // per batch
    std::vector<std::vector<InstanceBlock>> treeBlocks;  // per batch
    // Per slot and batch: the tree instances the main view and the water reflection draw.
    std::array<std::vector<std::vector<InstanceRange>>, kTerrainSlots> treeRuns{}, mirroredTreeRuns{};
    std::array<GpuTexture, 4> surfaceTextures{};  // ground, noise, foliage atlas, bark
    std::array<GpuTexture, 2> waterTextures{};    // ripples (repeat), depth map (clamp); only with water
    // The trees' card atlases, colours and shapes (clamp); only where the reflection draws cards.
    std::array<GpuTexture, 2> treeCards{};
    bool waterPresent = false;
    float waterLevel = 0.0f;                  // world units
    glm::vec2 waterMapCentre{0.0f};           // (x, z)
    glm::vec2 waterHalfExtent{0.0f};          // along x and z
    float nearestWater = 0.0f;                // world units from instanceCentre to the nearest wet ground
    std::vector<glm::vec4> waterBoxes;        // where water may show (see waterBoxes)
    // Per slot: whether the last main block's view may see water (else no reflection, no water draw).
    std::array<bool, kTerrainSlots> waterInView = {{true, true, true}};
    // Per slot: the water grid's first ring not under dry ground for the last main block's eye.
    std::array<uint32_t, kTerrainSlots> waterFirstRings{};
    // Water reflection (only with water).
    VkExtent2D reflectionExtent{0, 0};
    // Per slot: the part of the reflection image the water may sample this frame (the rest is not drawn),
    // and whether the mirrored helicopter may show in it.
    std::array<VkRect2D, kTerrainSlots> reflectionAreas{};
    std::array<bool, kTerrainSlots> mirroredHeliSeen = {{true, true, true}};
    std::array<ReflectionTarget, kTerrainSlots> reflections{};
    VkSampler reflectionSampler = VK_NULL_HANDLE;
    ReflectionCadence reflectionCadence;
    // Tree shadow map, made once per airfield.
    uint32_t shadowSize = 0;                  // texels per edge
    VkImage shadowImage = VK_NULL_HANDLE;
    VkDeviceMemory shadowMemory = VK_NULL_HANDLE;
    VkImageView shadowView = VK_NULL_HANDLE;
    VkFramebuffer shadowFramebuffer = VK_NULL_HANDLE;
    glm::mat4 shadowMatrix{1.0f};
    // Ocean (textures always; animated only when the runtime is active).
    bool oceanEnabled = false;
    OceanRuntime ocean;
    std::array<OceanTexture, kTerrainSlots> oceanTextures{};
    VkSampler oceanSampler = VK_NULL_HANDLE;
    // Descriptors and pipelines.
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    TerrainUniformSet mainUniforms, reflectionUniforms;
    VkPipeline skyPipeline = VK_NULL_HANDLE, groundPipeline = VK_NULL_HANDLE, grassPipeline = VK_NULL_HANDLE,
               treePipeline = VK_NULL_HANDLE, treeShadowPipeline = VK_NULL_HANDLE, waterPipeline = VK_NULL_HANDLE,
               reflectionSkyPipeline = VK_NULL_HANDLE, reflectionGroundPipeline = VK_NULL_HANDLE,
               reflectionTreePipeline = VK_NULL_HANDLE;
    VkPipeline reflectionTreeCardPipeline = VK_NULL_HANDLE;  // only with treeCards
    // The ground without the helicopter's shadow, for the draws it cannot reach (splitByHeliShadow).
    VkPipeline groundPlainPipeline = VK_NULL_HANDLE, reflectionGroundPlainPipeline = VK_NULL_HANDLE;
    // The ground without the trees' shadow, for the draws no tree's shadow reaches (treeShadowedDraws):
    // with the helicopter's shadow and without either.
    VkPipeline groundHeliPipeline = VK_NULL_HANDLE, reflectionGroundHeliPipeline = VK_NULL_HANDLE;
    VkPipeline groundBarePipeline = VK_NULL_HANDLE, reflectionGroundBarePipeline = VK_NULL_HANDLE;
    // Cubemap bake: exists only while the pipelines are made for it.
    VkRenderPass bakeRenderPass = VK_NULL_HANDLE;
    VkSampleCountFlagBits bakeSamples = VK_SAMPLE_COUNT_1_BIT;
    VkFormat bakeFormat = VK_FORMAT_R8G8B8A8_UNORM;
    // Wind drift and its clock, kept for the whole run (not per airfield).
    WindDrift windDrift;
};

// The ground mesh the water reflection draws: the coarse one where it was made.
inline const GroundMesh& mirroredGround(const TerrainResources& t) {
    return t.coarseGround.indexCount > 0 ? t.coarseGround : t.ground;
}
