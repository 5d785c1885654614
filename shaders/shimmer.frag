#version 450
// Heat shimmer: the frame around the exhaust plume, rippled inside the plume's cone, into a 512 x 512
// target that covers the target rectangle.
layout(set = 0, binding = 0) uniform sampler2D source;
layout(push_constant) uniform ShimmerPush {
    vec4 rect;       // xmin, ymin, xmax, ymax over the framebuffer size
    vec4 plume;      // start x, y, end x, y over the framebuffer size
    vec2 radius;     // start and end radius, pixels
    float strength;
    float time;      // seconds
    vec2 size;       // framebuffer width, height
    float amplitude; // pixels
    float edgeScale;
} pc;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    vec2 screen = mix(pc.rect.xy, pc.rect.zw, uv);
    vec2 p = screen * pc.size;
    vec2 a = pc.plume.xy * pc.size;
    vec2 b = pc.plume.zw * pc.size;
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-4), 0.0, 1.0);
    float r = mix(pc.radius.x, pc.radius.y, t);
    float d = length(p - (a + t * ab));
    float inside = clamp(1.0 - d / max(r, 1.0), 0.0, 1.0) * clamp(pc.edgeScale, 0.0, 1.0);
    vec2 wobble = vec2(sin(p.y * 0.21 - pc.time * 9.0), cos(p.x * 0.17 - pc.time * 7.0));
    vec2 offset = wobble * pc.amplitude * pc.strength * inside / pc.size;
    outColour = vec4(texture(source, screen + offset).rgb, 1.0);
}
