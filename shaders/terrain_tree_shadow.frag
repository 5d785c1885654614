#version 450
// Trees into the terrain shadow map: foliage cut out by the atlas alpha.
#include "terrain_common.glsl"

layout(location = 0) in vec2 uv;
layout(location = 1) in float leaf;

void main() {
    if (leaf > 0.5 && texture(foliageAtlas, uv).a < 0.5) discard;
}
