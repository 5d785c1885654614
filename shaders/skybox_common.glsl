// The sky cube (set 0, binding 3) and the sky box's push constants (the model pipeline layout's
// 28-byte range; only the first field is read).
layout(set = 0, binding = 3) uniform samplerCube skyCube;

layout(push_constant) uniform SkyPush {
    int highRange;  // 1: the cube holds linear radiance above 1 (a generated sky) and is tone mapped
} sky;

layout(location = 0) in vec3 direction;
layout(location = 1) flat in vec3 towardSun;

layout(location = 0) out vec4 outColour;

vec3 skyColour(vec3 d) {
    vec3 c = textureLod(skyCube, d, 0.0).rgb;
    if (sky.highRange != 0) c = vec3(1.0) - exp(-c);
    return c;
}
