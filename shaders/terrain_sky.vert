#version 450
// Sky behind the landscape: one full-screen triangle at the far plane; the view ray comes from the
// inverse of the rotation-only view-projection.
#include "terrain_common.glsl"

layout(location = 0) out vec3 ray;

void main() {
    vec2 p = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2)) * 2.0 - 1.0;
    gl_Position = vec4(p, 1.0, 1.0);
    vec4 w = u.skyRayMatrix * vec4(p, 1.0, 1.0);
    ray = w.xyz / w.w;
}
