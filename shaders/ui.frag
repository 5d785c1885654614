#version 450
// Loading screen: the intro picture fitted whole into the rectangle (black around it) and a progress
// bar near the bottom.

layout(set = 0, binding = 1) uniform sampler2D introImage;

layout(location = 0) in vec2 rectPixel;
layout(location = 1) flat in vec2 rectExtent;
layout(location = 2) flat in float progressPart;

layout(location = 0) out vec4 outColour;

void main() {
    vec2 extent = max(rectExtent, vec2(1.0));
    vec2 imageSize = vec2(textureSize(introImage, 0));
    float scale = min(extent.x / imageSize.x, extent.y / imageSize.y);
    vec2 drawn = imageSize * scale;
    vec2 uv = (rectPixel - (extent - drawn) * 0.5) / drawn;
    vec3 colour = vec3(0.0);
    if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))))
        colour = texture(introImage, uv).rgb;

    float barWidth = extent.x * 0.4;
    float barHeight = max(4.0, extent.y * 0.008);
    vec2 barOrigin = vec2((extent.x - barWidth) * 0.5, extent.y * 0.9);
    vec2 inBar = rectPixel - barOrigin;
    if (inBar.x >= 0.0 && inBar.x < barWidth && inBar.y >= 0.0 && inBar.y < barHeight)
        colour = inBar.x < barWidth * progressPart ? vec3(0.95) : mix(colour, vec3(0.12), 0.8);
    outColour = vec4(colour, 1.0);
}
