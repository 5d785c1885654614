#pragma once
// Images of the content generators: float RGBA working images, anti-aliased shapes, text from a
// TrueType font, and PNG / JPEG output. Every operation is deterministic.
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;  // linear 0..1 as painted (no colour management)
};

Rgba rgb(float r, float g, float b, float a = 1.0f);
// Colour from 0..255 components.
Rgba rgb8(int r, int g, int b, int a = 255);
Rgba mix(const Rgba& x, const Rgba& y, float t);
Rgba scaled(const Rgba& c, float k);  // rgb times k, alpha kept

struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> px;  // rows top to bottom

    Image() = default;
    Image(int w, int h, Rgba fill = Rgba{0, 0, 0, 0});
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    // Bilinear sample with clamped edges; u, v in 0..1 over the whole image.
    Rgba sample(float u, float v) const;
    // Source-over blend of c with coverage k (0..1) at one pixel; outside is ignored.
    void blend(int x, int y, const Rgba& c, float k);
};

float clamp01(float v);
float smoothstep(float e0, float e1, float x);

// Anti-aliased filled shapes (coverage from 4x4 sub-samples per pixel, 0.5 px soft edge for discs).
void fillDisc(Image& img, float cx, float cy, float radius, const Rgba& c);
void fillRing(Image& img, float cx, float cy, float r0, float r1, const Rgba& c);
void fillRect(Image& img, float x0, float y0, float x1, float y1, const Rgba& c);
void fillRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, const Rgba& c);
// Convex or concave polygon (even-odd rule), points as x0, y0, x1, y1, ...
void fillPolygon(Image& img, const std::vector<float>& xy, const Rgba& c);
// Thick line segment with round caps.
void drawLine(Image& img, float x0, float y0, float x1, float y1, float width, const Rgba& c);
// Vertical gradient over the whole image.
void fillVerticalGradient(Image& img, const Rgba& top, const Rgba& bottom);
// Source-over composite of src at (x, y), each source pixel's alpha times opacity.
void composite(Image& dst, const Image& src, int x, int y, float opacity = 1.0f);

// A TrueType font loaded from a file; text is rendered into a coverage image.
class Font {
public:
    explicit Font(const std::string& path);  // exits with a message when the file cannot be used
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // White text of the given pixel height on a transparent image, tightly cropped with `pad` pixels.
    Image render(const std::string& text, float pixelHeight, int pad = 2) const;

private:
    std::vector<unsigned char> data;
    void* info = nullptr;
};
// Text image tinted with colour c (alpha of c times coverage).
Image tinted(const Image& coverage, const Rgba& c);
// Mirrors an image left-right or top-bottom.
Image flipped(const Image& img, bool horizontal, bool vertical);
// Box-filtered reduction by an integer factor.
Image downsample(const Image& img, int factor);

// 8-bit conversion (rounded, clamped) and writers; false with a message on stderr on failure.
std::vector<unsigned char> toRgba8(const Image& img);
bool writePng(const std::string& path, const Image& img);
bool writeJpeg(const std::string& path, const Image& img, int quality);

// Deterministic noise: hash-based value noise in [0, 1) and its fractal sum.
uint32_t hash32(uint32_t x);
float hashUnit(int32_t x, int32_t y, uint32_t seed);
float valueNoise(float x, float y, uint32_t seed);
// Fractal sum of `octaves` octaves (gain 0.5, lacunarity 2), normalised to 0..1.
float fbm(float x, float y, int octaves, uint32_t seed);

// Small seeded generator for the generators' own random choices (xorshift64*).
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next();
    float unit();                    // 0..1
    float range(float a, float b);   // a..b
private:
    uint64_t state;
};
