#pragma once
// The sky box's state (app_skybox.cpp): its cube mesh, pipeline and the airfield's sky cube. Held by
// the application object as `sky`.
#include <vulkan/vulkan.h>

#include "render/SkyboxCubemap.h"

struct SkyBoxState {
    VkBuffer vertexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory vertexBufferMemory = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    // The scene set and, as set 1, the cube's faces; the model pipeline layout's push range.
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkDescriptorSetLayout facesSetLayout = VK_NULL_HANDLE;  // binding 0: the faces as a 2D array
    VkDescriptorSet facesSet = VK_NULL_HANDLE;              // from the scene pool; rewritten with the cube
    SkyboxCubemap cubemap;  // the airfield's sky; a 1 x 1 grey cube stands in until one loads
};
