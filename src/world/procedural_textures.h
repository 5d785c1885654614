#pragma once
// Texture painting for procedural airfields: brush, sRGB conversion, mip chains and the seven programs.
// Every program is a pure function of its arguments, the seed and (where it samples the ground) the
// world's current terrain parameters, so one airfield always yields byte-identical textures.
#include "world/FloatImage.h"
#include "world/MipTexture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Generator tags of the texture programs (seeded with the airfield seed).
constexpr uint32_t kTreeAtlasTag = 0xF011A6E;
constexpr uint32_t kGroundTextureTag = 0xA11CE;
constexpr uint32_t kSandDabsTag = 0x5A4D;
constexpr uint32_t kRippleTextureTag = 0x3A7E;

// sRGB bytes (0..255 as floats) to linear colour (IEC 61966-2-1 transfer function).
glm::vec3 srgbToLinear(float r, float g, float b);

// Linear 0..1 to sRGB-encoded 0..1 (the inverse transfer function, no clamping).
float linearToSrgb(float c);

// An image of width x height texels, every texel set to fill.
FloatImage makeFloatImage(int width, int height, glm::vec4 fill);

// Stroke of anti-aliased round stamps from p0 to p1 (texel space); wrap tiles the stroke over the edges.
void paintSoftBrush(FloatImage& image, glm::vec2 p0, glm::vec2 p1, float diameter, glm::vec3 colour,
                    float strength, bool wrap);

// Quantises the image into an 8-bit chain down to 1 x 1, alpha-weighted box filter; preserveCoverage
// rescales each level's alpha so the share of texels with alpha >= 0.5 stays that of level 0.
MipTexture buildMipChain(const FloatImage& image, bool srgb, bool preserveCoverage);

// Foliage atlas, 512 x 256 sRGB: broadleaf leaf cluster left, conifer frond right; coverage kept.
MipTexture generateTreeTextureAtlas(uint32_t seed);
// Grass ground, 1024 x 1024 (512 x 512 when lighter) sRGB, mean 0.25 in every channel.
MipTexture generateGroundTexture(uint32_t seed, bool lighter);
// Sand ground of coast airfields, 1024 x 1024 (512 x 512 when lighter) sRGB, mean 0.25 per channel.
MipTexture generateSandTexture(uint32_t seed, bool lighter);
// Bark, 256 x 256 sRGB.
MipTexture generateBarkTexture(uint32_t seed);
// Four independent tiling noises in R, G, B (cellular), A; 256 x 256 linear.
MipTexture generateNoiseTexture(uint32_t seed);
// Tiling water ripples: slope x, slope z, height; 256 x 256 linear.
MipTexture generateRippleTexture(uint32_t seed);
// Water depth below waterLevel over the square of halfSize around centre (x, z) in world units:
// red = depth / 12 clamped to 0..1; size x size, linear, level 0 only.
MipTexture buildWaterDepthMap(float waterLevel, glm::vec2 centre, float halfSize, int size);
