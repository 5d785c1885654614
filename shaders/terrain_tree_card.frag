#version 450
// Tree cards: the painted side view cut out by its coverage and lit as the trees are, from its painted
// normals and ambient, with the trees' shadows, faded into the haze.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) flat in vec2 facing;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tint;
layout(location = 4) in vec4 fog;
layout(location = 5) flat in float crownRadius;
layout(location = 0) out vec4 outColour;

void main() {
    if (MIRRORED == 1 && worldPos.y < u.waterLevel) discard;
    vec4 albedo = texture(treeCardColours, uv);
    if (albedo.a < 0.5) discard;
    vec4 shape = texture(treeCardShapes, uv);
    vec3 local = shape.xyz * 2.0 - 1.0;
    vec3 n = normalize(vec3(facing.y, 0.0, -facing.x) * local.x + vec3(0.0, local.y, 0.0) +
                       vec3(facing.x, 0.0, facing.y) * local.z);
    // The card stands inside its own crown: the shadow is looked up on the crown's sunward side, so
    // only other trees shade it.
    float shadow = treeShadow(worldPos + towardSun() * crownRadius);
    vec3 radiance = albedo.rgb * tint * lighting(n, mix(1.0, shadow, 0.85), shape.a);
    outColour = finalColour(applyFog(radiance, fog), 1.0);
}
