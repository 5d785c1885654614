/*
 * Computes what the heads-up display shows, without drawing it. Rotor and wind speeds map onto one
 * shared green-amber-red ramp, and the status strip is rebuilt on each call from the input and
 * helicopter state. A headspeed ring in the module-wide HudState takes one sample per accumulated
 * sample period; headspeedSample and headspeedGraphScale read it from the oldest sample. The wind
 * panel's fade and gust peak share a WindHudState, and a fade below 0.01 clears the peak.
 */
#include "ui/hud_logic.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/training.h"

namespace {

constexpr ImU32 kBlue = IM_COL32(40, 120, 220, 235);
constexpr ImU32 kRed = IM_COL32(220, 40, 35, 235);
constexpr ImU32 kGreen = IM_COL32(40, 160, 70, 235);
constexpr ImU32 kOrange = IM_COL32(230, 150, 20, 235);

// Truncation to a whole channel value that does not lose a unit to float noise (174.99999 -> 175).
int channel(float value) { return std::clamp(int(value + 1e-3f), 0, 255); }

// The shared ramp: k = 0 green, k = 1 amber; once u >= 0 the green falls by 120 u, at most 120.
ImU32 rampColour(float k, float u, int alpha) {
    // k above 1, or NaN, keeps the fixed amber; k = 0 gives 80, 225, 120 and k = 1 gives 255, 190,
    // 40, so the two branches meet.
    int r = 255, g = 190, b = 40;
    if (k <= 1.0f) {
        r = channel(80.0f + 175.0f * k);
        g = channel(225.0f - 35.0f * k);
        b = channel(120.0f - 80.0f * k);
    }
    // A negative u leaves green alone; u = 0.5 removes 60, and u of 1 or more removes 120, which
    // turns amber into 255, 70, 40.
    if (u >= 0.0f) g = channel(float(g) - std::min(120.0f, 120.0f * u));
    return IM_COL32(r, g, b, std::clamp(alpha, 0, 255));
}

HudState g_hud;

}  // namespace

HudState& hudState() { return g_hud; }

void resetHudState() { g_hud = HudState{}; }

ImU32 headspeedDeviationColour(float target, float rpm, int alpha) {
    // Relative deviation; e.g. target 2000 with rpm 2200 gives d = 0.1, so k = 1 (amber) and u =
    // 0, while rpm 2500 gives d = 0.25, u = 1, full red.
    float d = target > 0.0f ? std::fabs(rpm / target - 1.0f) : 1.0f;
    // A non-finite rpm would leave d non-finite, so it counts as far off.
    if (!std::isfinite(d)) d = 1.0f;
    return rampColour(d / 0.1f, (d - 0.1f) / 0.15f, alpha);
}

ImU32 windSpeedColour(float v, int alpha) {
    // Negative or NaN speeds get the ramp's k = 0 green directly.
    if (!(v >= 0.0f)) return IM_COL32(80, 225, 120, std::clamp(alpha, 0, 255));  // below 0, or NaN
    // This equals the ramp's colour at exactly 12, where k = 2 keeps amber and u = 1 drops green
    // to 70.
    if (v > 12.0f) return IM_COL32(255, 70, 40, std::clamp(alpha, 0, 255));
    // e.g. 3 m/s gives k = 0.5, halfway from green to amber; 9 m/s is past amber with u = 0.5, so
    // green is 130.
    return rampColour(v / 6.0f, (v - 6.0f) / 6.0f, alpha);
}

const char* windPresetName(int preset) {
    static const char* const names[] = {"CALM", "BREEZE", "GUSTY", "STRONG"};
    // An out-of-range preset shows the nearest name instead of indexing past the table.
    return names[std::clamp(preset, 0, 3)];
}

std::vector<HudPill> trainingHudItems(const InputState& input, const HeliState& heli, bool replaying) {
    std::vector<HudPill> items;
    if (!replaying) {
        if (input.trainerMode != 0) {
            // Negative modes show CYCLIC and modes above 2 show RUDDER.
            const char* text = input.trainerMode <= 1   ? "TRAINING: CYCLIC"
                               : input.trainerMode == 2 ? "TRAINING: PITCH"
                                                        : "TRAINING: RUDDER";
            items.push_back({text, kBlue});
        }
        if (input.noCrashes) items.push_back({"TRAINING: NO CRASHES", kBlue});
        if (input.wind) items.push_back({"TRAINING: WIND", kBlue});
        if (input.randomFailures) {
            items.push_back({"TRAINING: RANDOM FAILURE (%d/%d PASSED)", kBlue, true});
            // A failure in progress (1..7) takes the place of a result; a result shows only while
            // failureResultTime is positive, with positive meaning PASSED.
            if (heli.failure >= 1 && heli.failure <= 7)
                items.push_back({trainingFailureName(heli.failure), kRed});
            else if (heli.failureResultTime > 0.0f && heli.lastFailureResult != 0)
                items.push_back(heli.lastFailureResult > 0 ? HudPill{"PASSED", kGreen} : HudPill{"FAILED", kRed});
        }
    }
    // Rescue and throttle hold show during replay too; hold is hidden after a crash.
    if (heli.rescueActive) items.push_back({"RESCUE", kRed});
    if (input.hold && !heli.crashed) items.push_back({"THROTTLE HOLD", kOrange});
    return items;
}

void sampleHeadspeed(HeadspeedHistory& h, float rpm, float dt) {
    // NaN, infinite and negative rpm are all stored as 0.
    rpm = std::isfinite(rpm) ? std::max(0.0f, rpm) : 0.0f;
    if (std::isfinite(dt) && dt > 0.0f) h.accumulator += dt;
    // The first sample is stored at once and the accumulator restarts, so the spacing of later
    // samples counts from this call.
    if (h.count == 0) {
        h.samples[0] = rpm;
        h.writeIndex = 1;
        h.count = 1;
        h.accumulator = 0.0f;
        return;
    }
    // A pause longer than the whole ring refills it once and keeps only the remainder.
    const float ringSpan = kHeadspeedSamples * kHeadspeedSamplePeriod;
    // Once the time held covers the ring plus one period, every slot would get this same rpm, so
    // the ring is filled directly instead of looping.
    if (h.accumulator >= ringSpan + kHeadspeedSamplePeriod) {
        h.samples.fill(rpm);
        h.count = kHeadspeedSamples;
        // Keeping the sub-period remainder keeps later samples in phase.
        h.accumulator = std::fmod(h.accumulator, kHeadspeedSamplePeriod);
        return;
    }
    // A long frame writes several equal samples, one per whole period, and count stops at the ring
    // size.
    while (h.accumulator >= kHeadspeedSamplePeriod) {
        h.samples[size_t(h.writeIndex)] = rpm;
        h.accumulator -= kHeadspeedSamplePeriod;
        h.writeIndex = (h.writeIndex + 1) % kHeadspeedSamples;
        h.count = std::min(kHeadspeedSamples, h.count + 1);
    }
}

float headspeedSample(const HeadspeedHistory& h, int i) {
    // writeIndex - count is the oldest slot, and the double modulo folds a negative sum back into
    // range; e.g. if the ring held 8, writeIndex 2 with count 5 maps i = 0 to slot 5.
    const int index = ((h.writeIndex - h.count + i) % kHeadspeedSamples + kHeadspeedSamples) % kHeadspeedSamples;
    return h.samples[size_t(index)];
}

float headspeedGraphScale(const HeadspeedHistory& h, float target) {
    float largest = 0.0f;
    for (int i = 0; i < h.count; ++i) largest = std::max(largest, headspeedSample(h, i));
    // e.g. target 2000 with a peak of 2500 scales to 2625; an empty ring scales to 2500.
    return std::max(1.25f * target, 1.05f * largest);
}

bool updateWindHudFade(WindHudState& state, bool shown, float dt) {
    const float goal = shown ? 1.0f : 0.0f;
    // Approach rate 4 per second, so dt 0.05 moves a fifth of the gap; a non-finite dt jumps to
    // the goal, and a negative dt moves nothing.
    const float step = std::isfinite(dt) ? std::clamp(4.0f * dt, 0.0f, 1.0f) : 1.0f;
    state.fade += (goal - state.fade) * step;
    // Zeroing the peak lets the next speed seen become the new peak.
    if (state.fade < 0.01f) {
        state.gustPeak = 0.0f;
        return false;
    }
    return true;
}

void updateGustPeak(WindHudState& state, float speed, float dt) {
    if (!std::isfinite(speed)) return;
    if (std::isfinite(dt) && dt > 0.0f) state.gustPeakAge += dt;
    // A new high, or an equal one, restarts the 15 s hold.
    if (speed >= state.gustPeak) {
        state.gustPeak = speed;
        state.gustPeakAge = 0.0f;
    } else if (state.gustPeakAge > 15.0f) {
        // After the hold the peak loses 2 % per call; e.g. peak 10 with speed 5 becomes 9.8.
        // Reaching the speed restarts the hold.
        state.gustPeak = std::max(speed, state.gustPeak * 0.98f);
        if (state.gustPeak <= speed) state.gustPeakAge = 0.0f;
    }
}

glm::vec2 windArrowDirection(const glm::mat4& view, float windDirection) {
    // The view matrix's rows are the camera's axes in world space; it looks along -z.
    glm::vec2 right(view[0][0], view[2][0]);
    // The camera's right and forward axes projected onto the ground (x, z); forward is negated
    // because the view looks along -z.
    glm::vec2 forward(-view[0][2], -view[2][2]);
    // A near-zero projection, such as forward when looking straight down, is left as it is rather
    // than divided by its length.
    if (glm::length(right) >= 0.001f) right = glm::normalize(right);
    if (glm::length(forward) >= 0.001f) forward = glm::normalize(forward);
    // Ground-plane unit vector toward where the wind comes from.
    const glm::vec2 u(std::sin(windDirection), std::cos(windDirection));
    // The air moves opposite to u, so x is minus its rightward part; with y down, wind from ahead
    // (moving toward the pilot) gets a positive y and points down.
    glm::vec2 d(-glm::dot(right, u), glm::dot(forward, u));
    if (glm::length(d) > 0.001f) d = glm::normalize(d);
    return d;
}
