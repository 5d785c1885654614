// Vertex stage of the rotor-disc pipelines. DETAILED: the disc mesh or tail quad shaped by the push
// constants (coning and tilt of the main disc); otherwise the flat main disc quad. REFLECTION: the
// water reflection's camera.
#include "scene_blocks.glsl"

layout(location = 0) in vec3 inPosition;  // model units
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in uint inSlot;

#if DETAILED
#include "rotor_push.glsl"
#endif

layout(location = 0) out vec2 discUv;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) flat out vec3 sunDirection;

void main() {
    vec3 position = inPosition;
#if DETAILED
    if (disc.kind == 0) {
        // Blade tips rise with the coning, the whole disc leans with the swashplate; the disc's
        // centre is the rotor shaft (x = z = 0 in model units).
        float radius = length(position.xz);
        position.y += disc.coningSlope * radius + disc.tiltX * position.x + disc.tiltZ * position.z;
    }
#endif
    vec4 world = object.model * vec4(position, 1.0);
#if REFLECTION
    gl_Position = light.reflectionViewProjection * world;
#else
    gl_Position = object.mvp * vec4(position, 1.0);
#endif
    discUv = inUv;
    worldNormal = mat3(object.normalMatrix) * inNormal;
    sunDirection = light.sunDirection;
}
