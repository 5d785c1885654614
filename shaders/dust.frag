#version 450
// Particle quads: a soft round puff per particle, coloured by its kind; droplets are small and bright.
layout(location = 0) in vec2 corner;
layout(location = 1) in float alpha;
layout(location = 2) in float phase;
layout(location = 3) flat in int kind;

layout(location = 0) out vec4 outColour;

void main() {
    vec2 p = corner * 2.0 - 1.0;
    float r2 = dot(p, p);
    if (r2 > 1.0) discard;
    // A little lumpiness that turns with the particle's phase.
    float angle = atan(p.y, p.x);
    float lumps = 0.85 + 0.15 * sin(angle * 3.0 + phase * 6.2831853);
    float puff = (1.0 - r2) * lumps;
    vec3 colour;
    if (kind == 0) colour = vec3(0.55, 0.47, 0.36);       // dust
    else if (kind == 1) colour = vec3(0.95, 0.97, 1.0);   // snow
    else if (kind == 2) colour = vec3(0.72, 0.72, 0.74);  // smoke
    else if (kind == 3) colour = vec3(0.85, 0.9, 0.95);   // spray mist
    else {                                                // droplet
        colour = vec3(0.9, 0.95, 1.0);
        puff = r2 < 0.5 ? 1.0 : 0.0;
    }
    outColour = vec4(colour, clamp(alpha * puff, 0.0, 1.0));
}
