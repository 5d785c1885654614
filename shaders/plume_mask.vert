#version 450
// Exhaust plume mask: four clip-space corners in strip order from the push constants.
layout(push_constant) uniform PlumePush {
    vec4 corners[4];
} pc;

void main() { gl_Position = pc.corners[gl_VertexIndex & 3]; }
