#version 450
// Sky box with sun bloom: the sky cube plus a soft glow around the sun and a bright core.
#include "skybox_common.glsl"

void main() {
    vec3 d = normalize(direction);
    vec3 colour = skyColour(d);
    float toward = max(dot(d, sky.towardSun), 0.0);
    vec3 warm = vec3(1.0, 0.93, 0.78);
    colour += warm * (0.22 * pow(toward, 24.0) + 0.5 * pow(toward, 900.0));
    outColour = vec4(min(colour, vec3(1.0)), 1.0);
}
