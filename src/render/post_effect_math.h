#pragma once
// The device-free half of the post effects: target sizes, the descriptor budget, where the heat
// shimmer goes on screen and what its shader is told, and the sun glare's fade and geometry. Lengths
// on screen are pixels; matrices column-major (glm), clip space as the renderer's projection makes it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "scene/PlumeSegment.h"

// Side of the square heat-shimmer target, pixels.
inline constexpr uint32_t kShimmerTargetSize = 512;

// The blur target of a swap chain: a quarter per side (integer division), 1 below 8 pixels.
glm::uvec2 blurTargetSize(uint32_t swapWidth, uint32_t swapHeight);
// Descriptor sets (each one combined image sampler) the post effects need for `imageCount`
// swap-chain images: the blur source and the window backdrop of every image.
uint32_t postEffectDescriptorSets(size_t imageCount);

// The heat shimmer's push-constant block (64 bytes, fragment stage), in the shader's order.
struct HeatShimmerPush {
    float rect[4] = {};    // target rectangle xmin, ymin, xmax, ymax over the framebuffer size
    float plume[4] = {};   // plume start x, y and end x, y over the framebuffer size
    float radius[2] = {};  // plume start and end radius, pixels
    float strength = 0.0f;
    float time = 0.0f;     // seconds since the first shimmer pass
    float size[2] = {};    // framebuffer width, height, pixels
    float amplitude = 0.0f;  // largest offset, pixels: max(2, 0.6 end radius)
    float edgeScale = 0.0f;
};
static_assert(sizeof(HeatShimmerPush) == 64, "the shimmer pipeline layout pushes 64 bytes");

// The part of the shimmer target a rectangle of rectWidth x rectHeight framebuffer pixels maps onto:
// the whole target, or with `screenSize` (a CPU device, which shades every texel on the processor) at
// most one texel per pixel, each side rounded up and at least 1.
glm::uvec2 shimmerDrawSize(float rectWidth, float rectHeight, bool screenSize);

// Where the shimmer of a plume lands on a W x H framebuffer: the rectangle (framebuffer pixels) and
// the push block without its time. False when the plume is behind or too close to the camera (clip w
// below 0.05 at either end) or covers less than 4 pixels across either way.
bool placeHeatShimmer(const PlumeSegment& plume, const glm::mat4& view, const glm::mat4& projection, float width,
                      float height, float worldScale, float rotorLoad, float rect[4], HeatShimmerPush& push);

// How strongly the sun glares for a view: visibility v of the sun itself and the dimming target.
struct SunGlareAim {
    float visibility = 0.0f;
    float target = 0.0f;
};
// sunDir: the direction sunlight travels (not normalised); both 0 when the sun is at or below the
// horizon.
SunGlareAim sunGlareAim(const glm::vec3& sunDir, const glm::mat4& view);
// The dimming level eased towards target over dt seconds: in with 0.3 s, out with 1.8 s.
float easeSunGlare(float level, float target, float dt);
// The dimming rectangle's alpha (0..255) for a level: 229 above 0.9, else level x 255 truncated.
int sunGlareDimAlpha(float level);
// Where the sun appears on a display of `display` pixels; false when it is behind the camera (clip w
// at most 1e-4). toSun: unit vector towards the sun.
bool sunScreenPoint(const glm::mat4& projection, const glm::mat4& view, const glm::vec3& toSun, glm::vec2 display,
                    glm::vec2& point);

// Triangles of the glare: positions in display pixels, colours packed as R | G << 8 | B << 16 | A << 24.
struct SunGlareMesh {
    std::vector<glm::vec2> positions;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> indices;
};
// Glow, halo, 16 rays and core around the sun for visibility v (diagonal: the display's diagonal,
// pixels; timeSeconds: the UI clock). Replaces the mesh's contents.
void buildSunGlareMesh(glm::vec2 sun, float diagonal, float visibility, float timeSeconds, SunGlareMesh& mesh);
