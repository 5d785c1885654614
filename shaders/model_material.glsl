// Fragment side of the helicopter model: texture slots, the material palette and the surface
// classes. The texture array's size is the specialisation constant MODEL_TEXTURE_SLOTS (the device may
// allow fewer than 32); slot MODEL_TEXTURE_SLOTS - 1 holds the palette when the model has one.
layout(constant_id = 0) const int MODEL_TEXTURE_SLOTS = 28;
// 1 on a CPU device: a filtered shadow is 2 x 2 bilinear comparison taps instead of 3 x 3, over about the
// same texels, for less than half the fetches.
layout(constant_id = 1) const int FEW_SHADOW_TAPS = 0;
// 1 on a CPU device: each draw covers one slot and binds a set whose element 0 is that slot's texture. A
// CPU device runs every case of the switch below (a texture read each) for every pixel, whatever the slot.
layout(constant_id = 2) const int ONE_TEXTURE_PER_DRAW = 0;
// 1 on a CPU device: the sky's reflections read the sky cube no sharper than mip level 2. Reads in its
// large top levels land far apart from pixel to pixel and make the reflections the dearest part of the
// shader there, while a helicopter's curved surfaces mirror the sky too minified to show those levels.
layout(constant_id = 3) const int SOFT_REFLECTIONS = 0;

layout(set = 0, binding = 3) uniform samplerCube skyCube;
layout(set = 0, binding = 4) uniform sampler2DShadow sunShadowMap;
layout(set = 0, binding = 6) uniform sampler2DShadow discShadowMap;
layout(set = 1, binding = 0) uniform sampler2D modelTextures[MODEL_TEXTURE_SLOTS];

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 uv;
layout(location = 3) flat in uint slot;
layout(location = 4) in vec4 shadowPosition;
layout(location = 5) flat in vec3 sunDirection;
layout(location = 6) flat in vec3 eyePosition;

layout(location = 0) out vec4 outColour;

const int PALETTE_SLOT = MODEL_TEXTURE_SLOTS - 1;
const int CLASS_PLAIN = 0;
const int CLASS_PAINTED = 1;
const int CLASS_CARBON = 2;
const int CLASS_STEEL = 3;
const int CLASS_ALUMINIUM = 4;
const int CLASS_RUBBER = 5;
const int CLASS_BRASS = 6;

// Every index below is a constant (taken modulo the array size, so it stays inside the array however
// the constant is specialised): no dynamic indexing is needed, and a slot only reaches its case when
// it lies inside the array.
#define SLOT_CASE(k) case k: return textureGrad(modelTextures[k % MODEL_TEXTURE_SLOTS], coord, dx, dy);

vec4 sampleSlot(int s, vec2 coord, vec2 dx, vec2 dy) {
    switch (s) {
        SLOT_CASE(0) SLOT_CASE(1) SLOT_CASE(2) SLOT_CASE(3) SLOT_CASE(4) SLOT_CASE(5) SLOT_CASE(6) SLOT_CASE(7)
        SLOT_CASE(8) SLOT_CASE(9) SLOT_CASE(10) SLOT_CASE(11) SLOT_CASE(12) SLOT_CASE(13) SLOT_CASE(14) SLOT_CASE(15)
        SLOT_CASE(16) SLOT_CASE(17) SLOT_CASE(18) SLOT_CASE(19) SLOT_CASE(20) SLOT_CASE(21) SLOT_CASE(22) SLOT_CASE(23)
        SLOT_CASE(24) SLOT_CASE(25) SLOT_CASE(26) SLOT_CASE(27) SLOT_CASE(28) SLOT_CASE(29) SLOT_CASE(30) SLOT_CASE(31)
    }
    return vec4(1.0);
}

struct Surface {
    vec3 albedo;  // linear
    int materialClass;
};

// The class stored as class x 17 in an alpha byte.
int classOfAlpha(float alpha) { return clamp(int(alpha * 15.0 + 0.5), 0, 6); }

Surface surfaceAt(vec2 coord) {
    vec2 dx = dFdx(coord);
    vec2 dy = dFdy(coord);
    int s = int(slot);
    Surface surface;
    if (s >= MODEL_TEXTURE_SLOTS) {
        // No texture (or one the array cannot hold): a neutral grey plastic.
        surface.albedo = vec3(0.42);
        surface.materialClass = CLASS_PLAIN;
    } else if (s == PALETTE_SLOT) {
        vec4 entry = textureLod(modelTextures[PALETTE_SLOT], coord, 0.0);
        surface.albedo = entry.rgb;
        surface.materialClass = classOfAlpha(entry.a);
    } else {
        if (ONE_TEXTURE_PER_DRAW == 1)
            surface.albedo = textureGrad(modelTextures[0], coord, dx, dy).rgb;
        else
            surface.albedo = sampleSlot(s, coord, dx, dy).rgb;
        surface.materialClass = CLASS_PLAIN;
        if (s < 16) {
            vec4 entry = textureLod(modelTextures[PALETTE_SLOT], vec2((float(s) + 0.5) / 16.0, 0.75), 0.0);
            surface.materialClass = classOfAlpha(entry.a);
        }
    }
    return surface;
}

// The mean of a filtered shadow's comparison taps around coord: 3 x 3 taps `spread` apart, or on a CPU
// device 2 x 2 taps `fewSpread` either side of it.
float shadowTaps(sampler2DShadow map, vec2 coord, float depth, vec2 spread, vec2 fewSpread) {
    float sum = 0.0;
    if (FEW_SHADOW_TAPS == 1) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) sum += texture(map, vec3(coord + (vec2(x, y) * 2.0 - 1.0) * fewSpread, depth));
        return sum / 4.0;
    }
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(map, vec3(coord + vec2(x, y) * spread, depth));
    return sum / 9.0;
}

// Sun visibility from the shadow map: 1 lit, 0 in shadow; outside the map lit.
float sunVisibility(vec3 n, vec3 toSun, bool filtered) {
    vec3 p = shadowPosition.xyz / shadowPosition.w;
    vec2 coord = p.xy * 0.5 + 0.5;
    if (any(lessThan(coord, vec2(0.0))) || any(greaterThan(coord, vec2(1.0))) || p.z >= 1.0) return 1.0;
    float slope = clamp(1.0 - dot(n, toSun), 0.0, 1.0);
    float depth = p.z - (0.0003 + 0.0008 * slope);
    if (!filtered) return texture(sunShadowMap, vec3(coord, depth));
    vec2 texel = 1.0 / vec2(textureSize(sunShadowMap, 0));
    return shadowTaps(sunShadowMap, coord, depth, texel, texel);
}

// How much of the sun the blurred rotor discs let through: a spinning disc casts a light shadow.
float discVisibility() {
    vec3 p = shadowPosition.xyz / shadowPosition.w;
    vec2 coord = p.xy * 0.5 + 0.5;
    if (any(lessThan(coord, vec2(0.0))) || any(greaterThan(coord, vec2(1.0))) || p.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(discShadowMap, 0));
    return mix(0.8, 1.0, shadowTaps(discShadowMap, coord, p.z - 0.002, texel * 1.5, texel * 1.25));
}

const vec3 SUN_COLOUR = vec3(1.0, 0.96, 0.90) * 1.05;

// Sky light from below and above, with a little of the sky box's own colour in it.
vec3 skyAmbient(vec3 n) {
    vec3 hemisphere = mix(vec3(0.16, 0.15, 0.13), vec3(0.36, 0.42, 0.52), n.y * 0.5 + 0.5);
    vec3 sky = textureLod(skyCube, n, 6.0).rgb;
    return mix(hemisphere, sky * 0.6, 0.35);
}
