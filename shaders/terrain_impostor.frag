#version 450
// Distant-tree impostors: the pre-lit colour picture cut out by its alpha.
#include "terrain_common.glsl"

layout(location = 0) in vec3 worldPos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 fog;
layout(location = 0) out vec4 outColour;

void main() {
    vec4 c = texture(impostorColour, uv);
    if (c.a < 0.5) discard;
    outColour = finalColour(applyFog(c.rgb * lighting(vec3(0.0, 1.0, 0.0), 1.0, 1.0), fog), 1.0);
}
