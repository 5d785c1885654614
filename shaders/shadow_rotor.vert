#version 450
// A rotor disc quad into the disc shadow map.
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;  // model units
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in uint inSlot;

layout(location = 0) out vec2 discUv;

void main() {
    gl_Position = light.lightViewProjection * object.model * vec4(inPosition, 1.0);
    discUv = inUv;
}
