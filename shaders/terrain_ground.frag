#version 450
// Ground: the surface texture at two scales with macro noise, grass or sand by height and slope,
// rock on steep faces, wet sand at the waterline, lit by the sun with tree and helicopter shadows,
// faded into the haze with distance.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 fog;
layout(location = 3) flat in vec3 groundMean;
layout(location = 0) out vec4 outColour;
// 0: pipelines for the draws the helicopter's shadow cannot reach, which skip its map (a CPU device
// would sample it for every pixel, whatever the branch).
layout(constant_id = 7) const int HELI_SHADOW = 1;
// 0: pipelines for the draws no tree's shadow reaches, which skip the tree shadow map.
layout(constant_id = 8) const int TREE_SHADOW = 1;

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
    // The mirrored view shows only what is above the water.
    if (MIRRORED == 1 && worldPos.y < u.waterLevel) discard;
    vec3 n = normalize(normal);
    float dist = length(worldPos - u.eyePosition);

    vec3 near = texture(groundTexture, worldPos.xz * 0.25).rgb;
    vec3 mean = groundMean;
    // The lighter ground fades the close-up texture into its mean instead of into a second, coarser
    // scale: one texture read less for every ground pixel.
    vec3 far = LIGHTER == 1 ? mean : texture(groundTexture, worldPos.xz * 0.013).rgb;
    vec3 tex = mix(near, far, clamp(dist / 120.0, 0.0, 0.85));
    vec4 noise = texture(noiseTexture, worldPos.xz * 0.0021);
    vec3 detail = tex / max(vec3(luminance(mean)), vec3(1e-3));

    float height = worldPos.y - u.waterLevel;
    vec3 grass = vec3(0.070, 0.130, 0.030) * (0.75 + 0.5 * noise.r);
    vec3 dryGrass = vec3(0.150, 0.135, 0.060);
    grass = mix(grass, dryGrass, smoothstep(0.55, 0.9, noise.g) * 0.6);
    vec3 sand = vec3(0.36, 0.30, 0.20) * (0.9 + 0.2 * noise.b);
    vec3 rock = vec3(0.14, 0.13, 0.12) * (0.8 + 0.4 * noise.a);
    vec3 albedo;
    if (COAST == 1) {
        // Sand on the beach and the dunes, grass behind them.
        float inland = smoothstep(4.0, 9.0, height + 3.0 * (noise.r - 0.5)) * smoothstep(-500.0, -250.0, worldPos.x);
        albedo = mix(sand, grass, inland * 0.85);
    } else {
        albedo = grass;
        if (WATER == 1) albedo = mix(sand * 0.8, albedo, smoothstep(0.15, 1.2, height));
    }
    albedo = mix(albedo, rock, smoothstep(0.80, 0.62, n.y));
    if (WATER == 1) albedo *= mix(0.55, 1.0, smoothstep(-0.4, 0.3, height));  // wet and underwater
    float detailAmount = LIGHTER == 1 ? 0.5 : 0.8;
    albedo *= mix(vec3(1.0), clamp(detail, 0.0, 3.0), detailAmount);

    float shadow = TREE_SHADOW == 1 ? treeShadow(worldPos) : 1.0;
    if (HELI_SHADOW == 1 && dist < 60.0) shadow *= heliShadow(worldPos);  // 60: kHeliShadowGroundReach
    vec3 radiance = albedo * lighting(n, shadow, 1.0);
    outColour = finalColour(applyFog(radiance, fog), 1.0);
}
