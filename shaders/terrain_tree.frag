#version 450
// Trees: foliage from the atlas (cut out by its alpha; with multisampling the alpha goes to the
// coverage), bark from its texture. Nothing is culled and cards are lit from the side they are seen
// from, so a tube or card whose faces wind either way keeps all of them.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tint;
layout(location = 4) in vec2 leafAmbient;
layout(location = 5) in vec4 fog;
layout(location = 0) out vec4 outColour;

void main() {
    if (MIRRORED == 1 && worldPos.y < u.waterLevel) discard;
    bool leaf = leafAmbient.x > 0.5;
    vec4 albedo = leaf ? texture(foliageAtlas, uv) : vec4(texture(barkTexture, uv).rgb, 1.0);
    if (albedo.a < 0.5) discard;
    vec3 n = normalize(normal);
    if (leaf && !gl_FrontFacing) n = -n;
    if (leaf) n = normalize(n + vec3(0.0, 0.6, 0.0));  // foliage scatters light softly
    float shadow = treeShadow(worldPos + n * 0.3);
    vec3 radiance = albedo.rgb * tint * lighting(n, mix(1.0, shadow, 0.85), leafAmbient.y);
    outColour = finalColour(applyFog(radiance, fog), 1.0);
}
