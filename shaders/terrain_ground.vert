#version 450
// Ground: the polar terrain mesh in world units.
#include "terrain_common.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;

layout(location = 0) out vec3 worldPos;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec4 fog;
layout(location = 3) flat out vec3 groundMean;

void main() {
    worldPos = inPosition;
    normal = inNormal;
    fog = fogAt(inPosition);
    groundMean = textureLod(groundTexture, vec2(0.5), 12.0).rgb;
    gl_Position = terrainClip(inPosition);
}
