#version 450
// Water surface: a polar grid around the eye made from the vertex index alone, WATER_SEGMENTS by
// WATER_RINGS quads (192 x 240; 96 x 120 on a CPU device), its rings growing geometrically out to the
// far edge of the water. The index is a point of the (WATER_SEGMENTS + 1) x (WATER_RINGS + 1) lattice
// (column-major, the last column closing the circle); the renderer's index list (waterGridIndices)
// keeps each segment's quads consecutive, inner ring first, so a draw of an index range is a wedge and
// only the segments in view are drawn. On the coast the FFT ocean displaces it.
#include "terrain_common.glsl"

layout(location = 0) out vec3 worldPos;
layout(location = 1) out vec2 oceanUv;
layout(location = 2) out float oceanFade;
layout(location = 3) out vec4 fog;
// 1 + the index of the last splash ring still spreading, 0 when none: the fragment stage loops over
// that many rings only, which is the same sum (a spent ring adds nothing) without a CPU device
// evaluating four rings for every pixel of water while nothing splashes.
layout(location = 4) flat out float liveRings;
// Where the reflection image holds this point's mirrored scene: the point in the clip space of the
// view the image was drawn for (this frame's, or the frame before's when that image is sampled again).
layout(location = 5) out vec4 reflectionClip;

layout(constant_id = 5) const int WATER_SEGMENTS = 192;
layout(constant_id = 6) const int WATER_RINGS = 240;
const float kInnerRadius = 0.25;

float ringRadius(int ring, float outer) {
    if (ring <= 0) return 0.0;
    float f = pow(outer / kInnerRadius, 1.0 / float(WATER_RINGS - 1));
    return kInnerRadius * pow(f, float(ring - 1));
}

void main() {
    int column = gl_VertexIndex / (WATER_RINGS + 1);
    int ring = gl_VertexIndex - column * (WATER_RINGS + 1);
    vec2 centre = u.eyePosition.xz;
    float outer = max(u.waterReach + length(centre - u.waterMapCentre) + 10.0, 50.0);
    float r = ringRadius(ring, outer);
    float a = float(column) * (6.28318530718 / float(WATER_SEGMENTS));
    vec3 p = vec3(centre.x + r * cos(a), u.waterLevel, centre.y + r * sin(a));

    oceanUv = p.xz / 160.0;
    oceanFade = 0.0;
    if (OCEAN == 1) {
        // Waves calm down towards the shore (the depth map) and fade out far away.
        vec2 m = (p.xz - u.waterMapCentre) / (2.0 * u.waterMapHalfSize) + 0.5;
        float depth = (all(greaterThan(m, vec2(0.0))) && all(lessThan(m, vec2(1.0)))) ? textureLod(waterDepthMap, m, 0.0).r : 1.0;
        float eyeDist = length(p.xz - centre);
        oceanFade = clamp(depth * 3.0, 0.15, 1.0) * (1.0 - smoothstep(600.0, 3000.0, eyeDist));
        vec3 d = textureLod(oceanImages, vec3(oceanUv, 0.0), 0.0).xyz;
        p += vec3(d.x, d.y, d.z) * oceanFade;
    }
    worldPos = p;
    liveRings = 0.0;
    for (int i = 0; i < 4; ++i) liveRings = max(liveRings, float(i + 1) * float(u.splashRings[i].w > 0.0));
    fog = fogAt(p);
    reflectionClip = u.reflectionLookup * vec4(p, 1.0);
    gl_Position = terrainClip(p);
}
