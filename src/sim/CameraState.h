#pragma once
// The pilot's view. The renderer writes the matrices every frame; the frame loop writes the follow
// distance and the followed pilot.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct CameraState {
    glm::vec3 eye{0.0f, 5.0f, 0.0f};  // the pilot's eye position, world units
    glm::mat4 view{1.0f};             // view matrix, column-major
    glm::mat4 projection{1.0f};       // projection matrix, column-major; written by the renderer before use
    float fovScale = 1.0f;            // adaptive zoom factor applied to fieldOfView (1 = none)
    float followDistance = 0.0f;      // eye to followed helicopter, world units; written every pass
    float fieldOfView = 45.0f;        // vertical field of view, degrees
    bool camAdaptive = true;          // cam_adaptive
    float camSpeed = 300.0f;          // cam_speed, degrees per second
    int32_t followedPilot = 0;        // id of the followed remote pilot, 0 = the own helicopter
};
