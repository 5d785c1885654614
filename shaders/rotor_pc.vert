#version 450
// Rotor discs, detailed lighting, main pass.
#define DETAILED 1
#define REFLECTION 0
#include "rotor_vertex.glsl"
