#pragma once
// The rotor discs' state (src/scene/scene_heli_draw.cpp, app_scene.cpp): the main and tail disc quads
// placed in the model's frame, the blurred main-rotor mesh and the model's rotor_disk.png. Held by
// the application object as `rotorDiscs`.
#include <vulkan/vulkan.h>

#include <cstdint>

struct RotorDiscsState {
    VkBuffer mainQuadBuffer = VK_NULL_HANDLE;  // six vertices
    VkDeviceMemory mainQuadMemory = VK_NULL_HANDLE;
    VkBuffer tailQuadBuffer = VK_NULL_HANDLE;  // six vertices
    VkDeviceMemory tailQuadMemory = VK_NULL_HANDLE;
    VkBuffer meshBuffer = VK_NULL_HANDLE;  // the disc mesh of the model in Settings
    VkDeviceMemory meshMemory = VK_NULL_HANDLE;
    uint32_t meshVertexCount = 0;
    VkImage image = VK_NULL_HANDLE;  // ./model/<model>/rotor_disk.png
    VkDeviceMemory imageMemory = VK_NULL_HANDLE;
    VkImageView imageView = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};
