#version 450
// Distant-tree impostors: billboard geometry in world units (the world build makes none).
#include "terrain_common.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inExtra;

layout(location = 0) out vec3 worldPos;
layout(location = 1) out vec2 uv;
layout(location = 2) out vec4 fog;

void main() {
    worldPos = inPosition;
    uv = inUv;
    fog = fogAt(inPosition);
    gl_Position = terrainClip(inPosition);
}
