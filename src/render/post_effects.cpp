// Placeholder until the post effects land: no blur or shimmer targets, so the post passes record
// nothing.
#include "render/HelloTriangleApplication.h"

void HelloTriangleApplication::createPostEffectTargets() {}

void HelloTriangleApplication::recordBackdropBlurPass(VkCommandBuffer, uint32_t) {}

void HelloTriangleApplication::recordHeatShimmerPass(VkCommandBuffer, uint32_t) {}

// drawPlumeMask: src/scene/particles_draw.cpp.
void HelloTriangleApplication::drawSunGlare() {}
