#pragma once
// Weather presets of the wind process, stored as i32 in WindState::preset.
#include <cstdint>

enum WindPreset : int32_t {
    WindCalm = 0,
    WindBreeze = 1,
    WindGusty = 2,
    WindStrong = 3,
};
