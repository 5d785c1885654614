#version 450
// A spinning rotor casts a partial shadow: the round disc is kept where a screen-door pattern
// (denser where the disc texture is denser) says so; the lookups filter it into a soft half-shadow.
layout(set = 0, binding = 5) uniform sampler2D rotorDisc;

layout(location = 0) in vec2 discUv;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec2 p = discUv * 2.0 - 1.0;
    if (dot(p, p) > 1.0) discard;
    float density = clamp(texture(rotorDisc, discUv).a * 1.6, 0.0, 0.75);
    if (hash(floor(gl_FragCoord.xy)) >= density) discard;
}
