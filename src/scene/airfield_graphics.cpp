// Placeholder until the generated airfields' GPU side lands: no terrain resources are ever live, so
// a generated airfield shows its generated sky cube only and the frame never reaches the calls that
// need them.
#include "render/HelloTriangleApplication.h"

void HelloTriangleApplication::createTerrainResources() {}

void HelloTriangleApplication::destroyTerrainResources() {}

void HelloTriangleApplication::updateTerrainUniforms(uint32_t, const glm::mat4&, const glm::mat4&, const CameraState&,
                                                     float, float, int) {}

void HelloTriangleApplication::updateOcean(uint32_t, float) {}

void HelloTriangleApplication::uploadOceanTexture(VkCommandBuffer, uint32_t, uint32_t) {}

bool HelloTriangleApplication::oceanUploadPending(uint32_t) const { return false; }

void HelloTriangleApplication::recordTerrainDraw(VkCommandBuffer, uint32_t) {}

void HelloTriangleApplication::recordWaterReflectionPass(VkCommandBuffer, uint32_t, bool) {}

void HelloTriangleApplication::recordWaterDraw(VkCommandBuffer, uint32_t) {}
