#version 450
// Rotor discs, plain lighting, water reflection.
#define DETAILED 0
#define REFLECTION 1
#include "rotor_vertex.glsl"
