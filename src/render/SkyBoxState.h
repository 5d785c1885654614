#pragma once
// The sky box's state (app_skybox.cpp): its cube mesh, pipeline and the airfield's sky cube. Held by
// the application object as `sky`.
#include <vulkan/vulkan.h>

#include "render/SkyboxCubemap.h"

struct SkyBoxState {
    VkBuffer vertexBuffer = VK_NULL_HANDLE;
    VkDeviceMemory vertexBufferMemory = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    SkyboxCubemap cubemap;  // the airfield's sky; a 1 x 1 grey cube stands in until one loads
};
