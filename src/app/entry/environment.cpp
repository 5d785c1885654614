/*
 * Turns the radio's environment texts into InputState fields; readDecimal reads every number, and
 * channels become joystick buttons through radioChannelButton.
 */
#include "app/entry/environment.h"

#include <algorithm>
#include <cstdlib>

#include "sim/InputState.h"
#include "sim/stick_input.h"

int32_t readDecimal(const char* text) {
    if (!text) return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // strtoll saturates at the long long range; the clamp then pins the value to int32, so
    // 5000000000 reads as 2147483647.
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

namespace {

void applyChannel(int32_t& button, const char* text) {
    if (!text) return;
    const int32_t channel = readDecimal(text);
    if (channel < 6 || channel > 13) return;
    button = radioChannelButton(channel);
}

}  // namespace

void applySwitchEnvironment(InputState& input, const char* hold, const char* rescue) {
    applyChannel(input.holdChannel, hold);
    applyChannel(input.rescueChannel, rescue);
}

void applyStickModeEnvironment(InputState& input, const char* mode) {
    if (mode) input.stickMode = readDecimal(mode);
}
