#pragma once
// One axis of the rate controller. Gains come from model.cfg; nothing resets them between loads.
struct PidController {
    float kp = 0.0f;              // proportional gain
    float ki = 0.0f;              // integral gain
    float kd = 0.0f;              // derivative gain
    float integral = 0.0f;        // integral of the rate error, rad
    float previousError = 0.0f;   // error of the previous step, rad/s
    bool hasPrevious = false;     // previousError is valid
};
