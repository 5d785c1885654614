#version 450
// Window backdrop: a strip over the window's rectangle (pixels) from the vertex index.
layout(push_constant) uniform BackdropPush {
    vec4 rect;     // x0, y0, width, height
    vec2 screen;   // swap-chain width, height
    float rounding;
    float dim;
} pc;

layout(location = 0) out vec2 pixel;

void main() {
    vec2 corner = vec2(gl_VertexIndex & 1, (gl_VertexIndex >> 1) & 1);
    pixel = pc.rect.xy + corner * pc.rect.zw;
    gl_Position = vec4(pixel / pc.screen * 2.0 - 1.0, 0.0, 1.0);
}
