/*
 * Turns either an SDL joystick or the network radio's latest frame into the flight InputState, and
 * supplies the headspeed the governor aims for. readSticks prefers an open joystick, falls back to
 * the radio, and clears the controls when neither has data. Both sources fill a RawSticks and pass
 * through applyRawSticks, which picks axes and signs by stick mode, applies deadband and expo, and
 * decodes the hold, rescue and headspeed switches from button bits. The headspeed helpers keep
 * per-model headspeeds within 50% to 115% of the rated rpm. g_stick holds only the last joystick
 * count, which openJoystick uses to decide when to reprint the device list.
 */
#include "sim/stick_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Settings.h"
#include "sim/FlightParams.h"
#include "sim/InputState.h"
#include "sim/flight_math.h"
#include "sim/radio_link.h"

namespace {

struct StickInputModule {
    // Only written when at least one joystick exists, since openJoystick returns earlier
    // otherwise.
    int previousJoystickCount = 0;  // joysticks seen by the last enumeration that found any
};
StickInputModule g_stick;

constexpr float kAxisFullScale = 32767.0f;  // a divisor: multiplying by its reciprocal is off by an ulp
constexpr float kDeadband = 0.001f;
constexpr int kRadioButtonCount = 16;  // bits of the network radio's switch word

// Sign and axis of each stick per mode: elevator, aileron, rudder, collective.
struct AxisPick {
    int axis;
    float sign;
};
struct ModeRow {
    AxisPick elevator, aileron, rudder, collective;
};

// Each row gives the raw axis index and sign for elevator, aileron, rudder and collective; modes
// other than 1 to 4 use the default row, e.g. mode 2 takes elevator from axis 4 negated.
ModeRow modeRow(int stickMode) {
    switch (stickMode) {
    case 1: return {{1, 1.0f}, {3, 1.0f}, {0, -1.0f}, {4, 1.0f}};
    case 2: return {{4, -1.0f}, {3, 1.0f}, {0, -1.0f}, {1, -1.0f}};
    case 3: return {{1, 1.0f}, {0, 1.0f}, {3, -1.0f}, {4, 1.0f}};
    case 4: return {{4, -1.0f}, {0, 1.0f}, {3, -1.0f}, {1, -1.0f}};
    default: return {{1, -1.0f}, {3, 1.0f}, {0, -1.0f}, {4, -1.0f}};
    }
}

// -32768 yields slightly more than full scale, about -1.00003, before the sign.
float axisValue(const RawSticks& raw, AxisPick pick) {
    return pick.sign * (static_cast<float>(raw.axes[pick.axis]) / kAxisFullScale);
}

bool buttonOn(const RawSticks& raw, int button) {
    // A negative channel means unassigned; indices of 64 or more are rejected because the shift
    // would be undefined.
    if (button < 0 || button >= raw.buttonCount || button >= 64) return false;
    return (raw.buttons >> button) & 1u;
}

int roundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

float shapeStick(float raw, int expoPercent) {
    // Inside the deadband the output is 0; outside it the stick is shifted and rescaled so the
    // output starts at 0 at the edge and still reaches 1 at full stick.
    if (std::fabs(raw) < kDeadband) return 0.0f;
    const float k = static_cast<float>(std::clamp(expoPercent, 0, 100)) / 100.0f;
    const float moved = raw > 0.0f ? raw - kDeadband : raw + kDeadband;
    const float u = moved / (1.0f - kDeadband);
    // Blends linear and cubic by expo; e.g. raw 0.5 at 50% expo gives u about 0.4995 and output
    // about 0.25 + 0.062 = 0.312.
    return u * (1.0f - k) + u * u * u * k;
}

int radioChannelButton(int channel) {
    // Channels outside 6..13 have no switch bit and return -1.
    static constexpr int kButtons[8] = {0, 1, 2, 3, 4, 5, 7, 6};  // channels 6..13; 12 and 13 swap
    if (channel < 6 || channel > 13) return -1;
    return kButtons[channel - 6];
}

void applyRawSticks(const RawSticks& raw, InputState* input) {
    const ModeRow row = modeRow(input->stickMode);
    input->elevator = shapeStick(axisValue(raw, row.elevator), input->cyclicExpo);
    input->aileron = shapeStick(axisValue(raw, row.aileron), input->cyclicExpo);
    input->rudder = shapeStick(axisValue(raw, row.rudder), input->rudderExpo);
    // Collective gets no deadband or expo.
    input->collective = axisValue(raw, row.collective);
    input->spare = 0;
    input->reservedValue = 0;
    input->hold = buttonOn(raw, input->holdChannel);
    input->rescue = buttonOn(raw, input->rescueChannel);
    // Switch A wins when both are on; neither on selects the middle position.
    if (buttonOn(raw, input->headspeedChannelA)) {
        input->headspeedPosition = 0;
    } else if (buttonOn(raw, input->headspeedChannelB)) {
        input->headspeedPosition = 2;
    } else {
        input->headspeedPosition = 1;
    }
}

// Opens device 0 on each call; the device list is printed only when the count differs from the
// last count seen.
SDL_Joystick* openJoystick() {
    const int count = SDL_NumJoysticks();
    if (count <= 0) return nullptr;
    if (count != g_stick.previousJoystickCount) {
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_JoystickNameForIndex(i);
            std::printf("> Joystick %d: \"%s\" (vendor %04x product %04x)\n", i, name ? name : "?",
                        static_cast<unsigned>(SDL_JoystickGetDeviceVendor(i)),
                        static_cast<unsigned>(SDL_JoystickGetDeviceProduct(i)));
        }
    }
    g_stick.previousJoystickCount = count;
    SDL_Joystick* joystick = SDL_JoystickOpen(0);
    if (!joystick) return nullptr;
    const char* name = SDL_JoystickName(joystick);
    std::printf("> Using Joystick: %s\n", name ? name : "?");
    std::fflush(stdout);
    return joystick;
}

void readSticks(SDL_Joystick* joystick, InputState* input) {
    RawSticks raw;
    if (joystick) {
        SDL_JoystickUpdate();
        const int axes = SDL_JoystickNumAxes(joystick);
        // Only the four configured channels are read into button bits; all other bits stay 0.
        for (int i = 0; i < 6 && i < axes; ++i) raw.axes[i] = SDL_JoystickGetAxis(joystick, i);
        raw.buttonCount = std::max(0, SDL_JoystickNumButtons(joystick));
        for (int channel : {input->holdChannel, input->rescueChannel, input->headspeedChannelA,
                            input->headspeedChannelB}) {
            if (channel >= 0 && channel < raw.buttonCount && channel < 64 &&
                SDL_JoystickGetButton(joystick, channel)) {
                raw.buttons |= uint64_t{1} << channel;
            }
        }
        applyRawSticks(raw, input);
        return;
    }
    int16_t axes[6] = {};
    uint16_t switches = 0;
    if (readRadioLinkChannels(axes, &switches)) {
        std::copy(axes, axes + 6, raw.axes.begin());
        // The radio's 16 switch bits serve directly as buttons.
        raw.buttons = switches;
        raw.buttonCount = kRadioButtonCount;
        applyRawSticks(raw, input);
        return;
    }
    // No frame: everything off, the headspeed switch keeps its last position.
    input->elevator = input->aileron = input->rudder = input->collective = 0.0f;
    input->spare = 0;
    input->reservedValue = 0;
    input->hold = false;
    input->rescue = false;
}

// E.g. ratedRpm 2500 gives a minimum of 1250 and a maximum of 2875.
int minHeadspeed(const FlightParams* params) { return roundHalfAway(0.5 * params->ratedRpm); }

int maxHeadspeed(const FlightParams* params) { return roundHalfAway(1.15 * params->ratedRpm); }

std::array<int, 3> modelHeadspeeds(const Settings* settings, const FlightParams* params) {
    const int rated = roundHalfAway(params->ratedRpm);
    std::array<int, 3> speeds{rated, rated, rated};
    const auto it = settings->headspeeds.find(settings->model);
    if (it != settings->headspeeds.end()) {
        const int lo = minHeadspeed(params);
        const int hi = maxHeadspeed(params);
        // Stored headspeeds are clamped into the model's range; models without entries use the
        // rated rpm for all three positions.
        for (int i = 0; i < 3; ++i) speeds[i] = std::max(lo, std::min(hi, static_cast<int>(it->second[i])));
    }
    return speeds;
}

float targetHeadspeed(const Settings* settings, const FlightParams* params, const InputState* input) {
    // With no headspeed switch assigned the governor's own rpm is used and the switch position is
    // ignored.
    if (input->headspeedChannelA < 0 && input->headspeedChannelB < 0) return usableGovRpm(params->govRpm);
    const int position = std::clamp(input->headspeedPosition, 0, 2);
    return static_cast<float>(modelHeadspeeds(settings, params)[position]);
}

void resetStickInputState() { g_stick = StickInputModule{}; }
