#pragma once
// The user interface's working copies of the tuning values; changed values reach the records only
// through the settings file.
#include <cstdint>

struct UiTuning {
    float cyclicRate = 0.0f;      // degrees per second (cyclic_rate)
    float rudderRate = 0.0f;      // degrees per second (rudder_rate)
    float cyclicFF = 0.0f;        // cyclic_ff
    float rudderFF = 0.0f;        // rudder_ff
    float pitchRange = 0.0f;      // blade pitch at full collective, degrees (pitch_range / 10)
    float cyclicExpo = 0.0f;      // percent (cyclic_expo)
    float rudderExpo = 0.0f;      // percent (rudder_expo)
    int32_t stickMode = 2;        // 1..4 (stick_mode)
    float camSpeed = 0.0f;        // degrees per second (cam_speed)
    bool camAdaptive = true;      // cam_adaptive
    float pitchResponse = 1.0f;   // pitch_response
};
