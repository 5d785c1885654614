#version 450
// Rotor disc, detailed lighting: the blur fades in with the rotor speed. Just above the speed at
// which the blades give way to it, the two blades still show as dense sweeps trailing behind where
// they are; the sweeps smear out round the disc as the rotor comes up to speed. The tail rotor turns
// several times faster and shows an even blur.
#include "rotor_fragment.glsl"
#include "rotor_push.glsl"

const float PI = 3.14159265;

void main() {
    vec4 c = discSample();
    if (c.a <= 0.002) discard;
    vec2 p = discUv * 2.0 - 1.0;
    float fade = clamp(disc.fade, 0.0, 1.0);
    float even = c.a * discDensity(length(p));
    float alpha = even;
    if (disc.kind == 0) {
        // Polar angle in the disc's plane as the blades' own angle is measured (atan2 of z over x in
        // the model's frame): the blades lie at -angle and -angle + pi and move towards larger angles.
        float theta = atan(p.y, p.x);
        float behind = mod(-(theta + disc.angle), PI);      // 0..pi behind the nearer blade
        float spread = 0.12 + max(disc.swirl, 0.0) * 0.22;  // radians the sweep trails
        float sweep = exp(-behind / spread) + exp(-(PI - behind) / 0.05);
        float blur = clamp(max(disc.swirl, 0.0) / (2.0 * PI * 1.4), 0.0, 1.0);
        float sweepAlpha = 0.85 * sweep * smoothstep(0.12, 0.3, length(p));
        alpha = mix(sweepAlpha, even, blur);
        // The sweeps stand in for the blades the moment those are left out: they show at once,
        // while the even blur comes up with the pushed fade.
        fade = mix(sqrt(fade), fade, blur);
    } else {
        alpha = even * 1.8;  // the small tail disc is mostly seen edge-on
    }
    alpha = clamp(alpha, 0.0, 0.6) * fade;
    if (alpha <= 0.002) discard;
    outColour = vec4(c.rgb, alpha);
}
