#version 450
// Sky box: the cube around the eye, turned by the view only; the cube corner is the world direction
// the sky cube is sampled in, so neighbouring faces meet without a seam.
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;

layout(location = 0) out vec3 direction;
layout(location = 1) flat out vec3 towardSun;

void main() {
    direction = inPosition;
    towardSun = -normalize(light.sunDirection);
    vec4 clip = light.skyViewProjection * vec4(inPosition, 1.0);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);  // at the far end of the depth range
}
