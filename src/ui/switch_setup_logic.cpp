/*
 * Pure rules for the switch windows, with no drawing. The state vectors come from the caller's
 * per-frame capture. The detect functions compare them with a baseline they update in place, so
 * repeated calls see only fresh flips. Headspeed picks use -2 for an empty slot while choosing,
 * and the stored channels use -1 for an unset B.
 */
#include "ui/switch_setup_logic.h"

#include <algorithm>
#include <cmath>

#include "app/localisation.h"
#include "ui/ui_style.h"

namespace {

// Indexed by source 0..7; sources 8..15 reuse these names as the reversed forms.
constexpr const char* kPositionNames[8] = {"LD", "LU", "LL", "LR", "RL", "RR", "RU", "RD"};
constexpr int kRadioSwitchSources = 16;
// Marks an empty pick; as a negative value it is never reported on by switchSourceOn.
constexpr int kNoPick = -2;

}  // namespace

std::vector<bool> joystickSwitchStates(const std::vector<bool>& buttons) {
    // Buttons past 64 are dropped, e.g. 80 buttons give 64 states.
    const std::size_t n = std::min<std::size_t>(buttons.size(), kMaxSwitchSources);
    return std::vector<bool>(buttons.begin(), buttons.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<bool> radioSwitchStates(bool frameRead, uint16_t switchWord) {
    std::vector<bool> on(kRadioSwitchSources, false);
    if (frameRead)
        for (int j = 0; j < kRadioSwitchSources; ++j) on[j] = (switchWord >> j) & 1u;
    return on;
}

bool switchSourceOn(const std::vector<bool>& on, int source) {
    return source >= 0 && static_cast<std::size_t>(source) < on.size() && on[source];
}

std::vector<bool> switchBaselineFrom(const std::vector<bool>& on) {
    std::vector<bool> baseline = on;
    // An empty state list still yields one off entry, so the baseline is never empty.
    if (baseline.empty()) baseline.push_back(false);
    return baseline;
}

int detectFunctionSwitch(const std::vector<bool>& on, std::vector<bool>& baseline, int detected) {
    // The baseline only grows; entries beyond the current states are kept as they are.
    if (baseline.size() < on.size()) baseline.resize(on.size(), false);
    for (std::size_t j = 0; j < on.size(); ++j) {
        // A later index overwrites an earlier one, so if sources 2 and 5 both come on in one look,
        // 5 is returned.
        if (on[j] && !baseline[j]) detected = static_cast<int>(j);
        // Copying each state means a switch held on counts once; it has to go off and on again to
        // count a second time.
        baseline[j] = on[j];
    }
    return detected;
}

void detectHeadspeedSwitch(const std::vector<bool>& on, std::vector<bool>& baseline, std::array<int, 2>& picks) {
    if (baseline.size() < on.size()) baseline.resize(on.size(), false);
    for (std::size_t i = 0; i < on.size(); ++i) {
        const int source = static_cast<int>(i);
        // Sources already picked are skipped, so flipping the IDLE 1 switch again does not also
        // fill IDLE 3.
        if (on[i] && !baseline[i] && source != picks[0] && source != picks[1]) {
            if (picks[0] == kNoPick) {
                picks[0] = source;
            } else if (picks[1] == kNoPick) {
                picks[1] = source;
            } else {
                picks[0] = source;
                picks[1] = kNoPick;
            }
        }
        baseline[i] = on[i];
    }
}

int headspeedSwitchNow(const std::array<int, 2>& picks, const std::vector<bool>& on) {
    // IDLE 1 takes priority when both sources are on; an empty pick never reads on.
    if (switchSourceOn(on, picks[0])) return 1;
    if (switchSourceOn(on, picks[1])) return 3;
    return 2;
}

std::array<int, 2> headspeedPicksAtSet(bool hasSource, int channelA, int channelB) {
    if (hasSource) return {kNoPick, kNoPick};
    // With no input source, A = 4 and B = -1 give picks {4, -2}.
    return {channelA < 0 ? kNoPick : channelA, channelB < 0 ? kNoPick : channelB};
}

std::array<int, 2> headspeedPicksToChannels(const std::array<int, 2>& picks) {
    // Picks {4, -2} store as {4, -1}; the first pick passes through unchanged.
    return {picks[0], picks[1] < 0 ? -1 : picks[1]};
}

bool switchModeButtonEnabled(bool listMode, bool hasSource) { return !listMode || hasSource; }

std::array<int, 16> switchPickGridOrder() {
    // Row r holds 2r, 2r+8, 2r+1, 2r+9: row 0 is 0, 8, 1, 9 and row 3 is 6, 14, 7, 15, so each
    // position sits beside its reversed form.
    std::array<int, 16> order{};
    for (int row = 0; row < 4; ++row) {
        const int i = 2 * row;
        order[4 * row + 0] = i;
        order[4 * row + 1] = i + 8;
        order[4 * row + 2] = i + 1;
        order[4 * row + 3] = i + 9;
    }
    return order;
}

std::string switchPickLabel(int source) {
    if (source < 0) return tr("None");
    if (source < 8) return kPositionNames[source];
    if (source < 16) return std::string(kPositionNames[source - 8]) + " " + tr("rev.");
    // Sources from 16 up take their name from switchSourceName.
    return switchSourceName(source);
}

std::string headspeedSwitchValue(int channelA, int channelB) {
    return std::to_string(channelA) + "," + std::to_string(channelB);
}

std::string idleHeadspeedsValue(const std::array<int, 3>& rpm) {
    return std::to_string(rpm[0]) + "," + std::to_string(rpm[1]) + "," + std::to_string(rpm[2]);
}

std::string switchSourceValue(int source) { return std::to_string(source); }

const char* functionSwitchKey(int target) { return target == 1 ? "hold_switch" : "rescue_switch"; }

std::string headspeedSwitchChip(int channelA, int channelB) {
    // Both negative means no headspeed switch; with only B unset, A is shown as a two-position
    // switch.
    if (channelA < 0 && channelB < 0) return tr("Not set - changing is off");
    if (channelB < 0) return switchSourceName(channelA) + "  (" + tr("2-position") + ")";
    return switchSourceName(channelB) + "  /  " + switchSourceName(channelA);
}

bool headspeedWindowBeside(float configX, float configY, float configWidth, float displayWidth, float scale,
                           float* x, float* y) {
    const float gap = 14.0f * scale;
    // The negated comparisons make a NaN width or position fail. For example, x 20, width 400 and
    // scale 1 need a display wider than 20 + 400 + 14 + 520 = 954 px.
    if (!(configWidth > 0.0f) || !(displayWidth > configX + configWidth + gap + 520.0f * scale)) return false;
    *x = configX + configWidth + gap;
    *y = configY;
    return true;
}

int clampIdleHeadspeed(int rpm, int minRpm, int maxRpm) { return std::max(minRpm, std::min(maxRpm, rpm)); }

float channelBarValue(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

// Values up to 0.003 are treated as centred; they also round to 0 in the percentage.
bool channelBarFilled(float value) { return std::fabs(channelBarValue(value)) > 0.003f; }

// lround rounds halves away from zero: 0.125 shows 13 and -0.125 shows -13.
int channelBarPercent(float value) { return static_cast<int>(std::lround(channelBarValue(value) * 100.0f)); }
