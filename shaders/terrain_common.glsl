// The terrain shaders' shared descriptor set (set 0, bindings 0..14) and helpers. The block layout
// is std140 and matches the renderer's 560-byte TerrainUniforms record byte for byte.
layout(constant_id = 0) const int LIGHTER = 0;  // 1: the lighter path (fewer samples, no detail)
layout(constant_id = 1) const int MIRRORED = 0;  // 1: the water reflection's pipelines
// What stays fixed for an airfield is a constant of its pipelines, not a branch on the uniform block:
// a CPU device (lavapipe) rebuilds a shader on every draw whose uniform-only branches it can fold, and
// the block changes every frame. For the same reason nothing below branches on the block alone.
layout(constant_id = 2) const int OCEAN = 0;  // 1: the FFT ocean moves the coast's water (oceanFlag)
layout(constant_id = 3) const int COAST = 0;  // 1: a coast airfield (coastFlag)
layout(constant_id = 4) const int WATER = 0;  // 1: the airfield has water (waterFlag)

layout(set = 0, binding = 0) uniform TerrainBlock {
    mat4 viewProj;
    mat4 skyRayMatrix;
    mat4 shadowMatrix;
    mat4 terrainShadowMatrix;
    vec3 eyePosition;
    float time;
    vec3 sunDirection;
    float exposure;
    vec3 sunColour;
    float fogDensity;
    vec3 skyColour;
    float grassRadius;
    vec3 groundBounceColour;
    float cloudAmount;
    vec3 rotorHub;
    float downwash;
    vec2 windDirection;
    float windStrength;
    float washRadius;
    float waterLevel;
    float waterFlag;
    float reflectionFlag;
    float coastFlag;
    vec2 waterMapCentre;
    float waterMapHalfSize;
    float waterReach;
    vec2 viewportSize;
    float oceanFlag;
    float zeroPad;
    vec4 splashRings[4];
    vec2 windOffset;
    float windSpeed;
    float gustFactor;
    mat4 reflectionLookup;  // world to the clip space of the view the reflection image was drawn for
} u;

layout(set = 0, binding = 1) uniform samplerCube skyCube;
layout(set = 0, binding = 2) uniform sampler2DShadow heliShadowMap;
layout(set = 0, binding = 3) uniform sampler2DShadow discShadowMap;
layout(set = 0, binding = 4) uniform sampler2DShadow treeShadowMap;
layout(set = 0, binding = 5) uniform sampler2D groundTexture;
layout(set = 0, binding = 6) uniform sampler2D noiseTexture;
layout(set = 0, binding = 7) uniform sampler2D foliageAtlas;
layout(set = 0, binding = 8) uniform sampler2D barkTexture;
layout(set = 0, binding = 9) uniform sampler2D reflectionImage;
layout(set = 0, binding = 10) uniform sampler2D rippleTexture;
layout(set = 0, binding = 11) uniform sampler2D waterDepthMap;
// The trees' painted side views: colour with coverage, and normal (x across, y up, z towards the
// viewer, as n x 0.5 + 0.5) with ambient.
layout(set = 0, binding = 12) uniform sampler2D treeCardColours;
layout(set = 0, binding = 13) uniform sampler2D treeCardShapes;
layout(set = 0, binding = 14) uniform sampler2DArray oceanImages;

// The bake's marker: its model shadow matrix is all zero but the last column (0, 0, 10, 1). 1 while
// baking, else 0, computed without a branch.
float baking() {
    return float(u.shadowMatrix[3].z == 10.0) * float(u.shadowMatrix[0].x == 0.0) * float(u.shadowMatrix[1].y == 0.0);
}

// Direction towards the sun.
vec3 towardSun() { return -normalize(u.sunDirection); }

// The sky's radiance along a world direction (level > 0 blurs it, for fog and ambient).
vec3 skyRadiance(vec3 dir, float level) { return textureLod(skyCube, dir, level).rgb; }

// Aerial perspective at a vertex: the hazy sky's radiance towards it (rgb) and how much of it
// covers the point (a). Evaluated per vertex: the meshes are fine where the haze changes fast.
vec4 fogAt(vec3 worldPos) {
    vec3 d = worldPos - u.eyePosition;
    float dist = length(d);
    float f = 1.0 - exp(-dist * u.fogDensity);
    vec3 dir = d / max(dist, 1e-3);
    dir.y = max(dir.y, 0.02);
    return vec4(skyRadiance(normalize(dir), 4.0), clamp(f, 0.0, 1.0));
}

// The scene's radiance faded into the haze.
vec3 applyFog(vec3 radiance, vec4 fog) { return mix(radiance, fog.rgb, fog.a); }

// What goes into the colour target: tone mapped like the sky box, or the linear radiance the baked
// sky box tone maps itself.
vec4 finalColour(vec3 radiance, float alpha) {
    vec3 c = max(radiance, vec3(0.0)) * u.exposure;
    float linear = baking() * float(u.reflectionFlag < 0.5);
    return vec4(mix(vec3(1.0) - exp(-c), c, linear), alpha);
}

// Tree shadow (1 lit, 0 shadowed) at a world position.
float treeShadow(vec3 worldPos) {
    vec4 p = u.terrainShadowMatrix * vec4(worldPos, 1.0);
    vec3 s = p.xyz / p.w;
    vec2 uv = s.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 1.0;
    return texture(treeShadowMap, vec3(uv, s.z - 0.0005));
}

// The helicopter's shadow (1 lit) from the model shadow map of this frame.
float heliShadow(vec3 worldPos) {
    vec4 p = u.shadowMatrix * vec4(worldPos, 1.0);
    vec3 s = p.xyz / p.w;
    if (s.z >= 1.0 || s.z <= 0.0) return 1.0;
    vec2 uv = s.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 1.0;
    return texture(heliShadowMap, vec3(uv, s.z - 0.002));
}

// Sun and sky light on a Lambertian surface of the given normal, divided by pi (so albedo x this is
// the radiance leaving it; the sky colour already is irradiance over pi), shadow applied to the sun.
vec3 lighting(vec3 n, float shadow, float ambientOcclusion) {
    float ndl = max(dot(n, towardSun()), 0.0);
    vec3 sky = u.skyColour * (0.55 + 0.45 * n.y);
    vec3 bounce = u.groundBounceColour * (0.5 - 0.5 * n.y);
    return u.sunColour * (ndl * shadow / 3.14159) + (sky + bounce) * ambientOcclusion;
}

// A point's clip position.
vec4 terrainClip(vec3 worldPos) { return u.viewProj * vec4(worldPos, 1.0); }

// Wind sway offset for a point with a bending weight.
vec3 windSway(vec3 worldPos, float weight) {
    vec2 p = worldPos.xz * 0.05 + u.windOffset * 0.05;
    float gust = 0.6 + 0.4 * sin(p.x * 1.3 + u.time * 0.9) * sin(p.y * 1.1 + u.time * 0.7);
    float wob = sin(u.time * 2.1 + worldPos.x * 0.37 + worldPos.z * 0.23);
    float amount = weight * u.windStrength * (0.5 * gust + 0.15 * wob) * (0.6 + u.gustFactor * 0.4);
    return vec3(u.windDirection.x, 0.0, u.windDirection.y) * amount;
}
