#version 450
// Tree cards: each tree as one quad of its kind's painted side view, stood on its base point and
// turned about the vertical towards the eye.
#include "terrain_common.glsl"
#include "terrain_tree_common.glsl"

layout(location = 0) out vec3 worldPos;
layout(location = 1) flat out vec2 facing;    // (x, z) towards the eye
layout(location = 2) out vec2 uv;
layout(location = 3) out vec3 tint;
layout(location = 4) out vec4 fog;
layout(location = 5) flat out float crownRadius;  // world units

void main() {
    vec3 base = inBaseScale.xyz;
    vec2 toEye = u.eyePosition.xz - base.xz;
    float d = length(toEye);
    facing = d > 1e-3 ? toEye / d : vec2(0.0, 1.0);
    vec3 across = vec3(facing.y, 0.0, -facing.x);
    worldPos = base + (across * inPosition.x + vec3(0.0, inPosition.y, 0.0)) * inBaseScale.w;
    uv = inUv;
    tint = inYawTint.yzw;
    crownRadius = abs(inPosition.x) * inBaseScale.w;
    fog = fogAt(worldPos);
    gl_Position = terrainClip(worldPos);
}
