#pragma once
// The pilot's radio as sticks and switches: the joystick (or the network radio without one), the
// stick-mode mapping, deadband and expo, and the headspeed the pilot has selected.
#include <SDL_joystick.h>

#include <array>
#include <cstdint>

struct InputState;
struct FlightParams;
struct Settings;

// One source's raw values: six axes in joystick units (-32768..32767), switch buttons as bits.
struct RawSticks {
    std::array<int16_t, 6> axes{};
    uint64_t buttons = 0;   // bit n = button n is pressed
    int buttonCount = 0;    // buttons the source has; higher numbers read as off
};

// Lists the joysticks when their number changed and opens the first; nullptr when none opens.
SDL_Joystick* openJoystick();

// Reads the joystick, or without one the network radio, into the sticks and switches of `input`.
void readSticks(SDL_Joystick* joystick, InputState* input);

// Applies one source's raw values by stick mode, deadband and expo; sets the switches and the
// headspeed position. The pure half of readSticks.
void applyRawSticks(const RawSticks& raw, InputState* input);

// Deadband (|v| < 0.001 gives 0, ±1 stays ±1) then expo in percent, clamped to 0..100.
float shapeStick(float raw, int expoPercent);

// Joystick button of a radio channel 6..13 (the ZEMRA_HOLD / ZEMRA_RESCUE table); -1 for others.
int radioChannelButton(int channel);

// Lowest selectable headspeed, rpm: 0.5 x ratedRpm rounded.
int minHeadspeed(const FlightParams* params);

// Highest selectable headspeed, rpm: 1.15 x ratedRpm rounded.
int maxHeadspeed(const FlightParams* params);

// The three headspeeds (rpm) of the current model: its `headspeed_` entry clamped, else ratedRpm.
std::array<int, 3> modelHeadspeeds(const Settings* settings, const FlightParams* params);

// The governor's rotor speed (rpm) for the switches in `input`.
float targetHeadspeed(const Settings* settings, const FlightParams* params, const InputState* input);

// Forgets the remembered joystick count (tests).
void resetStickInputState();
