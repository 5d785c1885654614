#version 450
// Tree cards: the painted side view cut out by its alpha (the crown's shading is in the painting), lit
// by the sun with the trees' shadows and faded into the haze.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tint;
layout(location = 4) in vec4 fog;
layout(location = 0) out vec4 outColour;

void main() {
    if (MIRRORED == 1 && worldPos.y < u.waterLevel) discard;
    vec4 albedo = texture(treeCards, uv);
    if (albedo.a < 0.5) discard;
    vec3 n = normalize(normal);
    float shadow = treeShadow(worldPos + n * 0.3);
    vec3 radiance = albedo.rgb * tint * lighting(n, mix(1.0, shadow, 0.85), 1.0);
    outColour = finalColour(applyFog(radiance, fog), 1.0);
}
