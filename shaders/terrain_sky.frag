#version 450
// Sky: the generated sky cube along the view ray, the sun disc on top.
#include "terrain_common.glsl"

layout(location = 0) in vec3 ray;
layout(location = 0) out vec4 outColour;

void main() {
    vec3 d = normalize(ray);
    vec3 c = skyRadiance(d, 0.0);
    float s = dot(d, towardSun());
    c += u.sunColour * (smoothstep(0.9995, 0.99985, s) * 8.0);
    outColour = finalColour(c / max(u.exposure, 1e-3), 1.0);
}
