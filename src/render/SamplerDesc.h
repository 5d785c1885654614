#pragma once
// What makeSampler creates. The same filter serves magnification and minification and the same
// address mode all three axes; no depth comparison, normalised coordinates, opaque black border.
#include <vulkan/vulkan.h>

struct SamplerDesc {
    VkFilter filter = VK_FILTER_LINEAR;
    VkSamplerMipmapMode mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    VkSamplerAddressMode addressMode = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    bool anisotropy = false;      // needs the device's samplerAnisotropy feature
    float maxAnisotropy = 1.0f;
    float minLod = 0.0f;          // mip levels
    float maxLod = 0.0f;          // mip levels
};
