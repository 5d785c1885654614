#version 450
// Particle quads: a soft round puff per particle, coloured by its kind; droplets are small and bright.
layout(location = 0) in vec2 corner;
layout(location = 1) flat in float alpha;
layout(location = 2) flat in vec2 phaseTurn;
layout(location = 3) flat in int kind;

layout(location = 0) out vec4 outColour;

void main() {
    vec2 p = corner * 2.0 - 1.0;
    float r2 = dot(p, p);
    if (r2 > 1.0) discard;
    // A little lumpiness that turns with the particle's phase: sin(3 angle + phase turn), with the
    // triple angle taken from the direction itself, so a pixel needs no atan or sin (dear on a CPU
    // device, where the puffs overlap many times).
    vec2 u = p * inversesqrt(max(r2, 1e-12));
    float sin3 = u.y * (3.0 - 4.0 * u.y * u.y);
    float cos3 = u.x * (4.0 * u.x * u.x - 3.0);
    float lumps = 0.85 + 0.15 * (sin3 * phaseTurn.x + cos3 * phaseTurn.y);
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
