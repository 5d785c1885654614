// Airfields. A photo airfield is painted from one function of the view direction (sky, sun,
// clouds, horizon, tree line and the ground seen from standing height), evaluated at every pixel
// of the six cube faces, so the faces meet without seams. A procedural airfield only gets its
// airfield.cfg and a preview picture; the program builds its landscape itself.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "generators.h"
#include "image.h"
#include "params.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba toRgba(const glm::vec3& v) { return Rgba{v.x, v.y, v.z, 1.0f}; }
glm::vec3 mixv(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

// Fractal noise whose finer octaves fade out once they are smaller than the pixel's footprint.
float filteredFbm(float x, float y, float baseScale, float footprint, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, scale = baseScale;
    for (int o = 0; o < octaves; ++o) {
        const float keep = smoothstep(2.5f, 1.0f, footprint / scale);
        if (keep <= 0.0f) {
            sum += amp * 0.5f;  // the octave's mean
        } else {
            sum += amp * (0.5f + (valueNoise(x / scale, y / scale, seed + 7919u * o) - 0.5f) * keep);
        }
        norm += amp;
        amp *= 0.55f;
        scale *= 0.5f;
    }
    return sum / norm;
}

// Value noise whose lattice repeats every `period` cells along x, so that a field wrapped around the
// horizon closes without a seam.
float periodicNoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = ((static_cast<int>(fx) % period) + period) % period, iy = static_cast<int>(fy);
    const int jx = (ix + 1) % period;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = hashUnit(ix, iy, seed), b = hashUnit(jx, iy, seed);
    const float c = hashUnit(ix, iy + 1, seed), d = hashUnit(jx, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float periodicFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * periodicNoise(x, y, period, seed + 131u * o);
        norm += amp;
        amp *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
    }
    return sum / norm;
}

// A ring of trees (or hills) around the pilot at a fixed distance, in metres along the ring.
struct TreeRing {
    float distance = 170.0f;      // metres
    float cell = 7.0f;            // metres between tree centres
    float minHeight = 12.0f, maxHeight = 20.0f;
    float crownRadius = 5.0f;     // metres; crowns are round unless conical
    bool conifers = false;
    float gapChance = 0.0f;       // share of cells with only a hedge
    float hedgeHeight = 0.0f;
    uint32_t seed = 1;

    int cells() const { return std::max(8, static_cast<int>(std::lround(2.0f * kPi * distance / cell))); }
    // Position along the ring in cells, from the direction's azimuth.
    float along(const glm::vec3& d) const {
        const float u = (std::atan2(d.z, d.x) + kPi) / (2.0f * kPi);
        return u * cells();
    }
    // Height of the tree line (metres above the ground) at a ring position.
    float height(float a) const {
        const int n = cells();
        const int k0 = static_cast<int>(std::floor(a));
        float top = hedgeHeight;
        for (int k = k0 - 2; k <= k0 + 2; ++k) {
            const int kk = ((k % n) + n) % n;
            if (hashUnit(kk, 7, seed) < gapChance) continue;
            const float centre = k + 0.5f + (hashUnit(kk, 1, seed) - 0.5f) * 0.6f;
            const float h = minHeight + (maxHeight - minHeight) * hashUnit(kk, 2, seed);
            const float dx = std::fabs(a - centre) * cell;  // metres from the trunk
            float t;
            if (conifers) {
                const float half = 0.2f * h;
                t = h * (1.0f - dx / half) - 0.8f * std::fabs(std::sin(dx * 6.0f)) * (dx / half);
            } else {
                // A tall elliptic crown standing on the ground.
                const float r = crownRadius * (0.8f + 0.4f * hashUnit(kk, 3, seed));
                t = dx < r ? h * std::sqrt(1.0f - (dx / r) * (dx / r)) : -1.0f;
            }
            top = std::max(top, t);
        }
        return top;
    }
};

struct PhotoScene {
    std::string kind;  // park, snow, road
    glm::vec3 zenith, horizon, haze, sun, groundA, groundB, groundC, trees, treesLit, accent;
    glm::vec3 sunDir;  // towards the sun
    float eyeHeight = 1.7f;   // metres
    float clouds = 0.4f;
    float visibility = 1400;  // metres
    float pixelAngle = 0.0f;  // radians per pixel of the face being painted
    uint32_t seed = 1;

    glm::vec3 skyColour(const glm::vec3& d) const {
        const float up = std::max(0.0f, d.y);
        glm::vec3 c = mixv(horizon, zenith, std::pow(up, 0.55f));
        const float cosSun = glm::dot(d, sunDir);
        const float ang = std::acos(std::min(1.0f, std::max(-1.0f, cosSun)));
        // Glow around the sun and a brighter horizon on the sun's side.
        c += sun * (0.25f * std::exp(-ang * 2.2f) + 0.5f * std::exp(-ang * 9.0f));
        c += sun * 0.08f * std::max(0.0f, cosSun) * std::exp(-up * 6.0f);
        // Clouds on a plane 1500 m up, faded towards the horizon where they would alias.
        if (d.y > 0.015f && clouds > 0.0f) {
            const float t = 1500.0f / d.y;
            const float px = d.x * t, pz = d.z * t;
            const float fp = t * pixelAngle / std::sqrt(d.y);
            const float n = filteredFbm(px, pz, 2400.0f, fp, 6, seed + 11);
            float cover = smoothstep(1.0f - clouds, 1.0f - clouds + 0.25f, n);
            cover *= smoothstep(0.015f, 0.12f, d.y);
            const float shade = filteredFbm(px + 300.0f, pz - 200.0f, 900.0f, fp, 4, seed + 12);
            glm::vec3 cc = mixv(glm::vec3(0.74f, 0.76f, 0.8f), glm::vec3(1.0f), 0.4f + 0.6f * shade);
            cc += sun * 0.12f * std::max(0.0f, cosSun);
            c = mixv(c, cc, cover * 0.9f);
        }
        // Sun disc (0.6 degrees wide) with a soft rim of about a pixel.
        const float rim = std::max(0.0025f, pixelAngle);
        c = mixv(c, sun * 1.6f + glm::vec3(0.2f), smoothstep(0.0052f + rim, 0.0052f, ang));
        return c;
    }

    TreeRing ring;      // the tree line
    TreeRing hills;     // far hills behind it
    bool hasHills = false;

    // Colour of the tree line at ring position a and height h (metres above the ground).
    glm::vec3 treeColour(const TreeRing& r, float a, float h, float top, const glm::vec3& d) const {
        const int period = r.cells();
        const float blobs = periodicFbm(a * 2.0f, h / (r.cell * 0.5f), period * 2, 3, seed + 61);
        const float lit = std::max(0.0f, glm::dot(glm::normalize(glm::vec3(-d.x, 0.35f, -d.z)), sunDir));
        glm::vec3 c = mixv(trees, treesLit, clamp01(0.25f * lit + 0.9f * (blobs - 0.35f)));
        c *= 0.55f + 0.45f * smoothstep(0.0f, 0.6f * std::max(1.0f, top), h);  // shade under the crowns
        if (kind == "snow") {
            const float snowy = periodicFbm(a * 6.0f, h * 1.3f, period * 6, 2, seed + 62);
            c = mixv(c, glm::vec3(0.9f, 0.92f, 0.96f), smoothstep(0.52f, 0.7f, snowy) * (0.5f + 0.5f * lit));
        }
        return c;
    }
    glm::vec3 groundColour(float x, float z, float dist, float fp) const {
        if (kind == "snow") {
            // Drifts lit by the low sun: shading from the slope of a small height field.
            auto height = [&](float px, float pz) {
                return 0.8f * filteredFbm(px, pz, 25.0f, fp, 4, seed + 31) +
                       0.12f * filteredFbm(px * 0.4f + pz, pz * 1.3f, 1.5f, fp, 3, seed + 32);
            };
            const float e = std::max(0.25f, fp);
            const float h0 = height(x, z);
            const glm::vec3 n = glm::normalize(glm::vec3(h0 - height(x + e, z), e, h0 - height(x, z + e)));
            const float light = std::max(0.0f, glm::dot(n, sunDir));
            glm::vec3 c = mixv(groundB, groundA, smoothstep(0.15f, 0.55f, light));
            // Footprints and a trampled patch around the pilot.
            const float trampled = smoothstep(5.0f, 1.5f, std::hypot(x + 3.5f, z)) *
                                   filteredFbm(x, z, 0.6f, fp, 2, seed + 33);
            c = mixv(c, groundC, 0.5f * trampled);
            return c;
        }
        const float patch = filteredFbm(x, z, 22.0f, fp, 6, seed + 41);
        glm::vec3 c = mixv(groundA, groundB, smoothstep(0.3f, 0.75f, patch));
        // Tufts and blades down to a few millimetres, fading out with the pixel's footprint.
        const float blades = filteredFbm(x, z, 0.12f, fp, 5, seed + 42);
        const float fine = filteredFbm(x * 4.0f, z, 0.012f, fp * 2.0f, 2, seed + 43);
        c *= 0.8f + 0.32f * blades + 0.18f * (fine - 0.5f);
        if (kind == "park") {
            // Mowing stripes across the field.
            const float w = std::max(0.5f, fp);
            const float stripe = 0.5f + 0.5f * std::sin(z * kPi / 3.0f);
            c *= 1.0f + 0.07f * (smoothstep(0.5f - 0.3f / w, 0.5f + 0.3f / w, stripe) - 0.5f) * smoothstep(40.0f, 5.0f, fp);
            // A worn take-off spot in front of the pilot.
            // Where the helicopter stands: below the pilot's first view, about 3.5 m away towards -x.
            const float spot = smoothstep(3.0f, 1.2f, std::hypot(x + 3.5f, z));
            c = mixv(c, groundC, 0.55f * spot * (0.6f + 0.4f * blades));
        }
        if (kind == "road") {
            // An asphalt road along x at z = 8 m, 7 m wide, with edge lines and a dashed centre.
            const float zr = 8.0f, half = 3.5f;
            const float soft = std::max(0.05f, fp);
            const float onRoad = smoothstep(half + soft, half - soft, std::fabs(z - zr));
            const float grit = filteredFbm(x, z, 1.5f, fp, 4, seed + 43);
            glm::vec3 road = groundC * (0.85f + 0.3f * grit);
            const float edge = smoothstep(0.06f + soft, 0.06f, std::fabs(std::fabs(z - zr) - (half - 0.3f)));
            const float dash = smoothstep(0.08f + soft, 0.08f, std::fabs(z - zr)) *
                               smoothstep(0.25f + soft * 0.2f, 0.25f, std::fabs(std::fmod(std::fabs(x) + 1.5f, 12.0f) / 12.0f - 0.125f) * 4.0f);
            road = mixv(road, glm::vec3(0.85f), std::max(edge, dash) * smoothstep(60.0f, 10.0f, fp));
            const float shoulder = smoothstep(half + 1.2f + soft, half + 1.2f - soft, std::fabs(z - zr)) - onRoad;
            c = mixv(c, glm::vec3(0.55f, 0.5f, 0.42f) * (0.9f + 0.2f * grit), std::max(0.0f, shoulder) * 0.8f);
            c = mixv(c, road, onRoad);
            // Fields beyond the verge: strips of crops.
            const float field = smoothstep(22.0f, 26.0f, std::fabs(z - zr));
            const float strip = filteredFbm(std::floor(x / 45.0f) * 3.1f, std::floor(z / 60.0f) * 1.7f, 1.0f, 0.0f, 1, seed + 44);
            glm::vec3 crop = mixv(accent, groundB * 1.1f, strip);
            const float rows = 0.5f + 0.5f * std::sin(x * kPi / 0.8f);
            crop *= 0.9f + 0.15f * mixv(glm::vec3(rows), glm::vec3(0.5f), smoothstep(0.2f, 0.6f, fp)).x;
            c = mixv(c, crop, field);
        }
        (void)dist;
        return c;
    }

    glm::vec3 colour(const glm::vec3& dir) const {
        const glm::vec3 d = glm::normalize(dir);
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        const float elev = std::atan2(d.y, horizontal);
        const float soft = std::max(pixelAngle, 0.0008f);
        const float treeElevBase = std::atan2(-eyeHeight, ring.distance);
        if (elev >= treeElevBase) {
            glm::vec3 c = skyColour(d);
            if (hasHills && elev < std::atan2(1.5f * hills.maxHeight + 60.0f, hills.distance)) {
                const float a = hills.along(d);
                // Four lattice cells around the horizon, so the ridge closes on itself.
                const float top = hills.height(a) + 60.0f * periodicFbm(a / hills.cells() * 4.0f, 0.5f, 4, 3, seed + 71);
                const float e = std::atan2(top - eyeHeight, hills.distance);
                const glm::vec3 hc = mixv(trees * 1.2f, haze, 1.0f - std::exp(-hills.distance / visibility) * 0.85f);
                c = mixv(c, hc, smoothstep(e + soft, e - soft, elev));
            }
            // Above the tallest tree nothing of the ring can show.
            if (elev > std::atan2(1.2f * ring.maxHeight, ring.distance)) return c;
            const float a = ring.along(d);
            const float top = ring.height(a);
            const float e = std::atan2(top - eyeHeight, ring.distance);
            const float inTrees = smoothstep(e + soft, e - soft, elev);
            if (inTrees <= 0.0f) return c;
            const float h = eyeHeight + std::tan(elev) * ring.distance;
            const glm::vec3 tc = mixv(treeColour(ring, a, h, top, d), haze, 1.0f - std::exp(-ring.distance / visibility));
            return mixv(c, tc, inTrees);
        }
        // The ground plane, seen from eyeHeight.
        const float t = eyeHeight / std::max(1e-5f, -d.y);
        const float x = d.x * t, z = d.z * t;
        const float fp = t * pixelAngle / std::max(0.03f, std::sqrt(-d.y));
        glm::vec3 g = groundColour(x, z, t, fp);
        g *= 0.85f + 0.25f * std::max(0.0f, sunDir.y);
        g = mixv(g, haze, 1.0f - std::exp(-t / visibility));
        // The foot of the tree line, where the ground meets it.
        const float foot = smoothstep(treeElevBase - soft, treeElevBase + soft, elev);
        if (foot <= 0.0f) return g;
        const float a = ring.along(d);
        const glm::vec3 tc = mixv(treeColour(ring, a, 0.0f, ring.height(a), d), haze, 1.0f - std::exp(-ring.distance / visibility));
        return mixv(g, tc, foot);
    }
};

PhotoScene readScene(const Params& p, const glm::vec3& sunTravel) {
    PhotoScene s;
    s.kind = p.text("scene");
    if (s.kind != "park" && s.kind != "snow" && s.kind != "road") {
        std::fprintf(stderr, "contentgen: unknown scene %s\n", s.kind.c_str());
        std::exit(1);
    }
    s.zenith = p.colourVec("sky_zenith");
    s.horizon = p.colourVec("sky_horizon");
    s.haze = p.colourVec("haze");
    s.sun = p.colourVec("sun");
    s.groundA = p.colourVec("ground_a");
    s.groundB = p.colourVec("ground_b");
    s.groundC = p.colourVec("ground_c");
    s.trees = p.colourVec("trees");
    s.treesLit = p.colourVec("trees_lit");
    s.accent = p.colourVec("accent");
    s.clouds = p.number("clouds");
    s.visibility = p.number("visibility");
    s.seed = static_cast<uint32_t>(p.number("seed"));
    s.ring.distance = p.number("tree_distance");
    s.ring.maxHeight = p.number("tree_height");
    s.ring.minHeight = 0.6f * s.ring.maxHeight;
    s.ring.seed = s.seed + 81;
    s.ring.hedgeHeight = 0.4f * s.ring.minHeight;  // undergrowth closes the gaps between crowns
    if (s.kind == "snow") {
        s.ring.conifers = true;
        s.ring.cell = 3.2f;
    } else if (s.kind == "road") {
        s.ring.cell = 9.0f;
        s.ring.crownRadius = 5.5f;
        s.ring.gapChance = 0.45f;
        s.ring.hedgeHeight = 3.0f;
    }
    s.hasHills = s.kind != "park";
    s.hills.distance = 2500.0f;
    s.hills.cell = 400.0f;
    s.hills.minHeight = 20.0f;
    s.hills.maxHeight = 60.0f;
    s.hills.crownRadius = 700.0f;
    s.hills.seed = s.seed + 91;
    s.sunDir = glm::normalize(-sunTravel);
    return s;
}

// Direction through the centre of pixel (i, j) of cube face f, faces in the layer order +X, -X,
// +Y, -Y, +Z, -Z, rows from the top (the cube-map convention of the graphics API).
glm::vec3 faceDirection(int f, int i, int j, int size) {
    const float sc = 2.0f * (i + 0.5f) / size - 1.0f, tc = 2.0f * (j + 0.5f) / size - 1.0f;
    switch (f) {
        case 0: return {1.0f, -tc, -sc};
        case 1: return {-1.0f, -tc, sc};
        case 2: return {sc, 1.0f, tc};
        case 3: return {sc, -1.0f, -tc};
        case 4: return {sc, -tc, 1.0f};
        default: return {-sc, -tc, -1.0f};
    }
}

Image paintFace(const PhotoScene& scene, int f, int size) {
    Image img(size, size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) img.at(i, j) = toRgba(scene.colour(faceDirection(f, i, j, size)));
    return img;
}

// A perspective picture of the scene looking along `forward`.
Image paintView(const PhotoScene& scene, int w, int h, const glm::vec3& forward, float fovYDegrees) {
    Image img(w, h);
    const glm::vec3 f = glm::normalize(forward);
    const glm::vec3 r = glm::normalize(glm::cross(f, glm::vec3(0, 1, 0)));
    const glm::vec3 u = glm::cross(r, f);
    const float k = std::tan(fovYDegrees * kPi / 360.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float sx = (2.0f * (x + 0.5f) / w - 1.0f) * k * w / h, sy = (1.0f - 2.0f * (y + 0.5f) / h) * k;
            img.at(x, y) = toRgba(scene.colour(f + r * sx + u * sy));
        }
    return img;
}

// ---------------------------------------------------------------- procedural airfield preview

struct TerrainLook {
    float hills = 1, trees = 1, grass = 1, waterLevel = -0.8f;
    bool water = false, beach = false;
    uint32_t seed = 1337;
    glm::vec3 sunDir{0.5f, -1.0f, 0.3f};
};

// Metres; a basin around the flying field with hills rising away from it. `detail` adds the small
// bumps that only the shading needs.
float lookHeight(const TerrainLook& t, float x, float z, bool detail = true) {
    const float r = std::sqrt(x * x + z * z);
    float h = (fbm(x / 220.0f, z / 220.0f, 4, t.seed) - 0.45f) * 70.0f * t.hills;
    h *= smoothstep(40.0f, 260.0f, r);
    h += 1.2f * smoothstep(220.0f, 60.0f, r);  // the flying field stays dry
    if (detail) h += (fbm(x / 35.0f, z / 35.0f, 3, t.seed + 5) - 0.5f) * 2.0f;
    if (t.beach) h = std::min(h + 6.0f, 6.0f + 0.04f * (x + 60.0f)) - (x < -60.0f ? (-60.0f - x) * 0.08f : 0.0f);
    return h;
}

Image paintTerrainPreview(const TerrainLook& t, int w, int height) {
    Image img(w, height);
    // Over the field towards the hills; on a coast, from above the dunes towards the sea.
    const glm::vec3 eye = t.beach ? glm::vec3(-30.0f, 24.0f, 50.0f) : glm::vec3(90.0f, 28.0f, 60.0f);
    const glm::vec3 f = glm::normalize(t.beach ? glm::vec3(-1.0f, -0.25f, -0.35f) : glm::vec3(-1.0f, -0.18f, -0.55f));
    const glm::vec3 r = glm::normalize(glm::cross(f, glm::vec3(0, 1, 0)));
    const glm::vec3 u = glm::cross(r, f);
    const glm::vec3 sun = glm::normalize(-t.sunDir);
    const float k = std::tan(55.0f * kPi / 360.0f);
    const float water = t.water || t.beach ? t.waterLevel / 4.0f : -1e9f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            const float sx = (2.0f * (x + 0.5f) / w - 1.0f) * k * w / height, sy = (1.0f - 2.0f * (y + 0.5f) / height) * k;
            const glm::vec3 d = glm::normalize(f + r * sx + u * sy);
            glm::vec3 c = mixv(glm::vec3(0.72f, 0.82f, 0.93f), glm::vec3(0.32f, 0.52f, 0.82f), std::pow(std::max(0.0f, d.y), 0.6f));
            c += glm::vec3(1.0f, 0.9f, 0.7f) * 0.35f * std::pow(std::max(0.0f, glm::dot(d, sun)), 24.0f);
            float dist = 0.0f;
            bool hit = false;
            glm::vec3 p;
            for (int s = 0; s < 160 && dist < 2500.0f; ++s) {
                p = eye + d * dist;
                const float h = std::max(lookHeight(t, p.x, p.z, false) + 1.0f, water);
                if (p.y < h) {
                    hit = true;
                    break;
                }
                dist += std::max(0.3f + 0.012f * dist, 0.45f * (p.y - h));
            }
            if (hit) {
                const float hg = lookHeight(t, p.x, p.z);
                glm::vec3 g;
                if (hg < water) {
                    const float depth = water - hg;
                    g = mixv(glm::vec3(0.2f, 0.45f, 0.5f), glm::vec3(0.05f, 0.2f, 0.35f), smoothstep(0.0f, 3.0f, depth));
                    g += glm::vec3(1.0f) * 0.25f * std::pow(std::max(0.0f, glm::dot(glm::reflect(d, glm::vec3(0, 1, 0)), sun)), 40.0f);
                } else {
                    const float e = 0.6f;
                    const glm::vec3 n = glm::normalize(glm::vec3(lookHeight(t, p.x - e, p.z) - lookHeight(t, p.x + e, p.z), 2.0f * e,
                                                                 lookHeight(t, p.x, p.z - e) - lookHeight(t, p.x, p.z + e)));
                    const float slope = 1.0f - n.y;
                    g = mixv(glm::vec3(0.3f, 0.48f, 0.18f), glm::vec3(0.44f, 0.55f, 0.24f), fbm(p.x / 30.0f, p.z / 30.0f, 3, t.seed + 9) * t.grass);
                    g = mixv(g, glm::vec3(0.45f, 0.42f, 0.38f), smoothstep(0.25f, 0.45f, slope));
                    const float sandTop = t.beach ? 2.5f : 0.7f;
                    if (t.water || t.beach) g = mixv(g, glm::vec3(0.86f, 0.8f, 0.62f), smoothstep(water + sandTop, water + 0.2f, hg));
                    const float treeN = fbm(p.x / 5.0f, p.z / 5.0f, 3, t.seed + 13);
                    const float field = smoothstep(30.0f, 60.0f, std::sqrt(p.x * p.x + p.z * p.z));
                    if (treeN > 0.7f - 0.06f * t.trees && hg > water + 1.5f && slope < 0.4f)
                        g = mixv(g, glm::vec3(0.1f, 0.22f, 0.09f), 0.85f * field);
                    g *= 0.45f + 0.65f * std::max(0.0f, glm::dot(n, sun));
                }
                c = mixv(g, glm::vec3(0.72f, 0.8f, 0.9f), 1.0f - std::exp(-dist / 1800.0f));
            }
            img.at(x, y) = toRgba(c);
        }
    return img;
}

glm::vec3 sunTravelOf(const std::string& cfg) {
    const std::vector<std::string> v = findKey(cfg, "sun_dir");
    if (v.size() < 3) return glm::vec3(0.5f, -1.0f, 0.3f);
    return glm::vec3(std::strtof(v[0].c_str(), nullptr), std::strtof(v[1].c_str(), nullptr), std::strtof(v[2].c_str(), nullptr));
}

}  // namespace

bool generateAirfield(const std::string& fontDir, const std::string& sourceDir, const std::string& skyboxRoot) {
    namespace fs = std::filesystem;
    (void)fontDir;
    const std::string id = fs::path(sourceDir).filename().string();
    const std::string cfg = readTextFile(sourceDir + "/airfield.cfg");
    const std::vector<std::string> type = findKey(cfg, "type");
    const bool procedural = !type.empty() && type[0] == "terrain";
    std::error_code ec;
    fs::remove_all(skyboxRoot + "/" + id, ec);
    fs::remove_all(skyboxRoot + "/" + id + "_pc", ec);
    const std::string out = skyboxRoot + "/" + id + (procedural ? "" : "_pc");
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create %s\n", out.c_str());
        return false;
    }
    bool ok = writeTextFile(out + "/airfield.cfg", cfg);
    if (procedural) {
        TerrainLook t;
        auto num = [&](const char* key, float fallback) {
            const std::vector<std::string> v = findKey(cfg, key);
            return v.empty() ? fallback : std::strtof(v[0].c_str(), nullptr);
        };
        t.hills = num("hills", 1.0f);
        t.trees = num("trees", 1.0f);
        t.grass = num("grass", 1.0f);
        t.water = num("water", 0.0f) != 0.0f;
        t.beach = num("beach", 0.0f) != 0.0f;
        t.waterLevel = num("water_level", -0.8f);
        t.seed = static_cast<uint32_t>(num("seed", 1337));
        t.sunDir = sunTravelOf(cfg);
        return writePng(out + "/view.png", paintTerrainPreview(t, 480, 270)) && ok;
    }
    const Params sky(sourceDir + "/sky.params");
    PhotoScene scene = readScene(sky, sunTravelOf(cfg));
    const int size = static_cast<int>(sky.number("face_size"));
    static const char* kFaceNames[6] = {"right", "left", "top", "bottom", "front", "back"};
    scene.pixelAngle = 2.0f / size;
    std::vector<Image> faces(6);
    // The six faces are independent; paint them side by side.
    std::vector<std::thread> workers;
    for (int f = 0; f < 6; ++f) workers.emplace_back([&, f] { faces[f] = paintFace(scene, f, size); });
    for (std::thread& w : workers) w.join();
    for (int f = 0; f < 6; ++f) ok = writeJpeg(out + "/" + kFaceNames[f] + ".jpg", faces[f], 90) && ok;
    PhotoScene preview = scene;
    preview.pixelAngle = 1.2f / 270.0f;
    // The preview looks the way the pilot first looks: towards the helicopter's start at -x.
    ok = writePng(out + "/view.png", paintView(preview, 480, 270, glm::vec3(-1.0f, -0.12f, 0.25f), 60.0f)) && ok;
    return ok;
}
