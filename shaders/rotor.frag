#version 450
// Rotor disc, plain lighting: the flat main disc shown above 0.9 of the reference rotor speed.
#include "rotor_fragment.glsl"

void main() {
    vec4 c = discSample();
    if (c.a <= 0.002) discard;
    outColour = vec4(c.rgb, min(c.a * discDensity(length(discUv * 2.0 - 1.0)), 0.25));
}
