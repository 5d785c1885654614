#pragma once
// The heads-up display's rules without drawing: colour ramps, the status strip's items, the headspeed
// ring, the wind panel's fade and gust peak, the wind arrow's screen direction. The module's state
// (headspeed ring, wind panel) lives in HudState.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/mat4x4.hpp>
#include <imgui.h>

#include "ui/HeadspeedHistory.h"
#include "ui/HudPill.h"
#include "ui/WindHudState.h"

struct HeliState;
struct InputState;

// The heads-up display's module state (main thread only).
struct HudState {
    HeadspeedHistory headspeed;  // never cleared: hiding the panel only pauses sampling
    WindHudState wind;
};

// The module's state.
HudState& hudState();
// Back to start-up values. For tests.
void resetHudState();

// Colour of a rotor speed against its target: green on target, amber 10 % off, red from 25 % off;
// alpha 0..255. A target that is not positive counts as far off (red).
ImU32 headspeedDeviationColour(float target, float rpm, int alpha);
// Colour of a wind speed in m/s: green calm, amber at 6, red from 12; alpha 0..255.
ImU32 windSpeedColour(float speed, int alpha);
// The status strip's items in display order (hovering trainer, no crashes, wind, random failure with
// the failure or its result, rescue, throttle hold); the training items only when not replaying.
std::vector<HudPill> trainingHudItems(const InputState& input, const HeliState& heli, bool replaying);
// "CALM", "BREEZE", "GUSTY" or "STRONG"; the preset clamped to 0..3.
const char* windPresetName(int preset);

// Takes the rotor speed into the ring: the first call stores one sample at once, later ones one per
// whole 1/30 s accumulated (a long frame stores several equal samples). Negative rpm counts as 0.
void sampleHeadspeed(HeadspeedHistory& history, float rpm, float dt);
// The i-th valid sample counted from the oldest (0 .. count - 1).
float headspeedSample(const HeadspeedHistory& history, int i);
// The graph's full scale: max(1.25 target, 1.05 x the largest valid sample).
float headspeedGraphScale(const HeadspeedHistory& history, float target);

// Moves the panel's fade toward 1 (shown) or 0 by min(1, 4 dt); true while the panel is drawn
// (fade 0.01 or more). A hidden panel forgets its gust peak.
bool updateWindHudFade(WindHudState& state, bool shown, float dt);
// Holds the highest wind speed; after 15 s it sinks by 2 % a frame toward the current speed.
void updateGustPeak(WindHudState& state, float speed, float dt);
// Screen direction (y down) in which the air moves, from the camera's view matrix and the wind's
// direction (radians, where it comes from): air moving away from the pilot points up.
glm::vec2 windArrowDirection(const glm::mat4& view, float windDirection);
