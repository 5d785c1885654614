#pragma once
// The shadow maps' state (app_scene.cpp makes them, app_frame.cpp renders them): the sun's shadow map
// of the helicopters and the rotor-disc shadow map, both square depth images of the shadow quality's
// side, sharing one depth-only pass and one comparison sampler, and the throttle of the sun's map.
// Held by the application object as `shadowMaps`; the generated airfield's tree shadow map is
// terrain.shadowFramebuffer, apart from these.
#include <vulkan/vulkan.h>

#include <cstdint>

#include <glm/vec4.hpp>

struct ShadowMapsState {
    VkRenderPass renderPass = VK_NULL_HANDLE;  // depth-only; the tree shadow map renders with it too
    VkSampler sampler = VK_NULL_HANDLE;        // comparison sampler of both maps
    VkImage sunMap = VK_NULL_HANDLE;           // the helicopters seen from the sun
    VkDeviceMemory sunMapMemory = VK_NULL_HANDLE;
    VkImageView sunMapView = VK_NULL_HANDLE;
    VkFramebuffer sunFramebuffer = VK_NULL_HANDLE;
    VkImage discMap = VK_NULL_HANDLE;          // the rotor discs seen from the sun
    VkDeviceMemory discMapMemory = VK_NULL_HANDLE;
    VkImageView discMapView = VK_NULL_HANDLE;
    VkFramebuffer discFramebuffer = VK_NULL_HANDLE;
    // The passes' own set: the object and light blocks and the rotor-disc texture, but not the maps.
    // A map bound for reading while it is the pass's target makes lavapipe end its pass at every bind.
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;  // the passes' set and the model texture set
    VkPipeline pipeline = VK_NULL_HANDLE;              // the helicopters into the sun's map
    VkPipeline discPipeline = VK_NULL_HANDLE;          // the rotor discs into the disc map
    // Throttle: after each reset the next three frames render the sun's map.
    uint32_t lastUpdateTicks = 0;  // SDL ms tick of the last reset
    int passesSinceUpdate = 0;     // sun-map passes since that reset
    // The part of the sun's map (its clip square: least x, least y, most x, most y) the helicopters may
    // cover, with the filter's reach: as this frame draws them, and as the map holds them from its last
    // pass (the whole map before the first). The ground takes the helicopter's shadow only under these.
    glm::vec4 frameCasterArea{-1.0f, -1.0f, 1.0f, 1.0f};
    glm::vec4 heldCasterArea{-1.0f, -1.0f, 1.0f, 1.0f};
};
