#pragma once
// Fixed geometry of the scene and the sky cube's pixel work, free of any device: the sky-box cube,
// the two rotor-disc quads placed in the model's frame, the halving of photo faces, the cube's mip
// levels and their place in a staging block.
#include <array>
#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

#include "scene/ModelVertex.h"

// The 36 corners (x, y, z) of the sky-box cube from -1 to 1, two triangles per face, faces -z, -x,
// +x, +z, +y, -y (the sky box's vertex shader finds a corner's face in the cube by this order).
extern const std::array<float, 108> skyboxVertices;

// The main disc quad (plane y = 0, corners +-1) with x and z scaled by 3 / modelScale and y at
// mainPos - 3 (model units).
std::array<ModelVertex, 6> placedMainDiscQuad(float modelScale, float mainPos);
// The tail disc quad (plane x = 0, corners +-1 in y and z) with k = 3 tailDiscRadius / modelScale:
// x = tailPos2, y scaled by k, z scaled by k plus tailPos (model units).
std::array<ModelVertex, 6> placedTailDiscQuad(float modelScale, float tailDiscRadius, float tailPos, float tailPos2);

// The 2 x 2 box of downsampleRgba2x2 (clamped at the edges) averaged in linear light for sRGB colour
// (alpha as stored), as a linear blit of an sRGB image halves it: the cube's mip levels. out holds
// max(1, width / 2) x max(1, height / 2) texels.
void halveSrgbFace(const uint8_t* face, uint32_t width, uint32_t height, uint8_t* out);
// The side a square photo face keeps: halved while limit > 0 and the side exceeds it.
uint32_t limitedFaceSide(uint32_t side, int32_t limit);
// Byte offset of (face, level) in a staging block that holds each face's levels 0.. levels - 1 one
// after another, face after face; level l is max(1, side >> l) texels square. Face 6, level 0 gives
// the whole block's size.
VkDeviceSize cubeStagingOffset(uint32_t side, uint32_t levels, uint32_t bytesPerPixel, uint32_t face, uint32_t level);
// One photo face's block of a staging layout: the face (side x side) halved by downsampleRgba2x2 down
// to keptSide, as the photo limit does, then levels 1.. levels - 1 by halveSrgbFace, each right after
// the one before.
void writeCubeFaceLevels(const uint8_t* face, uint32_t side, uint32_t keptSide, uint32_t levels, uint8_t* out);
// floor(log2(max(width, height))) + 1 with mips, else 1.
uint32_t cubeMipLevels(uint32_t width, uint32_t height, bool generateMips);

// The readback's channel order: true (R, G, B, A) for R8G8B8A8 UNORM or SRGB, else B, G, R, A.
bool readbackIsRgba(VkFormat format);
// The swap-chain formats a readback can hand on: R8G8B8A8 and B8G8R8A8, UNORM or SRGB.
bool readbackFormatSupported(VkFormat format);
