#version 450
// Rotor discs, plain lighting, main pass.
#define DETAILED 0
#define REFLECTION 0
#include "rotor_vertex.glsl"
