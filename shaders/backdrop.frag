#version 450
// Window backdrop: the blurred frame behind the window, darkened, with rounded corners.
layout(set = 0, binding = 0) uniform sampler2D blurred;
layout(push_constant) uniform BackdropPush {
    vec4 rect;
    vec2 screen;
    float rounding;
    float dim;
} pc;

layout(location = 0) in vec2 pixel;
layout(location = 0) out vec4 outColour;

void main() {
    vec2 halfSize = pc.rect.zw * 0.5;
    vec2 q = abs(pixel - (pc.rect.xy + halfSize)) - (halfSize - vec2(pc.rounding));
    float outside = length(max(q, 0.0)) - pc.rounding;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    vec3 colour = texture(blurred, pixel / pc.screen).rgb * pc.dim;
    outColour = vec4(colour, coverage);
}
