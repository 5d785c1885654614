#version 450
// Stick gimbals: grey level with diffuse light and a highlight whose sharpness follows the material
// value in alpha.
layout(push_constant) uniform GimbalPush {
    mat4 viewProjectionModel;
    vec4 lightDirection;
    vec4 eye;
} pc;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;

layout(location = 0) out vec4 outColour;

void main() {
    vec3 n = normalize(normal);
    vec3 l = -normalize(pc.lightDirection.xyz);
    vec3 v = normalize(pc.eye.xyz - position);
    if (dot(n, v) < 0.0) n = -n;
    float diffuse = max(dot(n, l), 0.0);
    float shininess = mix(8.0, 96.0, clamp(colour.a, 0.0, 1.0));
    float highlight = pow(max(dot(n, normalize(l + v)), 0.0), shininess) * colour.a;
    vec3 c = colour.rgb * (0.35 + 0.75 * diffuse) + vec3(highlight * 0.6);
    outColour = vec4(c, 1.0);
}
