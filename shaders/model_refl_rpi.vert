#version 450
// Helicopter model, water reflection.
#define REFLECTION 1
#include "model_vertex.glsl"
