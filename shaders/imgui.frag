#version 450
// User interface: vertex colour times the bound texture (the font atlas or a picture).

layout(set = 0, binding = 0) uniform sampler2D uiTexture;

layout(location = 0) in vec4 colour;
layout(location = 1) in vec2 uv;

layout(location = 0) out vec4 outColour;

void main() {
    outColour = colour * texture(uiTexture, uv);
}
