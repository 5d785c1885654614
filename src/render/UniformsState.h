#pragma once
// The per-frame uniforms' state (app_uniforms.cpp): per frame slot the object and light uniform
// buffers (kept mapped) with their CPU copies, the camera-side snapshot they are built from (remote
// pilots and who is drawn where) and the rotor coning carried between frames. Held by the
// application object as `uniforms`.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

#include "net/RemotePilot.h"
#include "render/FrameSlots.h"
#include "render/LightUniforms.h"
#include "render/ObjectUniforms.h"

// Bytes of the per-frame light block (LightUniforms).
inline constexpr VkDeviceSize kLightUniformSize = 224;
// Per-object uniform slots of one frame.
inline constexpr uint32_t kObjectUniformSlots = 80;

struct UniformsState {
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> objectBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> objectMemories{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> objectMapped{};
    std::array<VkBuffer, MAX_FRAMES_IN_FLIGHT> lightBuffers{};
    std::array<VkDeviceMemory, MAX_FRAMES_IN_FLIGHT> lightMemories{};
    std::array<void*, MAX_FRAMES_IN_FLIGHT> lightMapped{};
    uint32_t objectSize = 0;    // bytes of one ObjectUniforms slot
    uint32_t objectStride = 0;  // bytes between slots (the device's offset alignment)
    std::array<ObjectUniforms, kObjectUniformSlots> objectSlots{};  // CPU copy of the frame's object slots
    LightUniforms light;                      // CPU copy of the frame's light block
    float rotorConingAngle = 0.0f;            // own rotor's coning, radians
    float rotorConingRate = 0.0f;             // its rate, radians per second
    float swashTiltSlopes[2] = {0.0f, 0.0f};  // tan(0.1 swashRoll), -tan(0.1 swashPitch)
    std::vector<RemotePilot> remotePilots;    // this frame's snapshot, at most 7
    std::vector<bool> remoteShadowVisible;    // per remote pilot: drawn into the shadow maps
    std::vector<bool> remoteViewVisible;      // per remote pilot: drawn in the main pass
    bool ownHeliHidden = false;               // the own helicopter is left out of every pass
    uint64_t previousCounter = 0;             // performance counter of the previous update, 0 = none
};
