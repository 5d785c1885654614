/*
 * Software rasteriser for generating image content, working on float RGBA images with straight
 * (non-premultiplied) alpha. Every shape filler computes a per-pixel coverage and hands it to
 * Image::blend: most use 4 x 4 supersampling through fillShape, while rings measure distance
 * analytically. Font renders text with stb_truetype into a cropped white coverage image, which
 * tinted recolours and composite places onto another image. downsample, flipped and toRgba8
 * prepare results for writePng and writeJpeg via stb_image_write. Hash-based value noise, fbm and
 * Rng supply randomness that is fully determined by seeds.
 */
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <stb_image_write.h>
#include <stb_truetype.h>

Rgba rgb(float r, float g, float b, float a) { return Rgba{r, g, b, a}; }
// Maps 0..255 to 0..1 without clamping, so 128 becomes about 0.502.
Rgba rgb8(int r, int g, int b, int a) { return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
// Interpolates alpha as well as colour; t outside 0..1 extrapolates rather than clamps.
Rgba mix(const Rgba& x, const Rgba& y, float t) {
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba scaled(const Rgba& c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Hermite ease 3t^2 - 2t^3 of x's position between e0 and e1, so x halfway gives 0.5 and anything
// past e1 gives 1.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Pixels are stored row-major; the count is multiplied in size_t so large sizes do not overflow
// int.
Image::Image(int w, int h, Rgba fill) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}

// u and v are normalised coordinates with pixel centres at half-integers, so subtracting 0.5 puts
// u = (x + 0.5) / width exactly on pixel x. For width 4 and u = 0.5, fx = 1.5 and the result is
// the average of columns 1 and 2. Neighbours outside the image repeat the border pixel.
Rgba Image::sample(float u, float v) const {
    const float fx = u * width - 0.5f, fy = v * height - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto get = [&](int x, int y) -> const Rgba& {
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    };
    return mix(mix(get(x0, y0), get(x0 + 1, y0), tx), mix(get(x0, y0 + 1), get(x0 + 1, y0 + 1), tx), ty);
}

// Source-over blend where k scales the source alpha as coverage or opacity. Off-image coordinates
// and non-positive k are ignored, so callers need not clip. For an opaque source with k = 0.5 over
// an opaque pixel, sa = 0.5, oa = 1 and the colour becomes the average.
void Image::blend(int x, int y, const Rgba& c, float k) {
    if (x < 0 || y < 0 || x >= width || y >= height || k <= 0.0f) return;
    Rgba& d = at(x, y);
    const float sa = clamp01(c.a * k);
    const float oa = sa + d.a * (1.0f - sa);
    // Both layers transparent: dividing by oa would blow up, so the pixel is cleared instead.
    if (oa <= 1e-6f) {
        d = Rgba{0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
    d.a = oa;
}

namespace {

// Coverage of one pixel by a point predicate, from 4 x 4 sub-samples.
template <class Inside>
float coverage(int x, int y, Inside inside) {
    // Samples sit at sub-pixel centres (i + 0.5) / 4, so coverage comes in steps of 1/16.
    int n = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (inside(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f)) ++n;
    return n / 16.0f;
}

// Scans the shape's bounding box, grown by one pixel and clipped to the image; the inside
// predicate alone defines the shape, and pixels with no covered sample are left untouched.
template <class Inside>
void fillShape(Image& img, float x0, float y0, float x1, float y1, const Rgba& c, Inside inside) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(img.width - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(img.height - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float k = coverage(x, y, inside);
            if (k > 0.0f) img.blend(x, y, c, k);
        }
}

}  // namespace

// An inner radius of 0 skips the inner-edge term in fillRing.
void fillDisc(Image& img, float cx, float cy, float radius, const Rgba& c) {
    fillRing(img, cx, cy, 0.0f, radius, c);
}

// Coverage ramps linearly across one pixel at each edge, using the distance from the pixel centre.
// For example, with r1 = 10, d = 10 gives 0.5 and d = 9.5 gives 1. The scan box is widened by 2
// pixels so the ramp is never cut off.
void fillRing(Image& img, float cx, float cy, float r0, float r1, const Rgba& c) {
    const int ix0 = std::max(0, static_cast<int>(cx - r1) - 2), ix1 = std::min(img.width - 1, static_cast<int>(cx + r1) + 2);
    const int iy0 = std::max(0, static_cast<int>(cy - r1) - 2), iy1 = std::min(img.height - 1, static_cast<int>(cy + r1) + 2);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float k = clamp01(r1 - d + 0.5f);
            // The inner edge limits coverage the same way, measured outward from r0.
            if (r0 > 0.0f) k = std::min(k, clamp01(d - r0 + 0.5f));
            if (k > 0.0f) img.blend(x, y, c, k);
        }
}

void fillRect(Image& img, float x0, float y0, float x1, float y1, const Rgba& c) {
    // Half-open bounds keep rectangles that share an edge from both covering the same sub-samples.
    fillShape(img, x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void fillRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, const Rgba& c) {
    fillShape(img, x0, y0, x1, y1, c, [&](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // Each point is compared against its nearest point in the rectangle shrunk by radius,
        // which rounds only the corners. std::clamp needs lo <= hi, so radius must not exceed half
        // the width or height.
        const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    });
}

// xy holds flat x,y pairs, and an odd trailing value is ignored. Fewer than 3 vertices draw
// nothing.
void fillPolygon(Image& img, const std::vector<float>& xy, const Rgba& c) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    fillShape(img, x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        // Even-odd crossing test along a ray to the right; j starts at the last vertex, so the
        // closing edge is included. The straddle test guarantees yj != yi before the division, and
        // regions overlapped an even number of times stay empty.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

// Thick segment with round caps: a point is inside when it lies within half the width of the
// segment. The len2 floor makes a zero-length line a disc at (x0, y0), since t then stays 0.
void drawLine(Image& img, float x0, float y0, float x1, float y1, float width, const Rgba& c) {
    const float h = width * 0.5f;
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-9f, dx * dx + dy * dy);
    fillShape(img, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
              [&](float x, float y) {
                  // Projects the point onto the segment and clamps it to the endpoints.
                  const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
                  const float px = x0 + t * dx - x, py = y0 + t * dy - y;
                  return px * px + py * py <= h * h;
              });
}

// Overwrites pixels rather than blending; a single-row image gets the top colour.
void fillVerticalGradient(Image& img, const Rgba& top, const Rgba& bottom) {
    for (int y = 0; y < img.height; ++y) {
        const Rgba c = mix(top, bottom, img.height > 1 ? y / float(img.height - 1) : 0.0f);
        for (int x = 0; x < img.width; ++x) img.at(x, y) = c;
    }
}

// Source alpha is moved into k and the colour is passed as opaque, because blend multiplies c.a by
// k and alpha would otherwise be applied twice. Pixels falling outside dst are dropped by blend.
void composite(Image& dst, const Image& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const Rgba& s = src.at(x, y);
            dst.blend(ox + x, oy + y, Rgba{s.r, s.g, s.b, 1.0f}, s.a * opacity);
        }
}

// Reads the whole file into data, which must outlive info because stb_truetype reads glyphs from
// that buffer. The first font of a collection is used, and any failure ends the process with
// status 1.
Font::Font(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto* fi = new stbtt_fontinfo;
    if (data.empty() || !stbtt_InitFont(fi, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        std::fprintf(stderr, "contentgen: cannot use font %s\n", path.c_str());
        std::exit(1);
    }
    info = fi;
}

Font::~Font() { delete static_cast<stbtt_fontinfo*>(info); }

// Lays out pen positions from advances and kerning, rasterises each glyph at its sub-pixel offset
// into an 8-bit buffer, then crops to the ink. Returns white pixels whose alpha is the coverage,
// ready for tinted.
Image Font::render(const std::string& text, float pixelHeight, int pad) const {
    const auto* fi = static_cast<const stbtt_fontinfo*>(info);
    const float scale = stbtt_ScaleForPixelHeight(fi, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(fi, &ascent, &descent, &gap);
    // stb reports descent as negative, so the height adds both extents scaled and rounded up.
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    const int height = baseline + static_cast<int>(std::ceil(-descent * scale));
    // Plain ASCII/Latin-1 bytes are enough for the texts painted into content.
    float penX = 0.0f;
    std::vector<float> xs;
    for (size_t i = 0; i < text.size(); ++i) {
        // Going through unsigned char keeps bytes 128..255 as positive codepoints.
        const int cp = static_cast<unsigned char>(text[i]);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(fi, cp, &adv, &lsb);
        xs.push_back(penX);
        penX += adv * scale;
        // Kerning against the following character is added after the advance, so the last
        // character gets none.
        if (i + 1 < text.size()) penX += scale * stbtt_GetCodepointKernAdvance(fi, cp, static_cast<unsigned char>(text[i + 1]));
    }
    // Two spare columns leave room for a final glyph that overhangs its advance.
    const int width = static_cast<int>(std::ceil(penX)) + 2;
    // Rendered at 4x horizontal sub-pixel positions by the library's own antialiasing.
    std::vector<unsigned char> cov(static_cast<size_t>(width) * height, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        int x0, y0, x1, y1;
        // A pen at 12.3 places the glyph box from column 12 and lets stb render the remaining 0.3
        // shift.
        const float shift = xs[i] - std::floor(xs[i]);
        stbtt_GetCodepointBitmapBoxSubpixel(fi, cp, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // Glyphs with empty boxes, such as spaces, produce no bitmap.
        if (gw <= 0 || gh <= 0) continue;
        std::vector<unsigned char> g(static_cast<size_t>(gw) * gh);
        stbtt_MakeCodepointBitmapSubpixel(fi, g.data(), gw, gh, gw, scale, scale, shift, 0.0f, cp);
        const int ox = static_cast<int>(std::floor(xs[i])) + x0, oy = baseline + y0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                unsigned char& d = cov[static_cast<size_t>(ty) * width + tx];
                // Overlapping glyphs add up in int and are capped at 255 instead of wrapping.
                d = static_cast<unsigned char>(std::min(255, d + g[static_cast<size_t>(y) * gw + x]));
            }
    }
    // Crop to the inked columns and rows.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (cov[static_cast<size_t>(y) * width + x]) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Text with no ink at all yields a 1 x 1 image.
    if (maxX < 0) return Image(1, 1);
    Image out(maxX - minX + 1 + 2 * pad, maxY - minY + 1 + 2 * pad);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            out.at(x - minX + pad, y - minY + pad) = Rgba{1, 1, 1, cov[static_cast<size_t>(y) * width + x] / 255.0f};
    return out;
}

// Keeps only the input alpha as coverage, replacing the colour and multiplying the alphas.
Image tinted(const Image& coverage, const Rgba& c) {
    Image out = coverage;
    for (Rgba& p : out.px) p = Rgba{c.r, c.g, c.b, c.a * p.a};
    return out;
}

Image flipped(const Image& img, bool horizontal, bool vertical) {
    Image out(img.width, img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            out.at(x, y) = img.at(horizontal ? img.width - 1 - x : x, vertical ? img.height - 1 - y : y);
    return out;
}

// Box filter by factor f, which must be at least 1; rows and columns that do not fill a whole
// block are dropped by the integer division.
Image downsample(const Image& img, int f) {
    Image out(img.width / f, img.height / f);
    const float inv = 1.0f / (f * f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Colour averaged weighted by alpha, so transparent texels do not darken edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Rgba& p = img.at(x * f + i, y * f + j);
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            // For f = 2 with one opaque red texel and three transparent ones, the result is pure
            // red at alpha 0.25.
            out.at(x, y) = a > 0 ? Rgba{r / a, g / a, b / a, a * inv} : Rgba{0, 0, 0, 0};
        }
    return out;
}

std::vector<unsigned char> toRgba8(const Image& img) {
    std::vector<unsigned char> out(img.px.size() * 4);
    // Clamps then rounds to nearest, so 0.5 maps to 128.
    auto q = [](float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); };
    for (size_t i = 0; i < img.px.size(); ++i) {
        out[4 * i] = q(img.px[i].r);
        out[4 * i + 1] = q(img.px[i].g);
        out[4 * i + 2] = q(img.px[i].b);
        out[4 * i + 3] = q(img.px[i].a);
    }
    return out;
}

bool writePng(const std::string& path, const Image& img) {
    const std::vector<unsigned char> bytes = toRgba8(img);
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4)) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// JPEG has no alpha channel, so alpha is discarded and transparent pixels keep whatever colour
// they store.
bool writeJpeg(const std::string& path, const Image& img, int quality) {
    std::vector<unsigned char> bytes = toRgba8(img);
    std::vector<unsigned char> rgbBytes(static_cast<size_t>(img.width) * img.height * 3);
    for (size_t i = 0, n = img.px.size(); i < n; ++i)
        for (int c = 0; c < 3; ++c) rgbBytes[3 * i + c] = bytes[4 * i + c];
    if (!stbi_write_jpg(path.c_str(), img.width, img.height, 3, rgbBytes.data(), quality)) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Mixes x, y and seed, then keeps the top 24 bits, which a float holds exactly, so the result lies
// in [0, 1).
float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    const uint32_t h = hash32(static_cast<uint32_t>(x) * 0x8da6b343U ^ hash32(static_cast<uint32_t>(y) * 0xd8163841U ^ seed));
    return (h >> 8) * (1.0f / 16777216.0f);
}

// Bilinear interpolation of hashed lattice values with smoothstep-eased weights; the result is
// continuous, in [0, 1), and equals hashUnit at integer points.
float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    const float c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave doubles the frequency, halves the amplitude, shifts the coordinates and uses its own
// seed. Dividing by the total amplitude (1.75 for 3 octaves) keeps the result in [0, 1), and
// octaves must be at least 1.
float fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, seed + 1013u * o);
        norm += amp;
        amp *= 0.5f;
        x = x * 2.0f + 17.3f;
        y = y * 2.0f - 9.1f;
    }
    return sum / norm;
}

// Xorshift step followed by a multiply; a zero state stays zero, so every output would be 0.
uint64_t Rng::next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
}
float Rng::unit() { return (next() >> 40) * (1.0f / 16777216.0f); }
// Uniform in [a, b) when a < b.
float Rng::range(float a, float b) { return a + (b - a) * unit(); }
