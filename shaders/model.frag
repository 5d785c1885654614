#version 450
// Helicopter model, plain lighting: sun with a single shadow lookup, sky ambient and one highlight
// whose sharpness follows the material class.
#include "model_material.glsl"

void main() {
    Surface surface = surfaceAt(uv);
    vec3 n = normalize(worldNormal);
    vec3 v = normalize(eyePosition - worldPosition);
    vec3 l = -normalize(sunDirection);
    float nDotL = max(dot(n, l), 0.0);
    float sun = nDotL > 0.0 ? sunVisibility(n, l, false) : 0.0;

    float shininess = 24.0;
    float strength = 0.12;
    float metal = 0.0;
    if (surface.materialClass == CLASS_PAINTED) { shininess = 90.0; strength = 0.45; }
    else if (surface.materialClass == CLASS_CARBON) { shininess = 60.0; strength = 0.3; }
    else if (surface.materialClass == CLASS_STEEL) { shininess = 120.0; strength = 0.8; metal = 0.7; }
    else if (surface.materialClass == CLASS_ALUMINIUM) { shininess = 50.0; strength = 0.5; metal = 0.5; }
    else if (surface.materialClass == CLASS_RUBBER) { shininess = 8.0; strength = 0.03; }
    else if (surface.materialClass == CLASS_BRASS) { shininess = 80.0; strength = 0.7; metal = 0.6; }

    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * strength * sun * step(0.0, nDotL);
    vec3 specularColour = mix(vec3(1.0), surface.albedo, metal);
    vec3 colour = surface.albedo * (1.0 - 0.5 * metal) * (SUN_COLOUR * nDotL * sun + skyAmbient(n)) +
                  specularColour * highlight * SUN_COLOUR;
    outColour = vec4(colour, 1.0);
}
