/*
 * Computes single-scattering sky colours for an observer 2 m above a spherical planet. Radiance
 * for one direction comes from marching the view ray and, from each sample, a light ray to the top
 * of the atmosphere. computeSkyLight derives the attenuated sun colour, a cosine-weighted ambient
 * term drawn from a generator seeded by the terrain seed, and a ground colour from both, so the
 * same parameters give the same light. fillSkyCubemap evaluates the radiance per texel and blends
 * a caller-supplied ground colour below the horizon. Coast terrain greys the horizon towards a
 * haze tint.
 */
#include "world/sky.h"

#include "app/math_constants.h"
#include "world/TerrainParams.h"
#include "world/WorldRng.h"
#include "world/half_float.h"
#include "world/world_math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace {

constexpr uint32_t kSkyAmbientTag = 0x5C1;
// Segments per view ray (also used for the direct sun path) and per light ray; cost grows with
// their product for each radiance call.
constexpr int kViewSamples = 16;
constexpr int kLightSamples = 8;
constexpr float kObserverHeight = 2.0f;  // metres above the planet's surface

// Defaults to a miss; the distances are only meaningful when hit is true.
struct SphereHit {
    bool hit = false;
    double nearT = 0.0;
    double farT = 0.0;
};

// Ray against a sphere about the planet's centre. Positions sit some 6.4e6 m from the centre, where the
// squares in the discriminant exceed single precision by far: the test runs in double.
SphereHit raySphere(const glm::dvec3& p, const glm::dvec3& d, double radius) {
    // Assumes d is unit length, so t² + 2bt + c = 0 and the half-b discriminant is b² − c. From
    // inside the sphere c < 0, so there is always a hit and nearT is negative.
    const double b = glm::dot(d, p);
    const double c = glm::dot(p, p) - radius * radius;
    const double disc = b * b - c;
    SphereHit h;
    if (disc < 0.0) return h;
    const double s = std::sqrt(disc);
    h.hit = true;
    h.nearT = -b - s;
    h.farT = -b + s;
    return h;
}

float luminance(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

glm::dvec3 observer(const AtmosphereParams& a) {
    return glm::dvec3(0.0, static_cast<double>(a.planetRadius) + kObserverHeight, 0.0);
}

// Transmittance over air depth dR and haze depth dM (metres of density-weighted path).
glm::vec3 extinction(const AtmosphereParams& a, float dR, float dM) {
    glm::vec3 t;
    for (int c = 0; c < 3; ++c)
        t[c] = std::exp(-((a.rayleighBeta[c] + a.absorptionBeta[c]) * dR + 1.1f * a.mieBeta * dM));
    return t;
}

// Multiplied by a luminance, this gives a grey with a blue cast.
const glm::vec3 kHazeTint(0.86f, 0.98f, 1.16f);

} // namespace

AtmosphereParams makeAtmosphere(bool coast) {
    AtmosphereParams a;
    // Only coast airfields change the haze height, haze coefficient and absorption; inland ones
    // keep AtmosphereParams' defaults.
    if (coast) {
        a.mieHeight = 800.0f;
        a.mieBeta = 4.2e-6f;
        a.absorptionBeta = glm::vec3(6.5e-7f, 1.881e-6f, 8.5e-8f);
    }
    return a;
}

glm::vec3 sunLightDirection(glm::vec3 sunDir) {
    // Components near 1e20 and beyond overflow the squared length: scaled by the largest one first
    // they keep their direction. Ordinary directions are normalised as they are, bit for bit.
    if (!std::isfinite(glm::dot(sunDir, sunDir))) {
        // Example: (1e20, 0, 1e20) squares to 2e40, which overflows float to infinity; divided by
        // 1e20 it becomes (1, 0, 1) and normalises to (0.707, 0, 0.707).
        sunDir /= std::max({std::fabs(sunDir.x), std::fabs(sunDir.y), std::fabs(sunDir.z)});
    }
    // The result points against sunDir, from the ground towards the light.
    return glm::normalize(-sunDir);
}

glm::vec3 computeSkyRadiance(const AtmosphereParams& atmosphere, glm::vec3 view, glm::vec3 light) {
    const glm::dvec3 o = observer(atmosphere);
    const glm::dvec3 v(view);
    const glm::dvec3 l(light);
    const SphereHit outer = raySphere(o, v, atmosphere.atmosphereRadius);
    if (!outer.hit) return glm::vec3(0.0f);
    // The ray ends where it leaves the atmosphere, or earlier where it meets the ground. nearT > 0
    // ignores ground hits behind the observer.
    double t = outer.farT;
    const SphereHit ground = raySphere(o, v, atmosphere.planetRadius);
    if (ground.hit && ground.nearT > 0.0) t = ground.nearT;

    const float mu = glm::dot(view, light);
    const float g = atmosphere.mieG;
    // 3/(16π) Rayleigh phase, and 3/(8π) Cornette-Shanks phase for the haze with asymmetry g.
    const float phaseR = 0.059683103f * (1.0f + mu * mu);
    const float phaseM = 0.119366206f * (1.0f - g * g) * (1.0f + mu * mu) /
                         ((2.0f + g * g) * std::pow(1.0f + g * g - 2.0f * g * mu, 1.5f));

    // Samples sit at the midpoints of equal segments.
    const double ds = t / kViewSamples;
    const float dsf = static_cast<float>(ds);
    const double planetR = atmosphere.planetRadius;
    const double outerR2 = static_cast<double>(atmosphere.atmosphereRadius) * atmosphere.atmosphereRadius;
    float viewR = 0.0f, viewM = 0.0f;
    glm::vec3 sumR(0.0f), sumM(0.0f);
    for (int i = 0; i < kViewSamples; ++i) {
        const glm::dvec3 p = o + (i + 0.5) * ds * v;
        const double pp = glm::dot(p, p);
        // The length is taken in double and only the height above the surface is narrowed to
        // float, keeping metre precision.
        const float h = static_cast<float>(std::sqrt(pp) - planetR);
        const float sR = std::exp(-h / atmosphere.rayleighHeight) * dsf;
        const float sM = std::exp(-h / atmosphere.mieHeight) * dsf;
        viewR += sR;
        viewM += sM;

        // Light path to the top of the atmosphere.
        const double b = glm::dot(l, p);
        // Same half-b solution as raySphere with c = pp − outerR²; the far root is the distance to
        // the top of the atmosphere. A negative discriminant leaves len at 0 and no light depth.
        const double disc = b * b - (pp - outerR2);
        const double len = disc < 0.0 ? 0.0 : -b + std::sqrt(disc);
        const double step = len / kLightSamples;
        const float stepf = static_cast<float>(step);
        float lightR = 0.0f, lightM = 0.0f;
        bool shadowed = false;
        for (int j = 0; j < kLightSamples; ++j) {
            const double s = (j + 0.5) * step;
            // Because l is unit length, |p + s·l|² = pp + 2sb + s².
            const float hl = static_cast<float>(std::sqrt(pp + 2.0 * s * b + s * s) - planetR);
            // A light sample under the surface means the planet shadows this point: it adds no
            // in-scattering, though its density still counts towards viewR and viewM for later
            // samples.
            if (hl < 0.0f) {
                shadowed = true;
                break;
            }
            lightR += std::exp(-hl / atmosphere.rayleighHeight) * stepf;
            lightM += std::exp(-hl / atmosphere.mieHeight) * stepf;
        }
        if (shadowed) continue;
        // The view depth already includes this sample's whole segment.
        const glm::vec3 T = extinction(atmosphere, lightR + viewR, lightM + viewM);
        sumR += sR * T;
        sumM += sM * T;
    }
    return (sumR * atmosphere.rayleighBeta * phaseR + sumM * atmosphere.mieBeta * phaseM) * atmosphere.sunIntensity;
}

SkyLight computeSkyLight(const AtmosphereParams& atmosphere, glm::vec3 light, const TerrainParams& params) {
    SkyLight out;
    const glm::dvec3 o = observer(atmosphere);
    const glm::dvec3 l(light);

    glm::vec3 sun(0.0f);
    const SphereHit outer = raySphere(o, l, atmosphere.atmosphereRadius);
    const SphereHit ground = raySphere(o, l, atmosphere.planetRadius);
    // A light ray that misses the atmosphere keeps full intensity; a sun below the horizon leaves
    // sun at zero.
    if (!outer.hit) {
        sun = glm::vec3(atmosphere.sunIntensity);
    } else if (ground.hit && ground.nearT > 0.0) {
        sun = glm::vec3(0.0f);
    } else {
        const double step = outer.farT / kViewSamples;
        const float stepf = static_cast<float>(step);
        float dR = 0.0f, dM = 0.0f;
        for (int i = 0; i < kViewSamples; ++i) {
            const glm::dvec3 p = o + (i + 0.5) * step * l;
            const float h = static_cast<float>(glm::length(p) - atmosphere.planetRadius);
            dR += std::exp(-h / atmosphere.rayleighHeight) * stepf;
            dM += std::exp(-h / atmosphere.mieHeight) * stepf;
        }
        sun = atmosphere.sunIntensity * extinction(atmosphere, dR, dM);
    }
    out.sunColour = 0.25f * sun;

    WorldRng rng(params.seed, kSkyAmbientTag);
    // Lighter terrain uses fewer ambient samples, trading noise for time.
    const int samples = params.lighterTerrain ? 160 : 400;
    glm::vec3 sum(0.0f);
    for (int i = 0; i < samples; ++i) {
        const float r1 = rng.uniform();
        const float r2 = rng.uniform();
        // r1 is cos θ drawn uniformly, which spreads directions uniformly over the upper
        // hemisphere. Clamping y to at least 0.02 keeps grazing samples just above the horizon.
        const float sinT = std::sqrt(1.0f - r1 * r1);
        const float phi = 2.0f * kPi * r2;
        const glm::vec3 d = glm::normalize(glm::vec3(sinT * std::cos(phi), std::max(r1, 0.02f), sinT * std::sin(phi)));
        sum += computeSkyRadiance(atmosphere, d, light) * r1;
    }
    // Uniform hemisphere sampling estimates irradiance as 2π·mean(L·cosθ); scaling by 2 instead
    // gives irradiance/π. That matches the /π applied to the sun term below, so groundColour is
    // Lambertian radiance, albedo·E/π.
    out.skyAmbient = sum * 2.0f / static_cast<float>(samples);

    const glm::vec3 albedo = params.beach ? glm::vec3(0.22f, 0.19f, 0.13f) : glm::vec3(0.1f, 0.14f, 0.06f);
    out.groundColour = albedo * (out.skyAmbient + out.sunColour * std::max(0.0f, light.y) / kPi);
    return out;
}

SkyCubemap fillSkyCubemap(const AtmosphereParams& atmosphere, glm::vec3 light, const TerrainParams& params,
                          glm::vec3 groundColour) {
    SkyCubemap cube;
    const int size = params.lighterTerrain ? 64 : 128;
    cube.size = size;
    // Six faces of size² RGBA half floats, zero-filled before every texel is written.
    cube.texels.assign(static_cast<size_t>(6) * size * size * 4, 0);
    const bool coast = params.beach;
    const float fs = static_cast<float>(size);
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < size; ++j) {
            const float v = 2.0f * (static_cast<float>(j) + 0.5f) / fs - 1.0f;
            for (int i = 0; i < size; ++i) {
                // Texel centres map into −1..1; for size 64, i = 0 gives u = 2·0.5/64 − 1 ≈
                // −0.984.
                const float u = 2.0f * (static_cast<float>(i) + 0.5f) / fs - 1.0f;
                glm::vec3 dir;
                switch (f) {
                // Faces in +X, −X, +Y, −Y, +Z, −Z order, with u and v following the usual cube-map
                // face orientation.
                case 0: dir = glm::vec3(1.0f, -v, -u); break;
                case 1: dir = glm::vec3(-1.0f, -v, u); break;
                case 2: dir = glm::vec3(u, 1.0f, v); break;
                case 3: dir = glm::vec3(u, -1.0f, -v); break;
                case 4: dir = glm::vec3(u, -v, 1.0f); break;
                default: dir = glm::vec3(-u, -v, -1.0f); break;
                }
                const glm::vec3 d = glm::normalize(dir);
                glm::vec3 colour;
                if (d.y >= 0.0f) {
                    colour = computeSkyRadiance(atmosphere, d, light);
                    if (coast) {
                        const float lum = luminance(colour);
                        // The haze weight falls from 0.75·(1 − smoothRamp(0)) at the horizon and
                        // is zero once d.y exceeds 0.3.
                        const float t = d.y / 0.3f;
                        const float w = t > 1.0f ? 0.0f : 0.75f * (1.0f - smoothRamp(t));
                        colour = colour * (1.0f - w) + lum * kHazeTint * w;
                    }
                } else {
                    // Below the horizon, the horizon radiance is taken at the same azimuth.
                    glm::vec3 H = computeSkyRadiance(atmosphere, glm::normalize(glm::vec3(d.x, 0.0f, d.z)), light);
                    glm::vec3 G = groundColour;
                    if (coast) {
                        H = 0.25f * H + 0.75f * luminance(H) * kHazeTint;
                        // On the coast the ground is a tinted copy of the greyed horizon, so the
                        // passed groundColour is not used.
                        G = H * glm::vec3(0.3f, 0.42f, 0.52f);
                    }
                    // The blend reaches the ground colour at d.y = −0.25 (t = 1); steeper views
                    // show the ground colour alone.
                    const float t = -4.0f * d.y;
                    if (t > 1.0f) {
                        colour = G;
                    } else {
                        const float s = smoothRamp(t);
                        colour = H * (1.0f - s) + G * s;
                    }
                }
                // Layout is face-major, then row j, then column i, with four halves per texel.
                uint16_t* texel = &cube.texels[((static_cast<size_t>(f) * size + j) * size + i) * 4];
                texel[0] = floatToHalf(colour.r);
                texel[1] = floatToHalf(colour.g);
                texel[2] = floatToHalf(colour.b);
                // 0x3C00 is 1.0 in IEEE half precision, so alpha is opaque.
                texel[3] = 0x3C00;
            }
        }
    }
    return cube;
}
