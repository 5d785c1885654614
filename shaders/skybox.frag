#version 450
// Sky box, plain: the sky cube along the view direction.
#include "skybox_common.glsl"

void main() { outColour = vec4(skyColour(normalize(direction)), 1.0); }
