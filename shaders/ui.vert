#version 450
// Loading screen: one rectangle in window pixels, drawn as a four-corner strip from the vertex index.

layout(push_constant) uniform IntroPush {
    ivec2 screenSize;  // window, pixels
    ivec2 rectOrigin;  // rectangle's top-left corner, pixels
    ivec2 rectSize;    // pixels
    int progress;      // 0..100
} push;

// The frame's first object slot; the loading screen draws nothing from it.
layout(set = 0, binding = 0) uniform ObjectSlot {
    mat4 matrices[3];
} objectSlot;

layout(location = 0) out vec2 rectPixel;          // position inside the rectangle, pixels
layout(location = 1) flat out vec2 rectExtent;    // pixels
layout(location = 2) flat out float progressPart; // 0..1

void main() {
    vec2 corner = vec2(gl_VertexIndex & 1, (gl_VertexIndex >> 1) & 1);
    vec2 size = vec2(push.rectSize);
    vec2 pixel = vec2(push.rectOrigin) + corner * size;
    vec2 screen = max(vec2(push.screenSize), vec2(1.0));
    gl_Position = vec4(pixel / screen * 2.0 - 1.0, 0.0, 1.0);
    rectPixel = corner * size;
    rectExtent = size;
    progressPart = clamp(float(push.progress) / 100.0, 0.0, 1.0);
}
