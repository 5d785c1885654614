#version 450
// Exhaust plume mask: marks the plume's visible pixels with alpha 0 in the frame (only alpha is
// written; everything else the main pass draws is opaque), so the heat shimmer ripples the air behind
// the exhaust but not a part of the helicopter in front of it.
layout(location = 0) out vec4 outColour;

void main() { outColour = vec4(0.0, 0.0, 0.0, 0.0); }
