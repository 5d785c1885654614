/*
 * Builds procedural textures as linear-colour float images and encodes them into byte mip chains.
 * Each generator fills a FloatImage from noise fields, direct rasterising and soft brush strokes
 * drawn from a seeded WorldRng. The ground and sand generators then normalise the image's mean,
 * and every generator passes the result to buildMipChain. buildMipChain halves the image down to 1
 * x 1 with alpha-weighted colour. It encodes every level to bytes, through the sRGB curve for
 * colour textures, and for the tree atlas it can rescale alpha so cut-outs keep their coverage.
 * buildWaterDepthMap instead samples terrainHeight straight into a single byte level.
 */
#include "world/procedural_textures.h"

#include "app/math_constants.h"
#include "world/terrain.h"
#include "world/world_math.h"

#include <algorithm>
#include <cmath>

namespace {

glm::vec3 rgb(const glm::vec4& t) { return glm::vec3(t.r, t.g, t.b); }

// Clamps to 0..1 and rounds to the nearest of 256 steps; 0.5 gives 127.5, which lround takes away
// from zero to 128.
uint8_t encodeUnit(float value) {
    const float c = std::min(1.0f, std::max(0.0f, value));
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

// Encodes one working level into bytes.
std::vector<uint8_t> encodeLevel(const std::vector<glm::vec4>& texels, bool srgb) {
    std::vector<uint8_t> out(texels.size() * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        glm::vec4 t = texels[i];
        for (int c = 0; c < 4; ++c) {
            // The clamp comes before the sRGB curve so the curve only sees 0..1; alpha (c == 3) is
            // always stored linear.
            float v = std::min(1.0f, std::max(0.0f, t[c]));
            if (srgb && c < 3) v = linearToSrgb(v);
            out[i * 4 + c] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    }
    return out;
}

// Share of texels whose alpha, multiplied by scale, reaches 0.5: four texels of alpha 0.6, 0.6,
// 0.6 and 0.2 at scale 1 give 0.75. An empty list gives 0.
float coverageShare(const std::vector<glm::vec4>& texels, float scale) {
    if (texels.empty()) return 0.0f;
    size_t count = 0;
    for (const glm::vec4& t : texels)
        if (t.a * scale >= 0.5f) ++count;
    return static_cast<float>(count) / static_cast<float>(texels.size());
}

// Mean of every colour channel scaled to 0.25; alpha 1.
void normaliseMeanQuarter(FloatImage& image) {
    double sum[3] = {0.0, 0.0, 0.0};
    for (const glm::vec4& t : image.texels)
        for (int c = 0; c < 3; ++c) sum[c] += t[c];
    const double n = static_cast<double>(image.texels.size());
    float mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<float>(sum[c] / n);
    // Each channel is divided by its own mean, so a texel of 0.2 in a channel averaging 0.1
    // becomes 0.5. A channel whose mean is not positive is set flat to 0.25.
    for (glm::vec4& t : image.texels) {
        for (int c = 0; c < 3; ++c) t[c] = mean[c] > 0.0f ? t[c] / mean[c] * 0.25f : 0.25f;
        t.a = 1.0f;
    }
}

// Conifer needles along the segment from b to b + v.
void paintNeedles(FloatImage& atlas, WorldRng& rng, glm::vec2 b, glm::vec2 v, float baseLength) {
    // The direction divides by at least 0.001, so a zero-length segment gives no division by zero.
    // Its needle count is then 0 anyway.
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    const glm::vec2 u = v / std::max(len, 0.001f);
    const glm::vec2 n(-u.y, u.x);
    // One needle pair per 1.6 pixels of segment, truncated; a segment shorter than 1.6 gets none.
    const int count = static_cast<int>(len / 1.6f);
    const glm::vec3 dark = srgbToLinear(22, 48, 34);
    const glm::vec3 light = srgbToLinear(52, 86, 52);
    for (int i = 0; i < count; ++i) {
        // The jitter stays inside slot i, so the needles keep their order along the segment. With
        // count 4, needle 2 lands between 0.5 and 0.75 of the way.
        const float f = (rng.uniform() + static_cast<float>(i)) / static_cast<float>(count);
        // The length factor falls from 1 at the base (f = 0) to 0.55 at the tip (f = 1).
        const float K = (0.8f + 0.35f * rng.uniform()) * (0.55f + 0.45f * (1.0f - f)) * baseLength;
        const glm::vec2 p = b + f * v;
        for (int j = -1; j <= 1; j += 2) {
            const float E = 0.7f + 0.3f * rng.uniform();
            // j = -1 and j = +1 give one needle on each side. Each leans 0.55 along the segment
            // and 0.7..1 across it before the direction is normalised.
            glm::vec2 dir = 0.55f * u + static_cast<float>(j) * E * n;
            dir /= std::sqrt(dir.x * dir.x + dir.y * dir.y);
            const float h = rng.uniform();
            const glm::vec3 colour = (1.0f - h) * dark + h * light;
            paintSoftBrush(atlas, p, p + K * dir, 1.3f, colour, 1.0f, false);
        }
    }
}

} // namespace

glm::vec3 srgbToLinear(float r, float g, float b) {
    // Takes channel values on the 0..255 scale and applies the sRGB decoding curve with its linear
    // toe below 0.04045.
    auto one = [](float v) {
        const float c = v / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return glm::vec3(one(r), one(g), one(b));
}

// Inverse of the curve in srgbToLinear for a linear value in 0..1.
float linearToSrgb(float c) {
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

FloatImage makeFloatImage(int width, int height, glm::vec4 fill) {
    FloatImage image;
    image.width = width;
    image.height = height;
    // Texels are row-major, row y starting at y * width.
    image.texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return image;
}

void paintSoftBrush(FloatImage& image, glm::vec2 p0, glm::vec2 p1, float diameter, glm::vec3 colour,
                    float strength, bool wrap) {
    const int w = image.width;
    const int h = image.height;
    if (w <= 0 || h <= 0) return;
    const glm::vec2 d = p1 - p0;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Stamps are at most half a pixel apart, at steps + 1 centres. A zero-length segment still
    // gives steps = 1, stamping twice at p0.
    const int steps = std::max(1, static_cast<int>(std::ceil(2.0f * len)));
    const float R = diameter / 2.0f;
    for (int i = 0; i <= steps; ++i) {
        const glm::vec2 c = p0 + d * static_cast<float>(i) / static_cast<float>(steps);
        // The box reaches one pixel past the radius, covering every texel the soft edge can touch.
        const int y0 = static_cast<int>(std::floor(c.y - R - 1.0f));
        const int y1 = static_cast<int>(std::ceil(c.y + R + 1.0f));
        const int x0 = static_cast<int>(std::floor(c.x - R - 1.0f));
        const int x1 = static_cast<int>(std::ceil(c.x + R + 1.0f));
        for (int y = y0; y <= y1; ++y) {
            int ty = y;
            if (wrap) {
                // A double modulo keeps negative coordinates in range: y = -1 with h = 512 gives
                // 511. This is why strokes with wrap tile seamlessly.
                ty = ((y % h) + h) % h;
            } else if (y < 0 || y >= h) {
                continue;
            }
            // Distances use the unwrapped coordinates, so a disc crossing the edge keeps its shape
            // on both sides.
            const float fy = static_cast<float>(y) + 0.5f - c.y;
            for (int x = x0; x <= x1; ++x) {
                const float fx = static_cast<float>(x) + 0.5f - c.x;
                // Coverage falls linearly over one pixel at the rim. With R = 1, a texel centre
                // 0.8 away gets D = 0.7, and one 0.2 away is clamped to 1.
                float D = R + 0.5f - std::sqrt(fx * fx + fy * fy);
                if (D <= 0.0f) continue;
                if (D > 1.0f) D = 1.0f;
                D *= strength;
                int tx = x;
                if (wrap) {
                    tx = ((x % w) + w) % w;
                } else if (x < 0 || x >= w) {
                    continue;
                }
                glm::vec4& t = image.texels[static_cast<size_t>(ty) * w + tx];
                // Each stamp blends over the texel and pushes alpha towards 1. Overlapping stamps
                // of one stroke compound, so a texel under several centres gets more of the colour
                // than strength alone gives.
                t.r = D * colour.r + (1.0f - D) * t.r;
                t.g = D * colour.g + (1.0f - D) * t.g;
                t.b = D * colour.b + (1.0f - D) * t.b;
                t.a = t.a + D * (1.0f - t.a);
            }
        }
    }
}

MipTexture buildMipChain(const FloatImage& image, bool srgb, bool preserveCoverage) {
    MipTexture out;
    out.width = image.width;
    out.height = image.height;
    out.srgb = srgb;
    // An empty image keeps its size fields but has no levels.
    if (image.width <= 0 || image.height <= 0) return out;

    // The coverage every smaller level is pushed back to is always the full-size image's share at
    // alpha scale 1.
    const float reference = preserveCoverage ? coverageShare(image.texels, 1.0f) : 0.0f;
    int w = image.width;
    int h = image.height;
    std::vector<glm::vec4> level = image.texels;
    std::vector<glm::vec4> next;
    for (;;) {
        // A level is encoded before the size test, so level 0 is the input image and the 1 x 1
        // level is the last.
        out.levels.push_back(encodeLevel(level, srgb));
        if (w == 1 && h == 1) break;
        // Odd sizes round down and a side of 1 stays 1. A width of 3 gives 1 texel, reading
        // columns 0 and 1 only. Width 1 reads column 0 twice through the clamps below.
        const int nw = w >= 2 ? w / 2 : 1;
        const int nh = h >= 2 ? h / 2 : 1;
        next.assign(static_cast<size_t>(nw) * nh, glm::vec4(0.0f));
        for (int y = 0; y < nh; ++y) {
            const int ra = std::min(2 * y, h - 1);
            const int rb = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int ca = std::min(2 * x, w - 1);
                const int cb = std::min(2 * x + 1, w - 1);
                const glm::vec4 q[4] = {level[static_cast<size_t>(ra) * w + ca], level[static_cast<size_t>(ra) * w + cb],
                                        level[static_cast<size_t>(rb) * w + ca], level[static_cast<size_t>(rb) * w + cb]};
                const float alphaSum = q[0].a + q[1].a + q[2].a + q[3].a;
                glm::vec3 colour(0.0f);
                // Colour is weighted by alpha, so colour under transparent texels does not bleed
                // into the edges of painted shapes. Only a fully transparent block falls back to
                // the plain mean.
                if (alphaSum > 1e-4f) {
                    for (const glm::vec4& t : q) colour += t.a * rgb(t);
                    colour /= alphaSum;
                } else {
                    for (const glm::vec4& t : q) colour += rgb(t);
                    colour /= 4.0f;
                }
                next[static_cast<size_t>(y) * nw + x] = glm::vec4(colour, alphaSum / 4.0f);
            }
        }
        if (preserveCoverage) {
            float lo = 0.0f;
            float hi = 8.0f;
            // Bisection over scales 0..8 searches for the smallest scale that brings the level's
            // coverage back to the reference. Sixteen halvings leave an interval of 8 / 65536,
            // about 0.00012.
            for (int it = 0; it < 16; ++it) {
                const float m = (lo + hi) / 2.0f;
                if (coverageShare(next, m) < reference)
                    lo = m;
                else
                    hi = m;
            }
            const float s = (lo + hi) / 2.0f;
            // The scaled alpha, capped at 1, is also the source of the next level, so each level
            // is corrected from an already corrected one.
            for (glm::vec4& t : next) t.a = std::min(1.0f, t.a * s);
        }
        level.swap(next);
        w = nw;
        h = nh;
    }
    return out;
}

MipTexture generateTreeTextureAtlas(uint32_t seed) {
    constexpr int W = 512;
    constexpr int H = 256;
    // The background carries a colour but alpha 0, so it only shows where a mip block is wholly
    // empty.
    FloatImage atlas = makeFloatImage(W, H, glm::vec4(srgbToLinear(60, 80, 35), 0.0f));
    WorldRng rng(seed, kTreeAtlasTag);
    auto r = [&rng] { return rng.uniform(); };
    // The leaf cluster fills the left 256 x 256 half around this centre; the conifer frond uses x
    // from 260 to 504.
    const glm::vec2 centre(128.0f, 128.0f);

    // Twigs of the leaf cluster.
    const glm::vec3 twig = srgbToLinear(70, 55, 40);
    for (int i = 0; i < 7; ++i) {
        const float a = kTwoPi * r();
        const float l = 51.2f + 46.08f * r();
        paintSoftBrush(atlas, centre, centre + l * glm::vec2(std::cos(a), std::sin(a)), 2.0f, twig, 1.0f, false);
    }

    // Leaves, rasterised directly.
    const glm::vec3 leafLight = srgbToLinear(98, 132, 44);
    const glm::vec3 leafDark = srgbToLinear(48, 82, 26);
    const glm::vec3 leafYellow = srgbToLinear(120, 128, 48);
    for (int n = 0; n < 85; ++n) {
        const float a = kTwoPi * r();
        // The square root spreads the leaf centres evenly over the area of a disc of radius 92.16,
        // not bunched at its middle.
        const float d = std::sqrt(r()) * 256.0f * 0.36f;
        const glm::vec2 c(128.0f + d * std::cos(a), 128.0f + d * std::sin(a));
        // Each leaf points within 0.9 radians of the direction from the centre out to it.
        const float t = a + 1.8f * r() - 0.9f;
        const float L = 25.6f + 17.92f * r();
        const float Wd = (0.42f + 0.13f * r()) * L;
        const float F = r();
        glm::vec3 colour = F * leafLight + (1.0f - F) * leafDark;
        if (r() < 0.12f) colour = 0.5f * colour + 0.5f * leafYellow;
        const float ct = std::cos(t);
        const float st = std::sin(t);
        // Orientation shading: the bracket is the dot of the leaf direction with (-0.6, -0.8), so
        // k runs from 0.45 to 1.15.
        const float k = 0.8f + 0.35f * (-0.8f * st - 0.6f * ct);
        // The box is clamped to 0..255 on both axes, keeping every leaf inside the left half of
        // the atlas.
        const int y0 = std::clamp(static_cast<int>(c.y - L - 2.0f), 0, 255);
        const int y1 = std::clamp(static_cast<int>(c.y + L + 2.0f), 0, 255);
        const int x0 = std::clamp(static_cast<int>(c.x - L - 2.0f), 0, 255);
        const int x1 = std::clamp(static_cast<int>(c.x + L + 2.0f), 0, 255);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - c.x;
                const float dy = static_cast<float>(y) + 0.5f - c.y;
                // u runs from 0 at the leaf's base to 1 at its length L; q is the signed distance
                // across the leaf's axis.
                const float u = (dx * ct + dy * st) / L;
                if (!(u >= 0.0f && u <= 1.0f)) continue;
                const float q = -dx * st + dy * ct;
                // The half-width profile closes at u = 1 / 1.05. Past that a tiny constant width
                // stands in, and the sine would turn negative there.
                const float s = 1.05f * u <= 1.0f ? std::sin(1.05f * u * 3.14159f) : 2.5351817e-6f;
                const float Hw = 0.5f * Wd * std::pow(s, 0.75f);
                const float I = Hw - std::fabs(q);
                // As with the brush, a half-pixel soft edge: J reaches 1 half a pixel inside the
                // outline.
                float J = I + 0.5f;
                if (J <= 0.0f) continue;
                if (J > 1.0f) J = 1.0f;
                // The edge shade stays within 0.78..1: near the leaf's base and tip the half-width
                // shrinks towards zero and an unbounded ratio would paint negative colour.
                const float e = std::max(0.0f, I / std::max(Hw, 0.001f));
                const float l = e > 1.0f ? 1.0f : 0.78f + 0.22f * e;
                // Within 0.7 pixels of the axis the midrib is brightened by 15 %.
                const float midrib = std::fabs(q) < 0.7f ? 1.15f : 1.0f;
                float p = 0.9f;
                if (u > 0.5f && q > 0.0f) p += 0.2f;
                if (u > 0.5f && q <= 0.0f) p += 0.16f;
                glm::vec4& texel = atlas.texels[static_cast<size_t>(y) * W + x];
                // shaded already carries the factor J, so the three lines below are an over blend
                // of coverage J.
                const glm::vec3 shaded = colour * k * l * midrib * p * J;
                texel.r = shaded.r + texel.r * (1.0f - J);
                texel.g = shaded.g + texel.g * (1.0f - J);
                texel.b = shaded.b + texel.b * (1.0f - J);
                texel.a = texel.a + J * (1.0f - texel.a);
            }
        }
    }

    // Conifer frond: side branches, then the stem, each with its needles.
    const glm::vec3 stem = srgbToLinear(70, 58, 42);
    // The stem ends up to 6 pixels above or below the middle row.
    const float ye = 128.0f + 12.0f * r() - 6.0f;
    const float dy = ye - 128.0f;
    for (int i = 0; i < 9; ++i) {
        // Branch positions run from 0.08 to 0.84 of the way along the stem, in steps of 0.095.
        const float w = 0.08f + 0.095f * static_cast<float>(i);
        const glm::vec2 b(260.0f + 244.0f * w, 128.0f + dy * w);
        // Branch length shrinks along the stem, from about 102 pixels at w = 0.08 to about 24 at w
        // = 0.84.
        const float B = 8.0f + 0.4f * 256.0f * (1.0f - w);
        for (int side = -1; side <= 1; side += 2) {
            // Each side's branch leaves at 0.55..0.85 radians from the stem, up on one side and
            // down on the other.
            const float A = (0.55f + 0.3f * r()) * static_cast<float>(side);
            const float N = 9.0f + 4.0f * r();
            const glm::vec2 v = B * glm::vec2(std::cos(A), std::sin(A));
            paintSoftBrush(atlas, b, b + v, 1.6f, stem, 1.0f, false);
            paintNeedles(atlas, rng, b, v, N);
        }
    }
    const glm::vec2 stemStart(260.0f, 128.0f);
    const glm::vec2 stemEnd(504.0f, ye);
    // The stem is painted after the branches, so it lies over their bases.
    paintSoftBrush(atlas, stemStart, stemEnd, 2.6f, stem, 1.0f, false);
    paintNeedles(atlas, rng, stemStart, stemEnd - stemStart, 14.0f);

    // sRGB encoding with coverage kept, so alpha-tested foliage does not thin out in the smaller
    // levels.
    return buildMipChain(atlas, true, true);
}

MipTexture generateGroundTexture(uint32_t seed, bool lighter) {
    const int n = lighter ? 512 : 1024;
    const float nf = static_cast<float>(n);
    FloatImage image = makeFloatImage(n, n, glm::vec4(0.0f));
    const glm::vec3 light = srgbToLinear(84, 82, 46);
    const glm::vec3 dark = srgbToLinear(52, 58, 30);
    const int32_t baseSeed = seedPlus(seed, 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float g = 0.5f + 0.5f * fbmNoise2D(static_cast<float>(x) / 64.0f, static_cast<float>(y) / 64.0f, 4,
                                                     baseSeed, 16);
            image.texels[static_cast<size_t>(y) * n + x] = glm::vec4(g * light + (1.0f - g) * dark, 1.0f);
        }
    }

    WorldRng rng(seed, kGroundTextureTag);
    auto r = [&rng] { return rng.uniform(); };
    // The smaller texture has a quarter of the area and a quarter of the strokes, so stroke
    // density is the same. The speck counts below scale the same way.
    const int strokes = lighter ? 22500 : 90000;
    for (int i = 0; i < strokes; ++i) {
        const float y0 = nf * r();
        const float x0 = nf * r();
        const float a = kTwoPi * r();
        const float length = 5.0f + 11.0f * r();
        // All ten numbers are drawn for every stroke whatever its class, so each stroke uses the
        // same count of draws.
        const float cls = r();
        const float r6 = r();
        const float r7 = r();
        const float r8 = r();
        glm::vec3 colour;
        // Stroke classes take 55 %, 30 %, 11 % and 4 % of the strokes.
        if (cls < 0.55f)
            colour = srgbToLinear(60 + 30 * r8, 98 + 32 * r7, 30 + 18 * r6);
        else if (cls < 0.85f)
            colour = srgbToLinear(85 + 30 * r8, 118 + 27 * r7, 40 + 20 * r6);
        else if (cls < 0.96f)
            colour = srgbToLinear(40 + 20 * r8, 70 + 20 * r7, 22 + 12 * r6);
        else
            colour = srgbToLinear(120 + 30 * r8, 125 + 15 * r7, 70 + 20 * r6);
        const float strength = 0.55f + 0.4f * r();
        const float diameter = 1.2f + 1.2f * r();
        const glm::vec2 p0(x0, y0);
        // Strokes wrap so the texture tiles.
        paintSoftBrush(image, p0, p0 + length * glm::vec2(std::cos(a), std::sin(a)), diameter, colour, strength, true);
    }

    const int specks = lighter ? 225 : 900;
    for (int i = 0; i < specks; ++i) {
        const float y0 = nf * r();
        const float x0 = nf * r();
        const float r3 = r();
        const float r4 = r();
        const float r5 = r();
        const glm::vec3 colour = srgbToLinear(80 + 20 * r5, 68 + 14 * r4, 48 + 10 * r3);
        const float diameter = 1.5f + 2.0f * r();
        const float ddy = 4.0f * r() - 2.0f;
        const float ddx = 4.0f * r() - 2.0f;
        paintSoftBrush(image, glm::vec2(x0, y0), glm::vec2(x0 + ddx, y0 + ddy), diameter, colour, 0.7f, true);
    }

    // Fixes the mean of each channel at 0.25 whatever the seed.
    normaliseMeanQuarter(image);
    return buildMipChain(image, true, false);
}

MipTexture generateSandTexture(uint32_t seed, bool lighter) {
    const int n = lighter ? 512 : 1024;
    const float nf = static_cast<float>(n);
    FloatImage image = makeFloatImage(n, n, glm::vec4(0.0f));
    const glm::vec3 sandLight = srgbToLinear(214, 196, 158);
    const glm::vec3 sandDark = srgbToLinear(196, 178, 140);
    const glm::vec3 grainDark = srgbToLinear(110, 100, 86);
    const glm::vec3 grainLight = srgbToLinear(240, 236, 226);
    const int32_t seedP = seedPlus(seed, 5);
    const int32_t seedQ = seedPlus(seed, 9);
    const int32_t seedG = seedPlus(seed, 13);
    for (int y = 0; y < n; ++y) {
        const float fy = static_cast<float>(y);
        for (int x = 0; x < n; ++x) {
            const float fx = static_cast<float>(x);
            const float p = fbmNoise2D(fx / 48.0f, fy / 48.0f, 4, seedP, 21);
            const float q = fbmNoise2D(fx / 90.0f, fy / 90.0f, 2, seedQ, 11);
            // A ripple of period 18 pixels along x, its phase shifted by up to 40 pixels times the
            // slow noise q.
            const float ripple = std::sin((40.0f * q + fx) * kTwoPi / 18.0f);
            const float m = 0.5f * p + 0.5f;
            const float g = latticeHash(x, y, seedG);
            const float brightness = 0.82f + 0.16f * m + 0.05f * ripple + 0.22f * (g - 0.5f);
            glm::vec3 colour = (m * sandLight + (1.0f - m) * sandDark) * brightness;
            // The rarest hash values become single dark or light grains; the same hash also
            // jitters every texel's brightness by up to 0.11 either way.
            if (g > 0.985f)
                colour = 0.4f * colour + 0.6f * grainDark;
            else if (g < 0.01f)
                colour = 0.3f * colour + 0.7f * grainLight;
            image.texels[static_cast<size_t>(y) * n + x] = glm::vec4(colour, 1.0f);
        }
    }

    WorldRng rng(seed, kSandDabsTag);
    auto r = [&rng] { return rng.uniform(); };
    const int dabs = lighter ? 120 : 480;
    for (int i = 0; i < dabs; ++i) {
        const float y0 = nf * r();
        const float x0 = nf * r();
        const float cls = r();
        const float r4 = r();
        const float r5 = r();
        const float r6 = r();
        const glm::vec3 colour = cls < 0.5f ? srgbToLinear(150 + 40 * r6, 140 + 35 * r5, 120 + 30 * r4)
                                            : srgbToLinear(225 + 20 * r6, 215 + 20 * r5, 200 + 20 * r4);
        const float diameter = 1.5f + 2.0f * r();
        const float ddy = 3.0f * r() - 1.5f;
        const float ddx = 3.0f * r() - 1.5f;
        // Dabs wrap so the texture tiles.
        paintSoftBrush(image, glm::vec2(x0, y0), glm::vec2(x0 + ddx, y0 + ddy), diameter, colour, 0.8f, true);
    }

    normaliseMeanQuarter(image);
    return buildMipChain(image, true, false);
}

MipTexture generateBarkTexture(uint32_t seed) {
    constexpr int n = 256;
    FloatImage image = makeFloatImage(n, n, glm::vec4(0.0f));
    const glm::vec3 ridge = srgbToLinear(112, 102, 90);
    const glm::vec3 crack = srgbToLinear(38, 32, 27);
    const glm::vec3 moss = srgbToLinear(100, 112, 80);
    for (int y = 0; y < n; ++y) {
        const float v = static_cast<float>(y) / 256.0f;
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / 256.0f;
            const float p = fbmNoise2D(4.0f * u, 4.0f * v, 3, seedPlus(seed, 5), 4);
            // q is stretched 8 times more along u than along v, and its u is warped by p.
            const float q = fbmNoise2D(16.0f * (u + 0.06f * p), 2.0f * v, 4, seedPlus(seed, 9), 16);
            const float g = 0.5f + 0.5f * fbmNoise2D(32.0f * u, 32.0f * v, 2, seedPlus(seed, 13), 32);
            // smoothRamp's argument runs from 0 to 1 as |q| grows from 0.02 to 0.25; the smallest
            // |q| gives the crack colour.
            const float c = smoothRamp((std::fabs(q) - 0.02f) / 0.23f);
            const float k = (0.7f + 0.3f * g) * c;
            glm::vec3 colour = k * ridge + (1.0f - k) * crack;
            const float m = 0.5f + 0.5f * fbmNoise2D(6.0f * u, 6.0f * v, 3, seedPlus(seed, 17), 6);
            const float t = (m - 0.62f) / 0.13f;
            // The moss share is 0 below m = 0.62 and 0.5 above m = 0.75, so moss never covers more
            // than half.
            const float w = t < 0.0f ? 0.0f : (t > 1.0f ? 0.5f : 0.5f * smoothRamp(t));
            colour = (1.0f - w) * colour + w * moss;
            image.texels[static_cast<size_t>(y) * n + x] = glm::vec4(colour, 1.0f);
        }
    }
    return buildMipChain(image, true, false);
}

MipTexture generateNoiseTexture(uint32_t seed) {
    constexpr int n = 256;
    FloatImage image = makeFloatImage(n, n, glm::vec4(0.0f));
    const int32_t seedX = seedPlus(seed, 53);
    const int32_t seedY = seedPlus(seed, 59);
    for (int y = 0; y < n; ++y) {
        const float v = static_cast<float>(y) / 256.0f;
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / 256.0f;
            glm::vec4 t;
            t.r = 0.5f + 0.5f * fbmNoise2D(8.0f * u, 8.0f * v, 5, seedPlus(seed, 11), 8);
            t.g = 0.5f + 0.5f * fbmNoise2D(4.0f * u, 4.0f * v, 5, seedPlus(seed, 29), 4);
            // Cellular distance: a 10 x 10 grid over the texture with one hashed feature point per
            // cell. The 3 x 3 cells around the texel give the nearest point's distance.
            const float X = 10.0f * u;
            const float Y = 10.0f * v;
            const int cx = static_cast<int>(std::floor(X));
            const int cy = static_cast<int>(std::floor(Y));
            // 9 is larger than any distance the 3 x 3 search can find.
            float d = 9.0f;
            for (int j = cy - 1; j <= cy + 1; ++j) {
                for (int i = cx - 1; i <= cx + 1; ++i) {
                    // Cell indices wrap modulo 10, so the pattern tiles with the texture.
                    const int iw = ((i % 10) + 10) % 10;
                    const int jw = ((j % 10) + 10) % 10;
                    const float fx = static_cast<float>(i) + latticeHash(iw, jw, seedX) - X;
                    const float fy = static_cast<float>(j) + latticeHash(iw, jw, seedY) - Y;
                    d = std::min(d, std::sqrt(fx * fx + fy * fy));
                }
            }
            t.b = std::min(1.0f, d);
            t.a = 0.5f + 0.5f * fbmNoise2D(64.0f * u, 64.0f * v, 2, seedPlus(seed, 71), 64);
            image.texels[static_cast<size_t>(y) * n + x] = t;
        }
    }
    // Linear encoding, as the channels hold data, not colour.
    return buildMipChain(image, false, false);
}

MipTexture generateRippleTexture(uint32_t seed) {
    constexpr int n = 256;
    struct Component {
        float kx, kz, amplitude, phase;
    };
    std::vector<Component> components;
    WorldRng rng(seed, kRippleTextureTag);
    float amplitudeSum = 0.0f;
    for (int i = 0; i < 40; ++i) {
        // Wave vectors are whole numbers from -12 to 12, so every component tiles over u and v
        // from 0 to 1.
        const float kx = static_cast<float>(std::lround(24.0f * rng.uniform() - 12.0f));
        const float kz = static_cast<float>(std::lround(24.0f * rng.uniform() - 12.0f));
        const float k = std::sqrt(kx * kx + kz * kz);
        // This drops the zero vector and any length below 1.5 (1 and about 1.41), so every kept
        // wave has length at least 2.
        if (k < 1.5f) continue;
        // Amplitude falls with wave number: length 2 gives about 0.33 and length 10 about 0.025.
        const float a = std::pow(k, -1.6f);
        components.push_back({kx, kz, a, kTwoPi * rng.uniform()});
        amplitudeSum += a;
    }
    // Not one component kept would leave a flat sea; the sum would otherwise divide by zero.
    const float A = amplitudeSum > 0.0f ? amplitudeSum : 1.0f;
    // Maps -1..1 linearly onto 0..1 and clamps outside.
    auto ramp = [](float t) { return t > 1.0f ? 1.0f : (t < -1.0f ? 0.0f : 0.5f * t + 0.5f); };

    FloatImage image = makeFloatImage(n, n, glm::vec4(0.0f));
    for (int y = 0; y < n; ++y) {
        const float v = static_cast<float>(y) / 256.0f;
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / 256.0f;
            float h = 0.0f, gx = 0.0f, gz = 0.0f;
            for (const Component& c : components) {
                const float theta = kTwoPi * (c.kx * u + c.kz * v) + c.phase;
                const float ct = std::cos(theta);
                h += c.amplitude * std::sin(theta);
                gx += c.kx * kTwoPi * c.amplitude * ct;
                gz += c.kz * kTwoPi * c.amplitude * ct;
            }
            // Red and green hold the x and z slopes scaled by 1 / (120 A) and moved into 0..1.
            // Blue holds the height normalised by the amplitude sum into 0.5 ± 0.5.
            image.texels[static_cast<size_t>(y) * n + x] =
                glm::vec4(ramp(gx / (40.0f * A) / 3.0f), ramp(gz / (40.0f * A) / 3.0f), 0.5f + 0.5f * h / A, 1.0f);
        }
    }
    return buildMipChain(image, false, false);
}

MipTexture buildWaterDepthMap(float waterLevel, glm::vec2 centre, float halfSize, int size) {
    MipTexture out;
    out.width = size;
    out.height = size;
    out.srgb = false;
    if (size <= 0) return out;
    std::vector<uint8_t> bytes(static_cast<size_t>(size) * size * 4);
    const float fs = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        // Texel centres map to world positions across centre ± halfSize; texel 0 of size 4 sits at
        // -0.75 halfSize.
        const float wz = centre.y + ((static_cast<float>(y) + 0.5f) / fs * 2.0f - 1.0f) * halfSize;
        for (int x = 0; x < size; ++x) {
            const float wx = centre.x + ((static_cast<float>(x) + 0.5f) / fs * 2.0f - 1.0f) * halfSize;
            const float depth = waterLevel - terrainHeight(wx, wz);
            uint8_t* t = &bytes[(static_cast<size_t>(y) * size + x) * 4];
            // Depth below the water level, 0 to 12 units, is spread over 0..255: 6 units give 128.
            // Ground above the water clamps to 0.
            t[0] = encodeUnit(depth / 12.0f);
            t[1] = 0;
            t[2] = 0;
            t[3] = 255;
        }
    }
    // Only one level is stored, with no smaller levels; size 0 or less returns no levels.
    out.levels.push_back(std::move(bytes));
    return out;
}
