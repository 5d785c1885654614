#version 450
// Trees into the terrain shadow map, seen from the sun.
#include "terrain_common.glsl"
#include "terrain_tree_common.glsl"

layout(location = 0) out vec2 uv;
layout(location = 1) out float leaf;

void main() {
    vec3 n;
    // Pulled in a little along the normal: the trunk's own shadow starts below its surface.
    vec3 p = treeWorldPosition(n) - n * 0.02;
    uv = inUv;
    leaf = inLeafAmbientSway.x;
    gl_Position = u.terrainShadowMatrix * vec4(p, 1.0);
}
