#version 450
// Stick gimbals: one gimbal mesh in its own viewport, lit from the model-space light direction.
layout(push_constant) uniform GimbalPush {
    mat4 viewProjectionModel;  // view-projection x model
    vec4 lightDirection;       // model space, the direction the light travels
    vec4 eye;                  // model space
} pc;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColour;

layout(location = 0) out vec3 position;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec4 colour;

void main() {
    position = inPosition;
    normal = inNormal;
    colour = inColour;
    gl_Position = pc.viewProjectionModel * vec4(inPosition, 1.0);
}
