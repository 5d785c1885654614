// Tree vertex placement shared by the colour and shadow passes: the mesh turned by the instance's
// yaw, scaled and set on its base point, its outer parts swaying in the wind.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inLeafAmbientSway;  // leaf, ambient, sway, 0
layout(location = 4) in vec4 inBaseScale;        // base point, scale
layout(location = 5) in vec4 inYawTint;          // yaw, tint rgb

vec3 treeWorldPosition(out vec3 worldNormal) {
    float c = cos(inYawTint.x);
    float s = sin(inYawTint.x);
    mat3 turn = mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
    vec3 p = turn * (inPosition * inBaseScale.w) + inBaseScale.xyz;
    worldNormal = turn * inNormal;
    p += windSway(inBaseScale.xyz, inLeafAmbientSway.z * inBaseScale.w * 0.35);
    return p;
}
