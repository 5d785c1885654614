#version 450
// Trees: instanced meshes (bark tubes and foliage cards).
#include "terrain_common.glsl"
#include "terrain_tree_common.glsl"

layout(location = 0) out vec3 worldPos;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 uv;
layout(location = 3) out vec3 tint;
layout(location = 4) out vec2 leafAmbient;
layout(location = 5) out vec4 fog;

void main() {
    vec3 n;
    worldPos = treeWorldPosition(n);
    normal = n;
    uv = inUv;
    tint = inYawTint.yzw;
    leafAmbient = inLeafAmbientSway.xy;
    fog = fogAt(worldPos);
    gl_Position = terrainClip(worldPos);
}
