#version 450
// Helicopter model, main pass.
#define REFLECTION 0
#include "model_vertex.glsl"
