#pragma once
// A helicopter model's textures: the renderer's four parallel lists (image, memory, view, sampler);
// the list position is the texture slot the vertices name.
#include "render/TextureSet.h"

using ModelTextureSet = TextureSet;

// Texture slots a model's descriptor sets are designed for; a device with fewer samplers per shader
// stage gets a smaller array (see modelTextureSlotCount).
inline constexpr uint32_t kModelTextureSlots = 32;
