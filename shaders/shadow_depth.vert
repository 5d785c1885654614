#version 450
// Helicopter parts into the sun's shadow map (depth only).
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;  // model units
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in uint inSlot;

void main() { gl_Position = light.lightViewProjection * object.model * vec4(inPosition, 1.0); }
