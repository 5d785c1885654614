#pragma once
// The model textures' state (src/scene/scene_model.cpp): the texture set layout every helicopter's
// textures bind through, its array size and the model shaders' matching specialisation, and the own
// helicopter's textures with their descriptor pool and sets. Held by the application object as
// `modelTextures`; other pilots' models keep theirs in LoadedModel.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "render/TextureSet.h"
#include "scene/ModelTextureSet.h"

// The model fragment shaders' specialisation constants, in constant-id order.
struct ModelShaderConstants {
    int32_t slots = int32_t(kModelTextureSlots);  // 0: the texture array's size
    int32_t fewShadowTaps = 0;                    // 1: 1 = the filtered shadows' 2 x 2 taps (CPU devices)
    int32_t oneTexturePerDraw = 0;                // 2: 1 = element 0 is the draw's texture (CPU devices)
    int32_t softReflections = 0;                  // 3: 1 = sky reflections from mip level 2 on (CPU devices)
};

struct ModelTexturesState {
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;  // arraySize combined samplers
    // Texture slots of setLayout: kModelTextureSlots, or what the device's per-stage sampler limit
    // leaves beside the scene set's four samplers (lavapipe: 28).
    uint32_t arraySize = kModelTextureSlots;
    // The model fragment shaders' constants, chosen with the device (chooseModelTextureSlots), and their
    // specialisation (modelTextureSpecialization).
    ModelShaderConstants specConstants;
    VkSpecializationInfo specInfo{};
    TextureSet own;                             // the own helicopter's textures, in slot order
    VkDescriptorPool ownPool = VK_NULL_HANDLE;  // pool of ownSets
    std::vector<VkDescriptorSet> ownSets;       // one per frame slot, over own
    std::vector<VkDescriptorSet> ownSlotSets;   // per texture slot with oneTexturePerDraw, else empty
};
