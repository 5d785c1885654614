#version 450
// Backdrop blur: a 13-tap soft blur of the finished frame into the quarter-size target.
layout(set = 0, binding = 0) uniform sampler2D source;
layout(push_constant) uniform BlurPush {
    vec2 texel;  // 1 / swap-chain width, 1 / swap-chain height
} pc;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
            float w = exp(-float(x * x + y * y) / 8.0);
            sum += texture(source, uv + vec2(x, y) * pc.texel * 3.0).rgb * w;
            weights += w;
        }
    }
    outColour = vec4(sum / weights, 1.0);
}
