#version 450
// Heat shimmer: the frame around the exhaust plume, rippled inside the plume's cone where the plume
// mask left alpha 0, into the 512 x 512 target (on a CPU device into a corner of it, about one texel
// per pixel) that covers the target rectangle.
layout(set = 0, binding = 0) uniform sampler2D source;
layout(push_constant) uniform ShimmerPush {
    vec4 rect;       // xmin, ymin, xmax, ymax over the framebuffer size
    vec4 plume;      // start x, y, end x, y over the framebuffer size
    vec2 radius;     // start and end radius, pixels
    float strength;
    float time;      // seconds
    vec2 size;       // framebuffer width, height
    float amplitude; // pixels
    float edgeScale; // pixels per three metres at the plume
} pc;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    vec2 screen = mix(pc.rect.xy, pc.rect.zw, uv);
    vec2 p = screen * pc.size;
    vec2 a = pc.plume.xy * pc.size;
    vec2 b = pc.plume.zw * pc.size;
    vec2 ab = b - a;
    float len = max(length(ab), 1e-3);
    vec2 dir = ab / len;
    float t = clamp(dot(p - a, dir) / len, 0.0, 1.0);
    float r = max(mix(pc.radius.x, pc.radius.y, t), 1.0);
    float d = length(p - (a + t * ab));
    float cone = 1.0 - smoothstep(0.45 * r, r, d);
    float mask = 1.0 - texture(source, screen).a;
    // Ripples of about 6 cm run down the plume and grow away from the outlet.
    float wave = 6.2831853 / max(3.0, pc.edgeScale * 0.02);
    float along = dot(p - a, dir);
    float across = dot(p - a, vec2(-dir.y, dir.x));
    vec2 wobble = vec2(sin(along * wave - pc.time * 14.0 + 0.7 * sin(across * wave * 0.5)),
                       cos(across * wave * 0.8 + pc.time * 11.0 + 0.5 * sin(along * wave * 0.3)));
    float pixels = pc.amplitude * 0.08 * pc.strength * cone * mask * mix(0.35, 1.0, t);
    vec2 offset = (wobble.x * dir + wobble.y * vec2(-dir.y, dir.x)) * pixels / pc.size;
    outColour = vec4(texture(source, screen + offset).rgb, 1.0);
}
