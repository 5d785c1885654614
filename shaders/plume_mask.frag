#version 450
// Exhaust plume mask: marks the plume's pixels in the frame's alpha for the heat shimmer.
layout(location = 0) out vec4 outColour;

void main() { outColour = vec4(0.0, 0.0, 0.0, 1.0); }
