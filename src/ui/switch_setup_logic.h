#pragma once
// The rules of the switch and stick set-up windows (controller settings, switch detection, headspeed
// switch): which switch sources are on, what counts as a newly moved switch, how the choices are
// written to the settings file, and the values the channel bars show. No library calls except tr.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Switch sources that the settings file can hold (hold_switch, rescue_switch and headspeed_switch
// read -1..63); buttons from here on are never offered, so a choice always survives a restart.
inline constexpr int kMaxSwitchSources = 64;

// The on-state of each switch source of a joystick's buttons (at most kMaxSwitchSources).
std::vector<bool> joystickSwitchStates(const std::vector<bool>& buttons);
// The on-state of the network radio's sixteen sources: bit j of the switch word, all off when the
// frame could not be read.
std::vector<bool> radioSwitchStates(bool frameRead, uint16_t switchWord);
// Source k is on in this frame's states (false for a negative k or one beyond the states).
bool switchSourceOn(const std::vector<bool>& on, int source);
// A fresh baseline: max(n, 1) entries holding the present states, so switches already on never count.
std::vector<bool> switchBaselineFrom(const std::vector<bool>& on);

// One detection look for the function switches: the baseline grows to the states' size (new entries
// off); each source that is on while its baseline entry is off becomes the detected source (the
// highest index wins); the baseline then takes every present state. Returns the detected source, or
// `detected` unchanged when nothing was newly switched on.
int detectFunctionSwitch(const std::vector<bool>& on, std::vector<bool>& baseline, int detected);

// One detection look for the headspeed switch: a newly pressed source that is neither pick fills
// IDLE 1 (picks[0]) when it is empty (-2), else IDLE 3 (picks[1]) when that is empty, else it
// restarts as IDLE 1 with IDLE 3 emptied. The baseline follows the states.
void detectHeadspeedSwitch(const std::vector<bool>& on, std::vector<bool>& baseline, std::array<int, 2>& picks);

// The headspeed position the picked switch shows now: 1 while the IDLE 1 source is on, else 3 while
// the IDLE 3 source is on, else 2.
int headspeedSwitchNow(const std::array<int, 2>& picks, const std::vector<bool>& on);
// The picks when "Set" opens the switch window: both empty (-2) with an input source; without one the
// current A and B (-2 for a negative value), so the list shows the present assignment.
std::array<int, 2> headspeedPicksAtSet(bool hasSource, int channelA, int channelB);
// A and B that "Apply" stores: IDLE 1, and IDLE 3 or -1 when it is empty (a 2-position switch).
std::array<int, 2> headspeedPicksToChannels(const std::array<int, 2>& picks);

// The mode button of both switch windows, the one rule for both: entering detection needs an input
// source (a joystick or the connected network radio); going to the list is always possible.
bool switchModeButtonEnabled(bool listMode, bool hasSource);

// The sixteen sources of the pick grid, four per row: each position next to its reversed form.
std::array<int, 16> switchPickGridOrder();
// A pick button's label without its id: "None" for a negative source, the position name LD..RD for
// 0..7, the position name, a blank and "rev." for 8..15 (translated); "Button n" beyond.
std::string switchPickLabel(int source);

// Settings values: "A,B" of the headspeed switch, "a,b,c" of the three idle headspeeds (rpm), the
// decimal value of a function switch, and the key of a function-switch target (1 hold, 2 rescue).
std::string headspeedSwitchValue(int channelA, int channelB);
std::string idleHeadspeedsValue(const std::array<int, 3>& rpm);
std::string switchSourceValue(int source);
const char* functionSwitchKey(int target);

// The chip of the Headspeed window's switch row: the name of A with "(2-position)" when B is not
// set, "B  /  A" when both are, "Not set - changing is off" when neither is (translated).
std::string headspeedSwitchChip(int channelA, int channelB);
// Where the Headspeed window opens: beside the Model Configuration window (its left and top edge and
// width, pixels) when that window has a width and the display (width, pixels) has 520 s to spare
// right of it; false: centre it on the display.
bool headspeedWindowBeside(float configX, float configY, float configWidth, float displayWidth, float scale,
                           float* x, float* y);
// An edited idle headspeed (rpm) held to the model's bounds.
int clampIdleHeadspeed(int rpm, int minRpm, int maxRpm);

// The channel bar's value: clamped to -1..1 (not-a-number reads 0).
float channelBarValue(float value);
// The bar is filled only beyond the dead centre (|v| > 0.003).
bool channelBarFilled(float value);
// The percentage text's number: the clamped value x 100 rounded to the nearest integer.
int channelBarPercent(float value);
