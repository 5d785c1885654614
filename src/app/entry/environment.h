#pragma once
// The radio's environment variables: ZEMRA_HOLD and ZEMRA_RESCUE (radio channel 6..13 of the
// throttle-hold and rescue switches, defaults only) and ZEMRA_MODE (stick mode, no range test).
#include <cstdint>

struct InputState;

// atoi's reading of a text (leading blanks, optional sign, decimal digits, the rest ignored; 0 when
// there is no number), saturating at the int32 range instead of overflowing. Null reads as 0.
int32_t readDecimal(const char* text);

// Sets holdChannel / rescueChannel to the joystick button of the radio channel each text names
// (null = variable unset); a channel outside 6..13 leaves the field as it was.
void applySwitchEnvironment(InputState& input, const char* hold, const char* rescue);

// Sets stickMode to the number the text names, whatever it is; null leaves it.
void applyStickModeEnvironment(InputState& input, const char* mode);
