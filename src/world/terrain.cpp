/*
 * Builds the airfield's ground height from lattice value noise: latticeHash feeds valueNoise2D,
 * which fbmNoise2D and ridgedNoise2D stack into octaves. These shape either a coast or an inland
 * field. The coast uses coastHeight's signed shore distance for beach, dunes, sea floor, hills and
 * mountains; the inland field places lakes, hills and mountains by distance from the origin. The
 * beach flag of the single TerrainState chooses between them; storeWorldTerrain fills that state
 * and every query reads it on each call. While it is disabled the queries answer flat dry ground,
 * but terrainHeight still evaluates the stored parameters.
 */
#include "world/terrain.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "world/world_math.h"

namespace {

// The world's terrain state: written only through storeWorldTerrain (by applyTerrainParams).
struct TerrainState {
    bool enabled = false;
    TerrainParams params;
};

TerrainState g_terrain;

// floor(v) as a lattice index. Values outside the 32-bit range (or NaN) cannot be converted safely;
// they land on index 0, which only a broken caller can reach.
inline int32_t latticeIndex(float floored) {
    if (floored >= -2147483648.0f && floored < 2147483648.0f) return int32_t(floored);
    return 0;
}

// Non-negative remainder of a lattice index, so a noise with that period tiles.
inline int32_t wrapIndex(int32_t i, int32_t period) {
    // Widened to 64 bits so the + p step cannot overflow near the int32 limits; e.g. i = -1,
    // period 4: -1 % 4 = -1, + 4 = 3, % 4 = 3. Reached only with period > 0, which valueNoise2D
    // checks first.
    const int64_t p = period;
    return int32_t(((int64_t(i) % p) + p) % p);
}

inline float dist2D(float x, float z, float a, float b) {
    const float dx = x - a;
    const float dz = z - b;
    return std::sqrt(dx * dx + dz * dz);
}

// Hill noise, identical in both modes but for its height.
inline float hillNoise(float x, float z, uint32_t seed) {
    // Cells are 900 units wide; 0.5 + 0.5 n maps fbm's [-1, 1] into [0, 1], so hills only ever
    // raise the ground.
    return 0.5f + 0.5f * fbmNoise2D(x / 900.0f + 11.3f, z / 900.0f - 7.1f, 4, int32_t(seed), 0);
}

inline float mountainNoise(float x, float z, uint32_t seed) {
    // ridgedNoise2D's [0, 1] shifted to [0.15, 1.15], so even the troughs of the mountain band
    // keep some height.
    return ridgedNoise2D(x / 2600.0f, z / 2600.0f, seedPlus(seed, 7)) + 0.15f;
}

// Depth of the inland lakes at (x, z), 0 on dry ground; r is the distance from the origin.
float lakeDepth(float x, float z, float r, uint32_t seed) {
    // boxX and boxZ are how far (x, z) lies outside the rectangle x in [-45, 5], |z| <= 205, so
    // box is the distance to it (0 inside).
    const float boxX = std::max(0.0f, std::max(x - 5.0f, -45.0f - x));
    const float boxZ = std::max(0.0f, std::fabs(z) - 205.0f);
    const float box = std::hypot(boxX, boxZ);
    // K keeps water away from the origin and the rectangle: K > -16 needs both r > 79 and box >
    // 19.
    const float K = std::min(r - 60.0f, box) - 35.0f;
    if (K <= -16.0f) return 0.0f;  // L = min(K, W) cannot rise above it

    // The fbm terms lie within [-1, 1]; when even their largest values keep both lakes at or below
    // the shore limit, the water field cannot matter (a margin of 1 unit covers rounding).
    const float dA = dist2D(x, z, -220.0f, 30.0f);
    const float dC = dist2D(x, z, 150.0f, -190.0f);
    // B can be left out here: min(A, B) <= A, so W <= max(A, C) <= -16.
    if (125.0f - dA + 45.0f + 1.0f <= -16.0f && 55.0f - dC + 20.0f + 1.0f <= -16.0f) return 0.0f;

    // A is a noisy disc of radius 125 around (-220, 30), positive inside; B, positive outside a
    // radius-22 circle near (-250, 60), cuts a dry patch out of it through min; C is a second disc
    // of radius 55 around (150, -190), joined by max.
    const float A = 125.0f - dA +
                    45.0f * fbmNoise2D(3.1f + x / 140.0f, z / 140.0f - 1.7f, 3, seedPlus(seed, 201), 0);
    const float B = dist2D(x, z, -250.0f, 60.0f) - 22.0f -
                    8.0f * fbmNoise2D(x / 30.0f, z / 30.0f, 2, seedPlus(seed, 203), 0);
    const float C = 55.0f - dC +
                    20.0f * fbmNoise2D(x / 90.0f - 4.2f, z / 90.0f + 2.9f, 3, seedPlus(seed, 207), 0);
    const float W = std::max(C, std::min(A, B));
    const float L = std::min(K, W);
    if (L <= -16.0f) return 0.0f;
    // In the shore band -16 < L <= 0 only the first term's argument (0 to 1 across the band)
    // grows; for L > 0 the second term deepens the lake over the next 50 units of L.
    return 0.95f * smoothRamp((L + 16.0f) / 16.0f) + 7.5f * smoothRamp(L / 50.0f);
}

float coastModeHeight(float x, float z, const TerrainParams& P) {
    const float c = coastHeight(x, z, P);
    float h;
    if (c >= 0.0f) {
        const float beachT = c / 5.5f;
        const float m = beachT > 1.0f ? 0.0f : 1.0f - beachT;
        // Beach: h moves from waterLevel at the shore line to 0 at 5.5 units inland; e.g. c = 2.75
        // gives beachT 0.5, m 0.5 and h = 0.25 x waterLevel.
        h = P.waterLevel * m * m;
        const float t = (c - 110.0f) / 150.0f;
        if (t >= 0.0f) {
            const float g = smoothRamp(t);
            if (g > 0.0f) {
                // Dunes from 110 units inland: a base of 2.5 plus up to 13 of noise, rippled along
                // x by the sine term.
                const float q = 0.5f + 0.5f * fbmNoise2D(x / 70.0f + 3.3f, z / 110.0f - 5.1f, 4,
                                                         seedPlus(P.seed, 311), 0);
                h += g * (2.5f + 13.0f * q *
                                     (0.55f + 0.45f * (1.0f - std::fabs(std::sin(x / 38.0f + 3.0f * q)))));
            }
        }
    } else {
        // Sea floor: an exponential lip just below the water, then a slope of 0.03 per unit capped
        // at 2.2 (reached at c = -73.3); e.g. c = -30 gives about waterLevel - 0.25 - 0.9.
        h = P.waterLevel - 0.25f * (1.0f - std::exp(c / 3.0f)) - std::min(0.03f * -c, 2.2f);
        const float t = (-c - 60.0f) / 840.0f;
        if (t >= 0.0f) h -= 35.0f * smoothRamp(t);
    }

    const float hillT = (c - 350.0f) / 550.0f;
    // Returning here also skips the mountains, which need c >= 1500 anyway.
    if (hillT < 0.0f) return h;
    const float hillG = smoothRamp(hillT);
    if (hillG > 0.0f) h += 120.0f * P.hills * hillG * hillNoise(x, z, P.seed);

    const float r = std::sqrt(x * x + z * z);
    const float rampR = (r - 3000.0f) / 4500.0f;
    const float rampC = (c - 1500.0f) / 2500.0f;
    // Mountains need both 3000 units from the origin and 1500 units inland; the product of the two
    // ramps fades them in together.
    if (rampR >= 0.0f && rampC >= 0.0f) {
        const float g = smoothRamp(rampR) * smoothRamp(rampC);
        if (g > 0.0f) h += 1100.0f * P.hills * g * mountainNoise(x, z, P.seed);
    }
    return h;
}

float inlandModeHeight(float x, float z, const TerrainParams& P) {
    const float r = std::sqrt(x * x + z * z);
    float h = P.water ? -lakeDepth(x, z, r, P.seed) : 0.0f;

    // Hills start 380 units from the origin and fade in over 720, mountains at 3000 over 4500, so
    // both form rings round the origin.
    const float hillT = (r - 380.0f) / 720.0f;
    if (hillT >= 0.0f) {
        const float g = smoothRamp(hillT);
        if (g > 0.0f) h += 110.0f * P.hills * g * hillNoise(x, z, P.seed);
    }
    const float mountT = (r - 3000.0f) / 4500.0f;
    if (mountT >= 0.0f) {
        const float g = smoothRamp(mountT);
        if (g > 0.0f) h += 1100.0f * P.hills * g * mountainNoise(x, z, P.seed);
    }
    return h;
}

}  // namespace

float latticeHash(int32_t i, int32_t j, int32_t seed) {
    // Coordinates and seed each get their own odd multiplier in wrapping 32-bit arithmetic;
    // xor-shifts and one multiply then mix the bits.
    uint32_t h = (uint32_t(i) * 0x8DA6B343u) ^ (uint32_t(j) * 0xD8163841u) ^ (uint32_t(seed) * 0xCB1AB31Fu);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
    return float(h & 0xFFFFFFu) * (1.0f / 16777215.0f);
}

float valueNoise2D(float x, float z, int32_t seed, int32_t period) {
    const float flx = std::floor(x);
    const float flz = std::floor(z);
    const float fx = x - flx;
    const float fz = z - flz;
    const int32_t ix = latticeIndex(flx);
    const int32_t iz = latticeIndex(flz);
    // Quintic fade 6t^5 - 15t^4 + 10t^3: 0 at t = 0 and 1 at t = 1 with zero first and second
    // derivatives there, so cells join smoothly.
    const float u = fx * fx * fx * (fx * (6.0f * fx - 15.0f) + 10.0f);
    const float v = fz * fz * fz * (fz * (6.0f * fz - 15.0f) + 10.0f);

    // ix + 1 wraps at the top of the 32-bit range instead of overflowing.
    int32_t i0 = ix, i1 = int32_t(uint32_t(ix) + 1u);
    int32_t j0 = iz, j1 = int32_t(uint32_t(iz) + 1u);
    // The last cell's far corner wraps back: period 4, x = 3.5 gives i0 = 3, i1 = 0, so noise at x
    // = 4 equals noise at x = 0.
    if (period > 0) {
        i0 = wrapIndex(i0, period);
        i1 = wrapIndex(i1, period);
        j0 = wrapIndex(j0, period);
        j1 = wrapIndex(j1, period);
    }
    const float q00 = latticeHash(i0, j0, seed);
    const float q10 = latticeHash(i1, j0, seed);
    const float q01 = latticeHash(i0, j1, seed);
    const float q11 = latticeHash(i1, j1, seed);
    // The bilinear blend of the four corners written out, then 2q - 1 maps [0, 1] to [-1, 1].
    return 2.0f * (q00 + u * (q10 - q00) + v * (q01 - q00) + u * v * (q00 - q10 - q01 + q11)) - 1.0f;
}

float fbmNoise2D(float x, float z, int octaves, int32_t seed, int32_t period) {
    float a = 0.5f;
    float sum = 0.0f;
    float total = 0.0f;
    int32_t p = period;
    for (int k = 0; k < octaves; ++k) {
        // Amplitudes halve per octave and the sum is divided by their total, keeping [-1, 1]; two
        // octaves give (0.5 n0 + 0.25 n1) / 0.75. With no octaves the division is 0 / 0.
        total += a;
        sum += a * valueNoise2D(x, z, seedPlus(uint32_t(seed), 101u * uint32_t(k)), p);
        x *= 2.0f;
        z *= 2.0f;
        // Unperiodic octaves shift off the lattice so corners do not line up; periodic ones double
        // the period with the frequency instead, as a shift would break the tiling.
        if (period == 0) {
            x += 17.3f;
            z -= 9.1f;
        } else {
            p = int32_t(uint32_t(p) * 2u);
        }
        a *= 0.5f;
    }
    return sum / total;
}

float ridgedNoise2D(float x, float z, int32_t seed) {
    float w = 1.0f;
    float a = 0.5f;
    float sum = 0.0f;
    float total = 0.0f;
    for (uint32_t k = 0; k < 5; ++k) {
        const float n = valueNoise2D(x, z, seedPlus(uint32_t(seed), 131u * k), 0);
        const float one = 1.0f - std::fabs(n);
        // Ridges sit where n crosses 0; squaring sharpens them, and w (the previous octave's e x
        // 1.6, clamped) fades detail out in the valleys.
        const float e = one * one * w;
        w = std::min(1.0f, std::max(0.0f, 1.6f * e));
        sum += e * a;
        total += a;
        x = 2.03f * x + 5.7f;
        z = 2.03f * z - 3.3f;
        a *= 0.5f;
    }
    // Every e lies in [0, 1] because one and w do, so the weighted mean does too.
    return sum / total;
}

float coastHeight(float x, float z, const TerrainParams& params) {
    const float az = std::fabs(z);
    const float wt = (az - 25.0f) / 225.0f;
    // Noise weight w is 0.1 within |z| 25 and rises to 1 by |z| 250, so the shore stays nearly
    // straight near z = 0.
    const float w = wt < 0.0f ? 0.1f : (wt > 1.0f ? 1.0f : 0.1f + 0.9f * smoothRamp(wt));
    const float base = -18.0f - 1250.0f * smoothRamp((az - 650.0f) / 2150.0f);
    // Both fbm calls vary with z only (their second coordinate is fixed), so the shore is a line x
    // = shore(z).
    const float p = fbmNoise2D(z / 420.0f + 2.3f, 0.7f, 3, seedPlus(params.seed, 301), 0);
    const float q = fbmNoise2D(z / 90.0f - 1.1f, 4.2f, 2, seedPlus(params.seed, 303), 0);
    const float shore = base + 16.0f * w * p + 3.0f * w * q;
    const float land = x - shore;
    // The island's noise lies within [-1, 1]; where even its largest value cannot win, skip it
    // (a margin of 1 unit covers rounding).
    const float islandDistance = dist2D(x, z, -520.0f, 240.0f);
    if (38.0f - islandDistance + 12.0f + 1.0f <= land) return land;
    const float island =
        38.0f - islandDistance + 12.0f * fbmNoise2D(x / 40.0f, z / 40.0f, 2, seedPlus(params.seed, 307), 0);
    // max joins the island, a disc of radius 38 +- 12 around (-520, 240), to the land as a union.
    return std::max(land, island);
}

float terrainHeight(float x, float z) {
    const TerrainParams& P = g_terrain.params;
    return P.beach ? coastModeHeight(x, z, P) : inlandModeHeight(x, z, P);
}

bool isTerrainEnabled() { return g_terrain.enabled; }

float getWaterLevel() {
    if (g_terrain.enabled && g_terrain.params.water) return g_terrain.params.waterLevel;
    // A sentinel far below any ground, so comparisons against it report dry.
    return -1e9f;
}

bool isUnderWater(float x, float z) {
    if (!g_terrain.enabled || !g_terrain.params.water) return false;
    // Strictly above: ground exactly at the water surface counts as dry.
    return g_terrain.params.waterLevel > terrainHeight(x, z);
}

float getTerrainHeight(float x, float z) { return g_terrain.enabled ? terrainHeight(x, z) : 0.0f; }

glm::vec3 getTerrainNormal(float x, float z) {
    if (!g_terrain.enabled) return glm::vec3(0.0f, 1.0f, 0.0f);
    // Central differences over 2 units: ground rising 1 per unit in x gives (-2, 2, 0), about
    // (-0.707, 0.707, 0) once normalised.
    const glm::vec3 n(terrainHeight(x - 1.0f, z) - terrainHeight(x + 1.0f, z), 2.0f,
                      terrainHeight(x, z - 1.0f) - terrainHeight(x, z + 1.0f));
    return glm::normalize(n);
}

const TerrainParams& worldTerrainParams() { return g_terrain.params; }

void storeWorldTerrain(bool enabled, const TerrainParams* params) {
    g_terrain.enabled = enabled;
    // A null params keeps the previous parameters, so the flag can be changed alone.
    if (params) g_terrain.params = *params;
}

void resetWorldTerrain() { g_terrain = TerrainState{}; }
