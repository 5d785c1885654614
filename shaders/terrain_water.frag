#version 450
// Water: the mirrored landscape (and helicopter) from the reflection image, mixed with the water body
// by the Fresnel term; ripples and, on the coast, the ocean's slopes bend the normal; shallow water
// near the shore shows the ground beneath; the sun glitters; splash rings spread from impacts.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in vec2 oceanUv;
layout(location = 2) in float oceanFade;
layout(location = 3) in vec4 fog;
layout(location = 4) flat in float liveRings;  // rings [0, liveRings) may be spreading
layout(location = 5) in vec4 reflectionClip;
layout(location = 0) out vec4 outColour;

// The reflection image holds tone-mapped colour; back to radiance.
vec3 untone(vec3 c) { return -log(max(vec3(1.0) - c, vec3(1e-3))) / max(u.exposure, 1e-3); }

void main() {
    vec3 toEye = u.eyePosition - worldPos;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-3);

    // Normal: two ripple layers drifting with the wind, the ocean slopes and the splash rings.
    vec2 drift = u.windOffset * 0.02 + u.windDirection * u.time * 0.03;
    vec3 r1 = texture(rippleTexture, worldPos.xz * 0.11 + drift).rgb;
    vec2 slope = (r1.xy - 0.5) * 2.0;
    if (LIGHTER == 0) {
        vec3 r2 = texture(rippleTexture, worldPos.xz * 0.031 - drift * 0.7).rgb;
        slope += (r2.xy - 0.5) * 1.2;
    }
    slope *= (0.15 + 0.35 * u.windStrength) / (1.0 + dist * 0.01);
    if (OCEAN == 1) {
        vec3 s = texture(oceanImages, vec3(oceanUv, 1.0)).xyz;
        slope += s.xy * oceanFade;
    }
    const int rings = int(liveRings + 0.5);
    for (int i = 0; i < rings; ++i) {
        vec4 ring = u.splashRings[i];  // a spent ring has strength 0 and adds nothing
        vec2 d = worldPos.xz - ring.xy;
        float rd = length(d);
        float front = ring.z * 1.2;
        float wave = sin((rd - front) * 14.0) * exp(-abs(rd - front) * 4.0) * exp(-ring.z * 0.5) * max(ring.w, 0.0);
        slope += d / max(rd, 1e-3) * wave * 0.3;
    }
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));

    // Shallow water lets the ground through near the shore.
    vec2 m = (worldPos.xz - u.waterMapCentre) / (2.0 * u.waterMapHalfSize) + 0.5;
    bool mapped = all(greaterThan(m, vec2(0.0))) && all(lessThan(m, vec2(1.0)));
    float depth = mapped ? texture(waterDepthMap, m).r : float(COAST);
    if (!mapped && COAST == 0) discard;  // lakes end with their map

    float cosTheta = max(dot(v, n), 0.0);
    float m1 = 1.0 - cosTheta;
    float m2 = m1 * m1;
    float fresnel = 0.02 + 0.98 * (m2 * m2 * m1);
    // A point behind the drawn view's camera (it moved forward) takes the image's edge, as one off its side.
    vec2 screen = reflectionClip.xy / max(reflectionClip.w, 1e-4) * 0.5 + 0.5 + n.xz * 0.03;
    vec3 reflected = untone(texture(reflectionImage, clamp(screen, vec2(0.001), vec2(0.999))).rgb);
    vec3 deep = COAST == 1 ? vec3(0.004, 0.030, 0.060) : vec3(0.006, 0.025, 0.030);
    vec3 shallow = COAST == 1 ? vec3(0.05, 0.16, 0.15) : vec3(0.04, 0.08, 0.05);
    vec3 body = mix(shallow, deep, clamp(depth * 2.5, 0.0, 1.0)) * (u.skyColour + u.sunColour * 0.1);
    vec3 h = normalize(v + towardSun());
    float glitter = pow(max(dot(n, h), 0.0), 400.0) * 2.0;
    // The helicopter's shadow only matters where the sun glitters, which is a small part of the water.
    float glitterShadow = glitter > 1e-4 ? heliShadow(worldPos) : 1.0;
    vec3 radiance = mix(body, reflected, fresnel) + u.sunColour * glitter * glitterShadow;
    float foam = COAST == 1 ? smoothstep(0.06, 0.0, depth) * 0.5 : 0.0;
    radiance = mix(radiance, (u.sunColour / 3.14159 + u.skyColour) * 0.7, foam);
    float alpha = clamp(0.45 + depth * 4.0 + fresnel, 0.0, 1.0);
    outColour = finalColour(applyFog(radiance, fog), alpha);
}
