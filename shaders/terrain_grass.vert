#version 450
// Grass tufts: one triangle strip of 7 vertices per instance (a tapering blade pair), bent by the
// wind and pushed away by the rotor's downwash.
#include "terrain_common.glsl"

layout(location = 0) in vec4 inPositionHeight;  // position, height
layout(location = 1) in vec4 inWidthYawTintRandom;

layout(location = 0) out vec3 worldPos;
layout(location = 1) out float along;  // 0 at the root, 1 at the tip
layout(location = 2) out float tint;
layout(location = 3) out vec4 fog;

void main() {
    vec3 base = inPositionHeight.xyz;
    float h = inPositionHeight.w;
    float w = inWidthYawTintRandom.x;
    float yaw = inWidthYawTintRandom.y;
    tint = inWidthYawTintRandom.z;
    float rnd = inWidthYawTintRandom.w;
    int i = gl_VertexIndex;
    float level = float(i / 2) / 3.0;           // 0, 0, 1/3, 1/3, 2/3, 2/3, 1
    float side = (i == 6) ? 0.0 : ((i & 1) == 0 ? -0.5 : 0.5);
    along = level;
    float taper = 1.0 - level;
    vec3 across = vec3(cos(yaw), 0.0, sin(yaw));
    vec3 p = base + across * (side * w * taper) + vec3(0.0, h * level, 0.0);
    vec3 bend = windSway(base, h * level * level * 0.8);
    bend += vec3(cos(yaw + 1.57), 0.0, sin(yaw + 1.57)) * (h * level * level * (rnd - 0.5) * 0.6);
    vec3 fromHub = base - u.rotorHub;
    float hubDist = length(fromHub.xz);
    // Zero outside the wash radius and without downwash (no branch on the block, see terrain_common).
    float reach = max(1.0 - hubDist / max(u.washRadius, 1e-3), 0.0);
    float push = max(u.downwash, 0.0) * reach * (0.8 + 0.2 * sin(u.time * 23.0 + rnd * 40.0));
    bend += vec3(fromHub.x, 0.0, fromHub.z) / max(hubDist, 0.05) * (h * level * push);
    bend.y -= h * level * push * 0.4;
    p += bend;
    float fade = smoothstep(u.grassRadius, u.grassRadius * 0.8, length(base.xz - u.eyePosition.xz));
    p.y -= (1.0 - fade) * h;  // tufts sink into the ground towards the disc's edge
    worldPos = p;
    fog = fogAt(p);
    gl_Position = terrainClip(p);
}
