// Random weather: a mean wind per preset that changes every few minutes, slow noise on speed and
// direction, Ornstein-Uhlenbeck turbulence, gusts and lulls with a smooth envelope; and how it acts
// on the helicopter through the air velocity, body turbulence, weathervaning and gust lift.
#include "sim/wind.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "app/Settings.h"
#include "app/math_constants.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/WindState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"
#include "sim/uniform_draw.h"
#include "world/terrain.h"

namespace {

constexpr float kDirectionSlew = 0.0261799395f;  // rad/s, 1.5 degrees per second
constexpr float kFadeIn = 10.0f;                 // s from 0 to full strength
constexpr float kFadeOut = 3.0f;                 // s from full strength to stopped

// One weather class. Speeds in m/s, intervals in s.
struct PresetRow {
    float minSpeed;
    float maxSpeed;
    float turbulencePerSpeed;
    float gustInterval;
    float gustMin;
    float gustMax;
    float lullChance;
    float minTurbulence;
};

constexpr PresetRow kPresets[4] = {
    {0.8f, 2.5f, 0.22f, 35.0f, 0.6f, 1.3f, 0.0f, 0.25f},   // calm
    {3.0f, 5.5f, 0.16f, 20.0f, 0.3f, 0.6f, 0.2f, 0.3f},    // breeze
    {4.0f, 7.5f, 0.3f, 7.0f, 0.5f, 1.0f, 0.3f, 0.4f},      // gusty
    {8.0f, 11.5f, 0.16f, 12.0f, 0.25f, 0.5f, 0.2f, 0.5f},  // strong
};

// The preset is 0..3 whenever the process runs (scheduleWind clamps it); the row lookup clamps too
// so that a record written elsewhere can never index outside the table.
const PresetRow& presetRow(int32_t preset) { return kPresets[std::clamp<int32_t>(preset, 0, 3)]; }

// Turbulence strength sigma of the current preset at the current mean speed.
float turbulenceStrength(const WindState& w) {
    const PresetRow& row = presetRow(w.preset);
    return std::max(row.minTurbulence, row.turbulencePerSpeed * w.speed);
}

// The wind's generator, seeded once on first use; tests may seed it or replace its draws.
struct WindRandom {
    std::mt19937 engine;
    bool seeded = false;
    std::function<uint32_t()> source;
};
WindRandom g_random;

uint32_t windDraw() {
    if (g_random.source) return g_random.source();
    if (!g_random.seeded) {
        std::random_device device;
        g_random.engine.seed(device());
        g_random.seeded = true;
    }
    return static_cast<uint32_t>(g_random.engine());
}

bool usableStep(float dt) { return dt > 0.0f && std::isfinite(dt); }

// A new gust (or lull) from the current preset row.
void startGust(WindState& w, const PresetRow& row) {
    const float u1 = windUniform();
    float amplitude = row.gustMin + (row.gustMax - row.gustMin) * windUniform();
    if (w.speed >= 1.0f) amplitude *= w.speed;
    if (row.lullChance > u1) amplitude *= -0.6f;
    w.gustAmplitude = amplitude;
    w.gustRise = 0.8f + 1.7f * windUniform();
    w.gustHold = 0.3f + 2.2f * windUniform();
    w.gustFall = 1.5f + 3.0f * windUniform();
    w.gustDirection = clampf(0.1f * windNormal(), -0.2f, 0.2f);
    w.gustClock = 0.0f;
    w.nextGust = -std::log(std::max(0.001f, windUniform())) * row.gustInterval;
}

// Advances the gust clock; returns the envelope e (0..1) of this pass.
float gustEnvelope(WindState& w, float dt) {
    if (w.gustClock < 0.0f) {
        w.nextGust -= dt;
        if (w.nextGust <= 0.0f) startGust(w, presetRow(w.preset));
        return 0.0f;
    }
    w.gustClock += dt;
    const float clock = w.gustClock;
    if (clock < w.gustRise) return 0.5f - 0.5f * std::cos(kPi * clock / w.gustRise);
    if (clock < w.gustRise + w.gustHold) return 1.0f;
    if (clock < w.gustRise + w.gustHold + w.gustFall) {
        return 0.5f * std::cos(kPi * (clock - w.gustRise - w.gustHold) / w.gustFall) + 0.5f;
    }
    w.gustClock = -1.0f;
    return 0.0f;
}

// Mean wind, noise, gust and the resulting outputs for one pass of a running process.
void evolveWind(WindState& w, float dt) {
    w.speed += (1.0f - expD(-dt / 25.0f)) * (w.targetSpeed - w.speed);
    const float turn = std::remainder(w.targetDirection - w.direction, kTwoPi);  // the short way round
    w.direction += clampf(turn, -kDirectionSlew * dt, kDirectionSlew * dt);

    const float sigma = turbulenceStrength(w);
    ouNoiseStep(&w.noiseDirection, 0.06f, 30.0f, dt);
    ouNoiseStep(&w.noiseSpeed, 0.08f, 20.0f, dt);
    ouNoiseStep(&w.turbulenceAlong, sigma, 2.0f, dt);
    ouNoiseStep(&w.turbulenceCross, 0.5f * sigma, 1.5f, dt);
    ouNoiseStep(&w.turbulenceVertical, 0.35f * sigma, 0.8f, dt);

    const float e = gustEnvelope(w, dt);
    const float gust = w.gustAmplitude * e;

    float along = (w.noiseSpeed + 1.0f) * w.speed + gust + w.turbulenceAlong;
    float crossLimit;
    if (along < 0.0f) {  // a lull stronger than the wind: no tail wind, little cross wind
        along = 0.0f;
        crossLimit = 0.3f;
    } else {
        along = std::min(along, 1.8f * w.speed + 1.0f);
        crossLimit = 0.3f + 0.3f * along;
    }
    const float cross = clampf(w.turbulenceCross, -crossLimit, crossLimit);

    const float d = w.direction + w.noiseDirection + e * w.gustDirection;
    const float x = std::cos(d) * cross - std::sin(d) * along;
    const float z = -std::cos(d) * along - std::sin(d) * cross;
    w.outSpeed = w.fade * std::sqrt(x * x + z * z);
    w.outDirection = std::atan2(-x, -z);
    w.outVertical = w.turbulenceVertical * w.fade;
    w.outGust = gust * w.fade;
}

// Turns the heading reference towards the direction the air moves past the helicopter.
void weathervane(HeliState* heli, const Settings* settings, const glm::vec3& air, float worldScale, float dt) {
    const float vh = std::sqrt(air.x * air.x + air.z * air.z) / std::max(0.1f, worldScale);
    if (!(vh > 0.5f)) return;
    float hx, hz, turn;
    if (!horizontalHeading(heli->attitude, settings, &hx, &hz)) return;
    const float airLen = std::sqrt(air.x * air.x + air.z * air.z);
    const float wx = -air.x / airLen, wz = -air.z / airLen;
    const float phi = signedAngle(hx, hz, wx, wz);

    // Which way a positive yaw rate turns the heading reference (it depends on the attitude).
    if (!headingTurnOfYawProbe(heli->attitude, settings, hx, hz, &turn)) return;
    if (!(std::fabs(turn) > 1e-6f)) return;
    const float sense = turn > 0.0f ? 0.03f : -0.03f;
    heli->yawRate += std::sin(phi) * sense * vh * vh * heli->wind.airborneFactor * dt;
}

}  // namespace

float windHeightFactor(float h) {
    if (h < 0.2f) return 0.3265748f;
    return std::clamp(std::log(h / 0.03f) / 5.809143f, 0.3f, 1.25f);
}

glm::vec3 windVelocityAt(const HeliState* heli, float scale, float h) {
    const WindState& w = heli->wind;
    const float f = windHeightFactor(h) * scale;
    return glm::vec3(-std::sin(w.outDirection) * w.outSpeed * f, w.outVertical * f,
                     -std::cos(w.outDirection) * w.outSpeed * f);
}

float windUniform() { return uniformFromDraw(windDraw()); }

float windNormal() {
    float u1, u2, s;
    do {
        u1 = 2.0f * windUniform() - 1.0f;
        u2 = 2.0f * windUniform() - 1.0f;
        s = u1 * u1 + u2 * u2;
    } while (!(s > 0.0f && s <= 1.0f));
    return u2 * std::sqrt(-2.0f * std::log(s) / s);
}

void ouNoiseStep(float* x, float sigma, float tau, float dt) {
    const float old = *x;
    *x = old + std::sqrt(2.0f * dt / tau) * sigma * windNormal() - old / tau * dt;
}

void seedWindRandom(uint32_t seed) {
    g_random.engine.seed(seed);
    g_random.seeded = true;
}

void setWindDrawSource(std::function<uint32_t()> source) { g_random.source = std::move(source); }

void resetWindRandom() { g_random = WindRandom{}; }

void scheduleWind(WindState* wind, bool first) {
    WindState& w = *wind;
    if (first || w.preset < 0) {
        const float u = windUniform();
        w.preset = u < 0.2f ? WindCalm : (u < 0.55f ? WindBreeze : (u < 0.85f ? WindGusty : WindStrong));
    } else {
        const float u = windUniform();
        int32_t preset = w.preset + (u < 0.35f ? -1 : (u < 0.65f ? 0 : 1));
        if (windUniform() < 0.1f) preset = static_cast<int32_t>(windUniform() * 3.999f);
        w.preset = std::clamp<int32_t>(preset, WindCalm, WindStrong);
    }
    const PresetRow& row = presetRow(w.preset);
    w.targetSpeed = row.minSpeed + (row.maxSpeed - row.minSpeed) * windUniform();
    w.holdTime = 180.0f + 180.0f * windUniform();
    if (first) {
        w.direction = w.targetDirection = kTwoPi * windUniform() - kPi;
        w.speed = w.targetSpeed;
    } else {
        w.targetDirection = w.direction + clampf(0.6f * windNormal(), -1.2f, 1.2f);
    }
    w.nextGust = (0.3f + 0.7f * windUniform()) * row.gustInterval;
}

void stepWind(HeliState* heli, const InputState* input, float dt) {
    if (!usableStep(dt)) return;
    WindState& w = heli->wind;
    if (input->wind) {
        if (!w.running) {
            w = WindState{};
            w.running = true;
            scheduleWind(&w, true);
        } else {
            w.fade = std::min(1.0f, w.fade + dt / kFadeIn);
        }
        w.holdTime -= dt;
        if (w.holdTime <= 0.0f) scheduleWind(&w, false);
    } else {
        if (!w.running) return;
        w.fade -= dt / kFadeOut;
        if (w.fade <= 0.0f) {
            w = WindState{};  // stopped, with the restart values
            return;
        }
    }
    evolveWind(w, dt);
}

glm::vec3 applyWindToHeli(HeliState* heli, const Settings* settings, const FlightParams* params, float dt) {
    WindState& w = heli->wind;
    if (!w.running) return heli->velocity;
    const bool evolve = usableStep(dt);
    if (evolve) {
        const float airborne = heli->airborneTime > 0.3f ? 1.0f : 0.0f;
        w.airborneFactor += (airborne - w.airborneFactor) * (1.0f - expD(-dt / 0.4f));
    }
    const float scale = params->worldScale;
    const glm::vec3 pos = heli->position;
    const float heightAbove = (pos.y - getTerrainHeight(pos.x, pos.z)) / std::max(0.1f, scale);
    const float heightFactor = windHeightFactor(heightAbove);
    const float f = heightFactor * scale * w.airborneFactor;
    const glm::vec3 wind(-std::sin(w.outDirection) * w.outSpeed * f, w.outVertical * f,
                         -std::cos(w.outDirection) * w.outSpeed * f);
    const glm::vec3 air = heli->velocity - wind;
    if (!evolve) return air;

    const float sigmaBody = turbulenceStrength(w) * 1.4f * w.fade * w.airborneFactor * heightFactor;
    ouNoiseStep(&w.bodyTurbulenceRoll, sigmaBody, 0.25f, dt);
    ouNoiseStep(&w.bodyTurbulencePitch, sigmaBody, 0.25f, dt);
    heli->rollRate += w.bodyTurbulenceRoll * dt;
    heli->pitchRate += w.bodyTurbulencePitch * dt;

    weathervane(heli, settings, air, scale, dt);
    return air;
}

float gustLiftFactor(HeliState* heli, const FlightParams* params, const glm::vec3& airVelocity, float dt) {
    WindState& w = heli->wind;
    if (!w.running || !usableStep(dt)) return 1.0f;
    const float vg = std::sqrt(airVelocity.x * airVelocity.x + airVelocity.z * airVelocity.z);
    if (w.smoothedAirspeed <= 0.0f) w.smoothedAirspeed = vg;
    w.smoothedAirspeed += (vg - w.smoothedAirspeed) * (1.0f - expD(-dt / 2.5f));
    return 1.0f + std::tanh((vg - w.smoothedAirspeed) / (3.0f * params->worldScale)) * 0.1f * w.airborneFactor;
}
