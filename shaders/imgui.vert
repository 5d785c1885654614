#version 450
// User interface: the library's draw-data vertices (pixel position, atlas or picture coordinate,
// packed colour) mapped to clip space by a scale and a translation.

layout(push_constant) uniform UiTransform {
    vec2 scale;      // 2 / display size
    vec2 translate;  // -1 - display origin * scale
} transform;

layout(location = 0) in vec2 inPosition;  // UI pixels
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inColour;    // R8G8B8A8_UNORM

layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 uv;

void main() {
    colour = inColour;
    uv = inUv;
    gl_Position = vec4(inPosition * transform.scale + transform.translate, 0.0, 1.0);
}
