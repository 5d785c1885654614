// The sky cube (set 0, binding 3), its faces (set 1) and the sky box's push constants (28 bytes, the
// model pipeline layout's range).
layout(set = 0, binding = 3) uniform samplerCube skyCube;
layout(set = 1, binding = 0) uniform sampler2DArray skyFaces;

// 1 on a CPU device: the sky is read from its faces at the face coordinates the vertex shader gives,
// which are exactly the cube's own inside a face, instead of along the direction through the cube.
layout(constant_id = 0) const int SKY_FACES = 0;

layout(push_constant) uniform SkyPush {
    int highRange;  // 1: the cube holds linear radiance above 1 (a generated sky) and is tone mapped
    layout(offset = 16) vec3 towardSun;  // unit, from the eye towards the sun
} sky;

layout(location = 0) in vec3 direction;
layout(location = 1) in vec2 faceUv;
layout(location = 2) flat in int faceLayer;

layout(location = 0) out vec4 outColour;

vec3 skyColour(vec3 d) {
    vec3 c = SKY_FACES == 1 ? textureLod(skyFaces, vec3(faceUv, float(faceLayer)), 0.0).rgb
                            : textureLod(skyCube, d, 0.0).rgb;
    if (sky.highRange != 0) c = vec3(1.0) - exp(-c);
    return c;
}
