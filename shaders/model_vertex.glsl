// Vertex stage of the helicopter model pipelines; REFLECTION selects the water reflection's camera.
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;  // model units
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in uint inSlot;      // texture slot; at or past the array size: untextured

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 uv;
layout(location = 3) flat out uint slot;
layout(location = 4) out vec4 shadowPosition;  // sun shadow-map clip space
layout(location = 5) flat out vec3 sunDirection;
layout(location = 6) flat out vec3 eyePosition;

void main() {
    vec4 world = object.model * vec4(inPosition, 1.0);
#if REFLECTION
    gl_Position = light.reflectionViewProjection * world;
#else
    gl_Position = object.mvp * vec4(inPosition, 1.0);
#endif
    worldPosition = world.xyz;
    worldNormal = mat3(object.normalMatrix) * inNormal;
    uv = inUv;
    slot = inSlot;
    shadowPosition = light.lightViewProjection * world;
    sunDirection = light.sunDirection;
    eyePosition = light.cameraPosition;
}
