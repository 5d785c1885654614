#version 450
// Helicopter model, detailed lighting: sun with filtered shadows (and the rotor discs' light shadow),
// sky ambient, and a specular response per material class: glossy clear-coated paint, resin-coated
// carbon, brushed aluminium, polished steel, brass, matt rubber.
#include "model_material.glsl"

const float PI = 3.14159265;

struct ClassLook {
    float roughness;   // base layer
    float metal;       // 1: the albedo is the reflectance
    float coat;        // strength of a smooth clear coat over the base
    float diffuseGain;
};

ClassLook lookOf(int materialClass) {
    switch (materialClass) {
        case CLASS_PAINTED: return ClassLook(0.38, 0.0, 1.0, 1.0);
        case CLASS_CARBON: return ClassLook(0.45, 0.0, 0.7, 0.9);
        case CLASS_STEEL: return ClassLook(0.20, 1.0, 0.0, 1.0);
        case CLASS_ALUMINIUM: return ClassLook(0.34, 1.0, 0.0, 1.0);
        case CLASS_RUBBER: return ClassLook(0.90, 0.0, 0.0, 0.85);
        case CLASS_BRASS: return ClassLook(0.28, 1.0, 0.0, 1.0);
        default: return ClassLook(0.60, 0.0, 0.15, 1.0);
    }
}

float ggx(float nDotH, float roughness) {
    float a = roughness * roughness;
    float a2 = a * a;
    float d = nDotH * nDotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Mip level of a sky reflection; see SOFT_REFLECTIONS.
float reflectionLod(float lod) { return SOFT_REFLECTIONS == 1 ? max(lod, 2.0) : lod; }

vec3 fresnel(vec3 f0, float cosTheta) { return f0 + (1.0 - f0) * pow(1.0 - cosTheta, 5.0); }

// Specular light of one smooth lobe (normalised GGX with a simple visibility term).
vec3 lobe(vec3 f0, float roughness, float nDotL, float nDotV, float nDotH, float vDotH) {
    float vis = 0.25 / max(mix(nDotL, 1.0, roughness * 0.5) * mix(nDotV, 1.0, roughness * 0.5), 0.05);
    return ggx(nDotH, roughness) * vis * fresnel(f0, vDotH) * nDotL;
}

void main() {
    Surface surface = surfaceAt(uv);
    ClassLook look = lookOf(surface.materialClass);

    vec3 n = normalize(worldNormal);
    vec3 v = normalize(eyePosition - worldPosition);
    if (dot(n, v) < 0.0) n = normalize(n - 1.01 * dot(n, v) * v);  // silhouettes of thin parts
    vec3 l = -normalize(sunDirection);
    vec3 h = normalize(l + v);
    float nDotL = max(dot(n, l), 0.0);
    float nDotV = max(dot(n, v), 1e-3);
    float nDotH = max(dot(n, h), 0.0);
    float vDotH = max(dot(v, h), 0.0);

    float sun = nDotL > 0.0 ? sunVisibility(n, l, true) * discVisibility() : 0.0;
    vec3 sunLight = SUN_COLOUR * sun;

    vec3 albedo = surface.albedo;
    vec3 f0 = mix(vec3(0.04), albedo, look.metal);
    vec3 diffuseColour = albedo * (1.0 - look.metal) * look.diffuseGain;

    vec3 colour = diffuseColour * (sunLight * nDotL + skyAmbient(n));
    colour += sunLight * lobe(f0, look.roughness, nDotL, nDotV, nDotH, vDotH);

    // Reflections of the sky: sharp on metal and clear coat, blurred on rough surfaces.
    vec3 r = reflect(-v, n);
    float horizon = clamp(1.0 + dot(r, n), 0.0, 1.0);
    vec3 envBase = textureLod(skyCube, r, reflectionLod(look.roughness * 7.0)).rgb * horizon;
    vec3 envFresnel = f0 + (max(vec3(1.0 - look.roughness), f0) - f0) * pow(1.0 - nDotV, 5.0);
    colour += envBase * envFresnel * mix(0.3, 1.0, look.metal);
    if (look.coat > 0.0) {
        float coatFresnel = 0.04 + 0.96 * pow(1.0 - nDotV, 5.0);
        vec3 envCoat = textureLod(skyCube, r, reflectionLod(0.5)).rgb * horizon;
        colour += look.coat * (envCoat * coatFresnel * 0.5 +
                               sunLight * lobe(vec3(0.04), 0.08, nDotL, nDotV, nDotH, vDotH));
    }
    outColour = vec4(colour, 1.0);
}
