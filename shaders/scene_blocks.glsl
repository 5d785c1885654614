// The scene descriptor set's uniform blocks as the vertex stages see them (set 0, bindings 0 and 1).

// One object slot, selected by the dynamic offset of binding 0.
layout(set = 0, binding = 0) uniform ObjectUniforms {
    mat4 model;         // model units to world
    mat4 mvp;           // projection x view x model
    mat4 normalMatrix;  // transpose of the inverse of model
} object;

// The frame's light block.
layout(set = 0, binding = 1) uniform LightUniforms {
    mat4 skyViewProjection;
    mat4 lightViewProjection;        // world to the sun's shadow-map clip space
    vec3 sunDirection;               // unit, the direction the light travels
    vec3 cameraPosition;             // world units
    mat4 reflectionViewProjection;   // world to the water reflection's clip space
} light;
