#pragma once
// One helicopter model of another pilot (or the proxy box in its place), built on the model loader
// thread and shared by pointer. Published by `ready`: a model whose ready is 1 is complete (buffers
// uploaded, descriptor sets written) and never changes again; it lives until the renderer's cleanup.
#include <atomic>
#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

#include "scene/ModelPart.h"
#include "scene/ModelTextureSet.h"

struct LoadedModel {
    std::atomic<int32_t> ready{0};  // 1 once published; set before the model enters the results map
    bool proxy = false;             // the box built for a "proxy:" name
    std::vector<ModelPart> parts;   // with their device buffers uploaded
    ModelTextureSet textures;
    float modelScale = 0.004f;      // model units to world units
    float mainPos = 182.675f;       // main rotor height, model units
    float tailPos = -951.079f;      // tail rotor position along the model, model units
    float tailPos2 = 0.0f;          // tail rotor side offset, model units
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    std::vector<VkDescriptorSet> descriptorSets;  // one per frame in flight, from descriptorPool
    std::vector<VkDescriptorSet> slotSets;        // per texture slot when drawn one slot at a time, else empty
};
