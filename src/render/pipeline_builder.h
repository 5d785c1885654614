#pragma once
// The one builder of graphics pipelines: the scene's, the generated airfield's and the user
// interface's pipelines are each a PipelineRecipe read here.
#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

#include "render/PipelineRecipe.h"

// The pipeline of the recipe; its shader modules live only until it exists. Throws
// std::runtime_error (the recipe's failure text; the shader module's text for bytes that are not SPIR-V).
VkPipeline buildPipeline(VkDevice device, const PipelineRecipe& recipe);
// A pipeline layout of the set layouts and one push-constant range at offset 0 (none for 0 bytes).
VkPipelineLayout makePipelineLayout(VkDevice device, const std::vector<VkDescriptorSetLayout>& sets,
                                    uint32_t pushBytes, VkShaderStageFlags pushStages, const char* failure);
