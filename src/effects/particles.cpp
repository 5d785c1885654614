// Rotor-wash dust and snow, exhaust smoke, and the water splash with its rings and the rotor spray.
#include "effects/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/Settings.h"
#include "app/random.h"
#include "effects/heli_fields.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/wind.h"
#include "world/terrain.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Removes element i by moving the last one into its place.
template <typename T>
void removeAt(std::vector<T>& list, size_t i) {
    // Order is not kept: the last element takes slot i, so the caller must look at index i again
    // instead of advancing. The list must be non-empty; when i is the last index the element is
    // copied onto itself and then popped.
    list[i] = list.back();
    list.pop_back();
}

// Lists never hold more than the vertex buffer can draw, whoever filled them.
template <typename T>
void clampList(std::vector<T>& list, size_t cap) {
    // Truncates from the end before aging, so the update loop and the emission caps below always
    // start within the limit.
    if (list.size() > cap) list.resize(cap);
}

// Thrust as a fraction of the weight, clamped; 0 when the weight is too small to divide by.
float thrustRatio(const HeliState& heli, const FlightParams& params, float lo, float hi) {
    const float weight = params.mass * params.gravity;
    // The negated test also rejects a NaN weight. For example, thrust 9000 with mass 1000 and
    // gravity 9.81 gives 9000 / 9810 ≈ 0.92.
    if (!(weight > 0.001f)) return 0.0f;
    return std::clamp(mainRotorThrust(heli) / weight, lo, hi);
}

// Converts height to y / worldScale, with worldScale floored at 0.1, and never passes less than
// 0.3. Particles lying on the ground therefore still get the wind sampled at 0.3.
glm::vec3 windAt(const HeliState& heli, const FlightParams& params, float y) {
    return windVelocityAt(&heli, params.worldScale, std::max(0.3f, y / std::max(0.1f, params.worldScale)));
}

}  // namespace

float largestHalfExtent(const std::array<float, 6>& box, float scale) {
    // An inverted x range marks an empty box. The result is the farthest face from the origin
    // along the longest axis, not half its span: x -3..5, y -1..1, z -2..2 picks x and gives 5 ×
    // scale.
    if (box[0] > box[3]) return 0.0f;
    int axis = 0;
    if (box[4] - box[1] > box[3] - box[0]) axis = 1;
    if (box[5] - box[2] > box[3 + axis] - box[axis]) axis = 2;
    return std::max(std::fabs(box[axis]), std::fabs(box[3 + axis])) * scale;
}

void updateRotorWash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt) {
    auto& list = heli.dustParticles;
    const AirfieldSettings& field = settings.airfieldSettings;
    // With both effects off, the fractional emission carry is reset as well, so re-enabling starts
    // from zero.
    if (!field.dust && !field.snow) {
        list.clear();
        heli.dustEmission = 0.0f;
        return;
    }
    clampList(list, kMaxDustParticles);
    const bool windOn = heli.wind.running;

    for (size_t i = 0; i < list.size();) {
        DustParticle& p = list[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            removeAt(list, i);
            continue;
        }
        // k serves both as the drag factor and as the blend toward the wind, v = v(1-k) + wind·k.
        // It is clamped so a long frame cannot reverse velocity; dt = 1/60 gives k ≈ 0.0067.
        const float k = std::clamp(0.4f * dt, 0.0f, 1.0f);
        p.velocity.y -= 12.0f * dt;
        p.velocity *= 1.0f - k;
        if (windOn) p.velocity += windAt(heli, params, p.position.y) * k;
        p.position += p.velocity * dt;
        // The ground is the plane y = 0, not the terrain height.
        if (p.position.y < 0.0f) {
            p.position.y = 0.0f;
            // On a second touch the particle stays on the ground. On the first touch its velocity
            // is redirected outward, away from the helicopter's horizontal position, in a random
            // direction if it lies right under the hub.
            if (p.bounced) {
                p.velocity.y = 0.0f;
            } else {
                p.bounced = 1;
                glm::vec2 dir(p.position.x - heli.position.x, p.position.z - heli.position.z);
                const float len = glm::length(dir);
                if (len < 1e-4f) {
                    const float a = kTwoPi * randomUnit();
                    dir = glm::vec2(std::cos(a), std::sin(a));
                } else {
                    dir /= len;
                }
                // The speed is (0.6..1.0) × (1 + 3.5 × strength): strength 1 gives 2.7..4.5
                // units/s, and strength 0 gives 0.6..1.0.
                const float speed = (0.6f + 0.4f * randomUnit()) * (1.0f - p.strength + 4.5f * p.strength);
                p.velocity = glm::vec3(dir.x * speed, 0.0f, dir.y * speed);
            }
        }
        ++i;
    }

    // fade is 1 at heights up to 0.3, 0 from 4.0 upward, and linear between; height 2.15 gives
    // 0.5.
    const float fade = 1.0f - std::clamp((heli.position.y - 0.3f) / 3.7f, 0.0f, 1.0f);
    float d = std::fabs(thrustRatio(heli, params, -2.0f, 2.0f));
    // Over water, existing particles still age and move above, but none are emitted, and the carry
    // keeps its value.
    if (isUnderWater(heli.position.x, heli.position.z)) return;
    d *= fade;
    const float R = largestHalfExtent(bladeBox(heli), settings.modelScale);
    if (!(d > 0.001f) || !(R > 0.001f)) return;

    // attitude is stored as x, y, z, w, while glm::quat takes w first.
    const glm::quat q(heli.attitude[3], heli.attitude[0], heli.attitude[1], heli.attitude[2]);
    const glm::vec3 hub = heli.position + q * glm::vec3(0.0f, settings.mainPos * settings.modelScale, 0.0f);
    // Fractional carry: dt = 1/60 and d = 0.5 give 18.33, so 18 particles are emitted and 0.33 is
    // kept. Particles refused by the cap are not carried over.
    const float a = dt * 2200.0f * d + heli.dustEmission;
    const int n = int(a);
    heli.dustEmission = a - float(n);
    for (int i = 0; i < n && list.size() < kMaxDustParticles; ++i) {
        DustParticle p;
        const float theta = kTwoPi * randomUnit();
        // Emission points form a ring under the disc, from 0.15 R to R around the hub.
        const float rho = (0.15f + 0.85f * randomUnit()) * R;
        p.position = hub + glm::vec3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
        // The downward speed grows with d: d = 1 gives 1.2..2.0, and d = 2 gives (−0.6 + 4) ×
        // 0.6..1.0 = 2.04..3.4.
        p.velocity = glm::vec3(0.0f, -(0.6f * (1.0f - d) + 2.0f * d) * (0.6f + 0.4f * randomUnit()), 0.0f);
        p.age = 0.0f;
        p.lifetime = 1.2f + 1.2f * randomUnit();
        p.size = 22.0f + 16.0f * randomUnit();
        p.strength = d;
        p.bounced = 0;
        p.phase = 1000.0f * randomUnit();
        // With both dust and snow on, each particle has an even chance of being snow; otherwise
        // the flag follows field.snow.
        p.snow = field.dust && field.snow ? uint8_t(randomUnit() < 0.5f) : uint8_t(field.snow);
        list.push_back(p);
    }
}

void updateExhaustSmoke(HeliState& heli, const Settings& settings, const FlightParams& params, float dt) {
    auto& list = heli.smokeParticles;
    if (!settings.smoke_enabled) {
        list.clear();
        heli.smokeEmission = 0.0f;
        return;
    }
    clampList(list, kMaxSmokeParticles);
    const glm::mat4& M = heli.pose;
    // The pose's Y axis is normalised in case the pose carries scale, with world up as the
    // fallback for a degenerate matrix.
    glm::vec3 up = glm::vec3(M * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    const float upLen = glm::length(up);
    up = upLen > 1e-5f ? up / upLen : glm::vec3(0.0f, 1.0f, 0.0f);
    // Unlike the rotor wash, mainPos goes through the pose matrix here rather than being
    // multiplied by modelScale.
    const glm::vec3 hub = glm::vec3(M * glm::vec4(0.0f, settings.mainPos, 0.0f, 1.0f));
    const float R = largestHalfExtent(bladeBox(heli), settings.modelScale);
    // R1 = 1 stands in for an empty blade box, so the falloff below never divides by zero.
    const float R1 = R > 0.001f ? R : 1.0f;
    const float A = thrustRatio(heli, params, -2.0f, 2.0f);
    const bool windOn = heli.wind.running;

    for (size_t i = 0; i < list.size();) {
        SmokeParticle& p = list[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            removeAt(list, i);
            continue;
        }
        const glm::vec3 rel = p.position - hub;
        const float along = glm::dot(up, rel);
        const glm::vec3 rad = rel - up * along;
        const float rho = glm::length(rad);
        // The falloff is 1 at the hub and halves at one radius out, radially or axially, giving
        // 0.25 at one radius on both axes.
        const float f = 1.0f / (rho * rho / (R1 * R1) + 1.0f) * 1.0f / (along * along / (R1 * R1) + 1.0f);
        // A positive A pushes smoke down the rotor axis; a negative thrust reverses the push.
        p.velocity -= up * (3.0f * A * f * dt);
        // For positive A, smoke above the disc is drawn inward and smoke below is pushed outward.
        if (rho > 1e-4f) p.velocity += rad / rho * (f * 1.5f * (along > 0.0f ? -A : A) * dt);
        // A steady upward drift of 0.5 units/s².
        p.velocity.y += 0.5f * dt;
        const float k = std::clamp(0.8f * dt, 0.0f, 1.0f);
        p.velocity *= 1.0f - k;
        if (windOn) p.velocity += windAt(heli, params, p.position.y) * k;
        p.position += p.velocity * dt;
        // Bounces at y = 0 keep 40% of the vertical speed, reversed, and 70% of the horizontal
        // speed.
        if (p.position.y < 0.0f) {
            p.position.y = 0.0f;
            p.velocity.y = -0.4f * p.velocity.y;
            p.velocity.x *= 0.7f;
            p.velocity.z *= 0.7f;
        }
        ++i;
    }

    float N = std::min(1.0f, heli.rotorLoad);
    // A zero, negative or NaN rotorLoad becomes 0.1, so a resting engine still smokes a little.
    if (!(N > 0.0f)) N = 0.1f;
    const glm::vec3 origin =
        glm::vec3(M * glm::vec4(settings.smoke_pos[0], settings.smoke_pos[1], settings.smoke_pos[2], 1.0f));
    // mat3 drops the translation; the direction is renormalised, with straight down as the
    // fallback.
    glm::vec3 dir = glm::mat3(M) * glm::vec3(settings.smoke_dir[0], settings.smoke_dir[1], settings.smoke_dir[2]);
    const float dirLen = glm::length(dir);
    dir = dirLen > 1e-5f ? dir / dirLen : glm::vec3(0.0f, -1.0f, 0.0f);

    // Emission runs at 220 × N per second; N = 1 at dt = 1/60 gives 3.67.
    const float a = dt * 220.0f * N + heli.smokeEmission;
    const int n = int(a);
    heli.smokeEmission = a - float(n);
    if (n < 1 || list.size() >= kMaxSmokeParticles) return;
    for (int i = 0; i < n && list.size() < kMaxSmokeParticles; ++i) {
        SmokeParticle p;
        const float jx = randomUnit() - 0.5f;
        const float jy = randomUnit() - 0.5f;
        const float jz = randomUnit() - 0.5f;
        // Each axis is jittered by ±0.175 before renormalising, which spreads the puffs into a
        // cone.
        glm::vec3 j = dir + 0.35f * glm::vec3(jx, jy, jz);
        const float jl = glm::length(j);
        j = jl > 1e-5f ? j / jl : dir;
        // N = 1 gives speeds of 1.75..2.5 along the jittered direction.
        p.velocity = j * (0.7f + 0.3f * randomUnit()) * (1.0f - N + 2.5f * N);
        p.position = origin;
        p.age = 0.0f;
        p.lifetime = 1.5f + 1.5f * randomUnit();
        p.size = 10.0f + 12.0f * randomUnit();
        p.strength = N;
        p.phase = 1000.0f * randomUnit();
        list.push_back(p);
    }
}

void updateWaterSplash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt) {
    auto& list = heli.splashParticles;
    const float wl = getWaterLevel();
    // A level below -1e8 is treated as no water: particles are dropped, any pending splash is
    // discarded, and all rings are set idle.
    if (wl < -1e8f) {
        list.clear();
        heli.splashEvent = false;
        heli.splashEmission = 0.0f;
        for (SplashRing& ring : heli.splashRings) ring.age = 1e9f;
        return;
    }
    clampList(list, kMaxSplashParticles);
    const float c = 750.0f * settings.modelScale;
    // Idle rings age as well; they stay far beyond any visible age.
    for (SplashRing& ring : heli.splashRings) ring.age += dt;
    const float x = heli.position.x, z = heli.position.z;
    const float spool = heli.rotorLoad;

    if (heli.splashEvent) {
        heli.splashEvent = false;
        // G clamps to 0.35..1.6, and a NaN falls to the low case. The counts are 480 G droplets
        // and 80 G mist, so an impact at 20 gives G = 0.8, 384 droplets and 64 mist.
        float G = heli.waterImpactSpeed / 25.0f;
        int droplets, mist;
        if (!(G >= 0.35f)) {
            G = 0.35f;
            droplets = 168;
            mist = 28;
        } else if (G > 1.6f) {
            G = 1.6f;
            droplets = 768;
            mist = 128;
        } else {
            droplets = int(480.0f * G);
            mist = int(80.0f * G);
        }
        // The ring with the largest age is reused, so idle rings are taken before live ones. Ties
        // keep the lowest index.
        size_t oldest = 0;
        for (size_t i = 1; i < heli.splashRings.size(); ++i)
            if (heli.splashRings[i].age > heli.splashRings[oldest].age) oldest = i;
        heli.splashRings[oldest] = SplashRing{x, z, 0.0f, G};

        int emitted = 0;
        for (; emitted < droplets && list.size() < kMaxSplashParticles; ++emitted) {
            SplashParticle p;
            const float theta = kTwoPi * randomUnit();
            const float rho = (0.15f + 0.85f * randomUnit()) * c;
            // Droplets start at half of rho, 0.075c..0.5c from the centre, 0.15 above the water.
            p.position = glm::vec3(x + 0.5f * rho * std::cos(theta), wl + 0.15f, z + 0.5f * rho * std::sin(theta));
            // Inner droplets rise faster: the factor runs from 1.21 at rho = 0.15c down to 0.7 at
            // rho = c.
            p.velocity.y = (10.0f + 22.0f * randomUnit()) * G * (0.6f * (1.0f - rho / c) + 0.7f);
            const float s = (4.0f + 12.0f * randomUnit()) * G;
            p.velocity.x = s * std::cos(theta);
            p.velocity.z = s * std::sin(theta);
            // A spinning rotor adds a tangential swirl of up to 14 × spool.
            if (spool > 0.2f) {
                const float w = randomUnit() * 14.0f * spool;
                p.velocity.x -= w * std::sin(theta);
                p.velocity.z += w * std::cos(theta);
            }
            p.lifetime = 4.0f;
            p.size = 1.5f + 2.5f * randomUnit();
            p.opacity = 0.65f + 0.35f * randomUnit();
            p.phase = 100.0f * randomUnit();
            p.droplet = 1;
            list.push_back(p);
        }
        // Mist is added only when every droplet fit under the cap.
        if (emitted == droplets) {
            for (int i = 0; i < mist && list.size() < kMaxSplashParticles; ++i) {
                SplashParticle p;
                const float theta = kTwoPi * randomUnit();
                const float rho = (0.3f + 0.9f * randomUnit()) * c;
                const float lift = 0.3f + 1.5f * randomUnit();
                p.position = glm::vec3(x + rho * std::cos(theta), wl + lift, z + rho * std::sin(theta));
                p.velocity.y = (2.0f + 5.0f * randomUnit()) * G;
                const float s = (3.0f + 6.0f * randomUnit()) * G;
                p.velocity.x = s * std::cos(theta);
                p.velocity.z = s * std::sin(theta);
                p.size = 30.0f + 50.0f * randomUnit();
                p.lifetime = 2.2f + 1.8f * randomUnit();
                p.opacity = 0.6f + 0.4f * randomUnit();
                p.phase = 100.0f * randomUnit();
                p.droplet = 0;
                list.push_back(p);
            }
        }
    }

    if (!heli.crashed && isUnderWater(x, z)) {
        float l = std::fabs(thrustRatio(heli, params, -2.0f, 2.0f));
        // h is 0 at 0.5c above the water and 1 at 3.5c. A helicopter at 2c gives h = 0.5 and
        // halves l; below 0.5c the strength is full, and above 3.5c there is none.
        const float h = (heli.position.y - wl - 0.5f * c) / (3.0f * c);
        if (h > 1.0f) l = 0.0f;
        else if (h >= 0.0f) l *= 1.0f - h;
        l *= spool;
        if (l > 0.02f) {
            heli.splashEmission += 90.0f * l * dt;
            // When the list is full, the remaining count stays in splashEmission.
            while (heli.splashEmission >= 1.0f && list.size() < kMaxSplashParticles) {
                heli.splashEmission -= 1.0f;
                SplashParticle p;
                const float theta = kTwoPi * randomUnit();
                const float rho = (0.8f + 0.8f * randomUnit()) * c;
                p.position = glm::vec3(x + rho * std::cos(theta), wl + 0.2f, z + rho * std::sin(theta));
                p.phase = 100.0f * randomUnit();
                // About one spawn in five is a droplet; the rest are mist.
                if (randomUnit() < 0.2f) {
                    p.velocity.y = 3.0f + 5.0f * randomUnit();
                    const float s = 5.0f + 6.0f * randomUnit();
                    p.velocity.x = s * l * std::cos(theta);
                    p.velocity.z = s * l * std::sin(theta);
                    p.lifetime = 2.0f;
                    p.opacity = 0.6f;
                    p.size = 1.4f + 1.2f * randomUnit();
                    p.droplet = 1;
                } else {
                    p.opacity = l > 1.0f ? 0.18f : 0.18f * l;
                    // Mist with l up to about 0.069 is skipped, but its count has already been
                    // consumed.
                    if (l <= 1.0f && 0.18f * l * 0.32f <= 0.004f) continue;
                    p.velocity.y = 1.0f + 3.0f * randomUnit();
                    const float s = 6.0f + 8.0f * randomUnit();
                    p.velocity.x = s * l * std::cos(theta);
                    p.velocity.z = s * l * std::sin(theta);
                    p.size = 25.0f + 35.0f * randomUnit();
                    p.lifetime = 1.2f + randomUnit();
                    p.droplet = 0;
                }
                list.push_back(p);
            }
        }
    }

    // Gravity is converted to world units for the droplets.
    const float g = params.gravity * params.worldScale;
    for (size_t i = 0; i < list.size();) {
        SplashParticle& p = list[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            removeAt(list, i);
            continue;
        }
        if (!p.droplet) {
            // Mist is damped exponentially, with factor ≈ 0.974 at dt = 1/60. It rises slowly and
            // is held at the water surface.
            const float e = std::exp(-1.6f * dt);
            p.velocity.x *= e;
            p.velocity.z *= e;
            p.velocity.y = p.velocity.y * e + 0.4f * dt;
            p.position += p.velocity * dt;
            p.position.y = std::max(p.position.y, wl);
        } else {
            p.velocity.y -= g * dt;
            const float k = std::clamp(0.15f * dt, 0.0f, 1.0f);
            p.velocity *= 1.0f - k;
            p.position += p.velocity * dt;
            // A droplet is removed only when it is below the water and falling. It spawns 0.15
            // above the surface, so rising droplets survive.
            if (p.position.y < wl && p.velocity.y < 0.0f) {
                removeAt(list, i);
                continue;
            }
        }
        ++i;
    }
}
