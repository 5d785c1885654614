#pragma once
// Fixed geometry of the scene and the sky cube's pixel work, free of any device: the sky-box cube,
// the two rotor-disc quads placed in the model's frame, the halving of photo faces and the cube's
// mip count.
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

// Halves six RGBA8 faces (one after another, width x height each) with the 2 x 2 box filter
// (a + b + c + d + 2) >> 2, reading the last column or row twice at an odd edge; width and height
// become the halved sizes (at least 1).
std::vector<uint8_t> halveCubeFaces(const std::vector<uint8_t>& faces, uint32_t& width, uint32_t& height);
// Halves the faces while limit > 0 and a side exceeds it.
void limitCubeFaces(std::vector<uint8_t>& faces, uint32_t& width, uint32_t& height, int32_t limit);
// floor(log2(max(width, height))) + 1 with mips, else 1.
uint32_t cubeMipLevels(uint32_t width, uint32_t height, bool generateMips);

// The readback's channel order: true (R, G, B, A) for R8G8B8A8 UNORM or SRGB, else B, G, R, A.
bool readbackIsRgba(VkFormat format);
// The swap-chain formats a readback can hand on: R8G8B8A8 and B8G8R8A8, UNORM or SRGB.
bool readbackFormatSupported(VkFormat format);
