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
layout(location = 1) flat out float alpha;
layout(location = 2) flat out vec2 phaseTurn;  // cos and sin of the particle's phase angle
layout(location = 3) flat out int kind;

void main() {
    corner = inCorner;
    alpha = inAlpha;  // the same at every corner of a particle
    float turn = inPhase * 6.2831853;
    phaseTurn = vec2(cos(turn), sin(turn));
    kind = int(inKind + 0.5);
    gl_Position = pc.viewProjection * vec4(inPosition, 1.0);
}
