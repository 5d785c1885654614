// Fragment stage of the rotor discs: the round, translucent blur of the spinning blades, lit by the
// sun from either side.
layout(set = 0, binding = 5) uniform sampler2D rotorDisc;

layout(location = 0) in vec2 discUv;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) flat in vec3 sunDirection;

layout(location = 0) out vec4 outColour;

const vec3 SUN_COLOUR = vec3(1.0, 0.96, 0.90) * 1.05;
const vec3 SKY_LIGHT = vec3(0.36, 0.40, 0.46);

// A spinning rotor hides little of what lies behind it, least near the hub, where the picture's
// blade roots would otherwise veil the fuselage under the disc.
float discDensity(float radius) { return mix(0.08, 0.3, smoothstep(0.12, 0.45, radius)); }

// The disc's colour and coverage at discUv (coverage 0 outside the round disc).
vec4 discSample() {
    vec2 p = discUv * 2.0 - 1.0;
    float r2 = dot(p, p);
    if (r2 > 1.0) return vec4(0.0);
    vec4 texel = texture(rotorDisc, discUv);
    vec3 n = normalize(worldNormal);
    float sunSide = abs(dot(n, -normalize(sunDirection)));
    texel.rgb *= SUN_COLOUR * (0.25 + 0.45 * sunSide) + SKY_LIGHT * 0.6;
    return texel;
}
