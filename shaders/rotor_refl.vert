#version 450
// Rotor discs, detailed lighting, water reflection.
#define DETAILED 1
#define REFLECTION 1
#include "rotor_vertex.glsl"
