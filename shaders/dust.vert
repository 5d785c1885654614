#version 450
// Particle quads (dust, snow, smoke, spray): world-space corners made by the particle builder.
layout(push_constant) uniform DustPush {
    mat4 viewProjection;
} pc;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inCorner;
layout(location = 2) in float inAlpha;
layout(location = 3) in float inPhase;
layout(location = 4) in float inKind;

layout(location = 0) out vec2 corner;
layout(location = 1) out float alpha;
layout(location = 2) out float phase;
layout(location = 3) flat out int kind;

void main() {
    corner = inCorner;
    alpha = inAlpha;
    phase = inPhase;
    kind = int(inKind + 0.5);
    gl_Position = pc.viewProjection * vec4(inPosition, 1.0);
}
