#version 450
// Sky box: the cube around the eye, turned by the view only; the cube corner is the world direction
// the sky cube is sampled in, so neighbouring faces meet without a seam.
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;

// What every sky box fragment shader reads, and nothing more: the sun for the bloom variant comes from
// the push constants, so the plain variant takes the same outputs.
layout(location = 0) out vec3 direction;
layout(location = 1) out vec2 faceUv;      // the corner's coordinates in its face, 0..1
layout(location = 2) flat out int faceLayer;

// The mesh lists its faces as -z, -x, +x, +z, +y, -y, six corners each; these are their layers in
// the cube (+x, -x, +y, -y, +z, -z).
const int LAYER_OF_FACE[6] = int[6](5, 1, 0, 4, 2, 3);

// A corner's face coordinates by the cube map's face rules (s, t from the two minor axes over the
// major one, which is +-1 on every corner of its face).
vec2 faceCoordinates(int layer, vec3 p) {
    switch (layer) {
        case 0: return vec2(-p.z, -p.y);
        case 1: return vec2(p.z, -p.y);
        case 2: return vec2(p.x, p.z);
        case 3: return vec2(p.x, -p.z);
        case 4: return vec2(p.x, -p.y);
        default: return vec2(-p.x, -p.y);
    }
}

void main() {
    direction = inPosition;
    faceLayer = LAYER_OF_FACE[gl_VertexIndex / 6];
    faceUv = faceCoordinates(faceLayer, inPosition) * 0.5 + 0.5;
    vec4 clip = light.skyViewProjection * vec4(inPosition, 1.0);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);  // at the far end of the depth range
}
