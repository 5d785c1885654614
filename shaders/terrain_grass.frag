#version 450
// Grass tufts: darker at the root, sunlit tips, tinted per tuft.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in float along;
layout(location = 2) in float tint;
layout(location = 3) in vec4 fog;
layout(location = 0) out vec4 outColour;

void main() {
    vec3 albedo = mix(vec3(0.05, 0.11, 0.02), vec3(0.16, 0.22, 0.05), tint * 1.6);
    albedo *= mix(0.45, 1.1, along);
    float shadow = treeShadow(worldPos);
    vec3 n = normalize(vec3(0.0, 1.0, 0.0) + towardSun() * 0.3);
    vec3 radiance = albedo * lighting(n, shadow, 0.8);
    outColour = finalColour(applyFog(radiance, fog), 1.0);
}
