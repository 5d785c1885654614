// The flybarless rate controller: control noise, rate targets, gyro filters, the three PID loops,
// attitude integration with its Euler angles, swash angles and the thrust direction.
#include <cmath>

#include "app/Settings.h"
#include "app/random.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"

namespace {

// Shared by every step of the run; a helicopter reset leaves it alone.
FlightModelState g_model;

// Cutoff frequencies of the one-pole gyro filters in stepRateControl; yaw's filter has a higher
// cutoff than the roll and pitch filters.
constexpr float kGyroCutoffRoll = 1.5f;   // Hz
constexpr float kGyroCutoffPitch = 1.5f;  // Hz
constexpr float kGyroCutoffYaw = 2.25f;   // Hz
// stepControlNoise redraws all three trims only once the accumulated time passes this interval, so
// each trim holds constant between draws.
constexpr float kNoiseInterval = 1.2f;    // s between trim draws
constexpr float kSwashPerStick = 0.13962634f;  // 8 degrees
constexpr float kHalfPi = 1.5707964f;

// Leaky random walk: the 0.99 factor pulls the trim back towards zero so it cannot wander off, and
// each draw adds (randomUnit() - 0.5) * strength / 100; with strength 0.08 and a draw of 0.75 the
// step is +0.0005.
float driftTrim(float trim, float strength) {
    return 0.99f * trim + (randomUnit() - 0.5f) * strength * 0.01f;
}

// integral += e dt; returns the derivative (0 until a previous error exists).
float pidBookkeeping(PidController& pid, float e, float dt) {
    // Called once per axis per step. When hasPrevious is false (a fresh or cleared controller) the
    // derivative is 0, so the D term cannot kick from a stale previousError.
    pid.integral += e * dt;
    const float derivative = pid.hasPrevious ? (e - pid.previousError) / dt : 0.0f;
    pid.previousError = e;
    pid.hasPrevious = true;
    return derivative;
}

}  // namespace

// Read-only view of the shared trim noise and filtered gyro rates.
const FlightModelState& flightModelState() { return g_model; }

// Clears only the module's noise timer, trims and gyro filters; HeliState is not touched.
void resetFlightModelState() { g_model = FlightModelState{}; }

// Recovery pass: a controller with a non-finite integral or previous error is cleared completely,
// so its next derivative starts from 0 again; finite values are left as they are.
void clearNonFiniteRunningState(HeliState* heli) {
    for (PidController* pid : {&heli->rollPid, &heli->pitchPid, &heli->yawPid}) {
        if (!std::isfinite(pid->integral) || !std::isfinite(pid->previousError)) {
            pid->integral = 0.0f;
            pid->previousError = 0.0f;
            pid->hasPrevious = false;
        }
    }
    // The list also covers g_model's timer, trims and gyro filters, so a NaN there cannot feed the
    // next PID error; each non-finite entry is zeroed on its own.
    for (float* v : {&heli->swashRollLag, &heli->swashPitchLag, &heli->rotorRpmRaw, &heli->tailRpm,
                     &heli->tailRpmTarget, &heli->altitudeHoldIntegral, &heli->wind.smoothedAirspeed,
                     &heli->wind.airborneFactor, &heli->wind.bodyTurbulenceRoll, &heli->wind.bodyTurbulencePitch,
                     &heli->mainRotorTurns, &heli->tailRotorTurns, &heli->mainRotorAngle, &heli->tailRotorAngle,
                     &g_model.noiseTimer, &g_model.noiseRoll, &g_model.noisePitch, &g_model.noiseYaw,
                     &g_model.gyroRoll, &g_model.gyroPitch, &g_model.gyroYaw}) {
        if (!std::isfinite(*v)) *v = 0.0f;
    }
    const glm::vec3& look = heli->lookAt;
    // A broken look-at point falls back to the helicopter's position rather than the origin.
    if (!std::isfinite(look.x) || !std::isfinite(look.y) || !std::isfinite(look.z)) heli->lookAt = heli->position;
}

// Example: with dt 0.5 the timer reads 0.5, 1.0, then 1.5, which passes 1.2 and triggers a draw;
// the timer restarts at 0, so the 0.3 overshoot is dropped.
void stepControlNoise(float dt) {
    g_model.noiseTimer += dt;
    if (g_model.noiseTimer <= kNoiseInterval) return;
    g_model.noiseTimer = 0.0f;
    g_model.noiseRoll = driftTrim(g_model.noiseRoll, 0.08f);
    g_model.noisePitch = driftTrim(g_model.noisePitch, 0.08f);
    g_model.noiseYaw = driftTrim(g_model.noiseYaw, 0.07f);
}

// The quaternion is stored as x, y, z, w. The pitch branch returns +-pi/2 when |s| reaches 1,
// because rounding can push s just past 1, where asin would give NaN.
void eulerFromQuat(const float q[4], float* roll, float* pitch, float* yaw) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    *roll = std::atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y));
    const float s = 2.0f * (y * w - x * z);
    *pitch = std::fabs(s) >= 1.0f ? std::copysign(kHalfPi, s) : std::asin(s);
    *yaw = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z));
}

// The negated test also catches a NaN length; a degenerate quaternion becomes the identity with
// zero angles instead of being divided by about zero.
void normaliseAttitude(HeliState* heli) {
    float* q = heli->attitude;
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(len > 1e-12f)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        heli->roll = heli->pitch = heli->yaw = 0.0f;
        return;
    }
    for (int i = 0; i < 4; ++i) q[i] /= len;
    eulerFromQuat(q, &heli->roll, &heli->pitch, &heli->yaw);
}

// First-order step q + 0.0005 * q * (0, a, b, c), with the rotation applied on the right (about
// body axes), then normalised; a zero or NaN result gives the identity.
void quatProbeRotate(const float q[4], float a, float b, float c, float out[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    float r[4] = {x + 0.0005f * (w * a + y * c - z * b), y + 0.0005f * (w * b + z * a - x * c),
                  z + 0.0005f * (w * c + x * b - y * a), w - 0.0005f * (x * a + y * b + z * c)};
    const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (!(len > 1e-12f)) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    for (int i = 0; i < 4; ++i) out[i] = r[i] / len;
}

// Rebuilds the rotation from the Euler angles and takes its second column, the body's y axis in
// world coordinates; a zero-length result falls back to world up.
glm::vec3 bodyUpVector(const float q[4]) {
    float roll, pitch, yaw;
    eulerFromQuat(q, &roll, &pitch, &yaw);
    const glm::vec3 up = bodyMatrix(yaw, pitch, roll)[1];
    const float len = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    return len > 0.0f ? up / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

// The model's configured trim rotation turns the forward axis (0, 0, -1) first, and the attitude
// then turns the result, so the heading follows how the model sits in its mesh.
glm::vec3 headingVector(const float q[4], const Settings* settings) {
    float roll, pitch, yaw;
    eulerFromQuat(q, &roll, &pitch, &yaw);
    const glm::mat3 trim = bodyMatrix(settings->modelYaw, settings->modelPitch, settings->modelRoll);
    return bodyMatrix(yaw, pitch, roll) * (trim * glm::vec3(0.0f, 0.0f, -1.0f));
}

// Signed angle from (ax, az) to (bx, bz) in the x-z plane, in the range -pi to pi; e.g. a = (1, 0)
// and b = (0, 1) give atan2(1, 0) = pi/2.
float signedAngle(float ax, float az, float bx, float bz) { return std::atan2(bz * ax - bx * az, ax * bx + az * bz); }

// Fails (outputs untouched) when the heading's horizontal length is 0.2 or less, i.e. the nose
// points nearly straight up or down, or when it is NaN.
bool horizontalHeading(const float q[4], const Settings* settings, float* x, float* z) {
    const glm::vec3 heading = headingVector(q, settings);
    const float length = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    if (!(length > 0.2f)) return false;
    *x = heading.x / length;
    *z = heading.z / length;
    return true;
}

// Probes a small rotation about the body z axis and reports the signed angle by which the
// horizontal heading (hx, hz) moves; fails when the probed heading has almost no horizontal part.
bool headingTurnOfYawProbe(const float q[4], const Settings* settings, float hx, float hz, float* turn) {
    float probe[4];
    quatProbeRotate(q, 0.0f, 0.0f, 1.0f, probe);
    const glm::vec3 probed = headingVector(probe, settings);
    const float length = std::sqrt(probed.x * probed.x + probed.z * probed.z);
    if (!(length > 1e-6f)) return false;
    *turn = signedAngle(hx, hz, probed.x / length, probed.z / length);
    return true;
}

void stepRateControl(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const InputState& w = step->work;
    const float dt = step->dt;

    // Normal mode: the stick scales the maximum rate and the drifting trim is added; elevator is
    // negated, so positive elevator asks for a negative pitch rate. The override takes rates as
    // given, with no trim noise.
    float rollTarget, pitchTarget;
    if (!w.rateOverride) {
        rollTarget = params->rollRateMax * w.aileron + g_model.noiseRoll;
        pitchTarget = g_model.noisePitch - w.elevator * params->pitchRateMax;
    } else {
        rollTarget = w.rollRateOverride;
        pitchTarget = w.pitchRateOverride;
    }
    // Yaw has no override: it always follows the rudder plus its trim.
    const float yawTarget = w.rudder * params->yawRateMax + g_model.noiseYaw;
    heli->pitchRateTarget = pitchTarget;
    heli->rollRateTarget = rollTarget;
    heli->yawRateTarget = yawTarget;

    // The PID errors use these filtered rates, not the true rates, so the loops act on a lagged
    // measurement.
    g_model.gyroRoll += (heli->rollRate - g_model.gyroRoll) * lowPassAlpha(kGyroCutoffRoll, dt);
    g_model.gyroPitch += (heli->pitchRate - g_model.gyroPitch) * lowPassAlpha(kGyroCutoffPitch, dt);
    g_model.gyroYaw += (heli->yawRate - g_model.gyroYaw) * lowPassAlpha(kGyroCutoffYaw, dt);
    const float eRoll = rollTarget - g_model.gyroRoll;
    const float ePitch = pitchTarget - g_model.gyroPitch;
    const float eYaw = yawTarget - g_model.gyroYaw;

    // Bookkeeping runs in both modes; in override the branch below then zeroes the roll and pitch
    // integrals and hasPrevious, so normal control resumes with no stored integral and a zero
    // first derivative.
    const float dRoll = pidBookkeeping(heli->rollPid, eRoll, dt);
    const float dPitch = pidBookkeeping(heli->pitchPid, ePitch, dt);
    const float dYaw = pidBookkeeping(heli->yawPid, eYaw, dt);

    // Cyclic torque scales with rotor speed over the governed speed; e.g. rotorRpmRaw 1500 with
    // govRpm 3000 gives authority 0.5 and halves it.
    const float govRpm = usableGovRpm(params->govRpm);
    const float authority = heli->rotorRpmRaw / govRpm;  // 0 after a crash
    if (!w.rateOverride) {
        const PidController& rp = heli->rollPid;
        const PidController& pp = heli->pitchPid;
        // Only the proportional term gets the cyclic feed-forward factor; cyclicFF 6 leaves kp
        // unchanged and 3 halves it.
        const float ff = params->cyclicFF / 6.0f;
        // Explicit Euler step: angular acceleration is the PID torque times authority over
        // inertiaI, minus linear damping dampW times the current rate.
        heli->rollRate += ((rp.ki * rp.integral + rp.kp * eRoll * ff + rp.kd * dRoll) * authority / params->inertiaI -
                           params->dampW * heli->rollRate) * dt;
        heli->pitchRate += ((pp.ki * pp.integral + pp.kp * ePitch * ff + pp.kd * dPitch) * authority / params->inertiaI -
                            params->dampW * heli->pitchRate) * dt;
    } else {
        heli->rollPid.integral = 0.0f;
        heli->rollPid.hasPrevious = false;
        heli->pitchPid.integral = 0.0f;
        heli->pitchPid.hasPrevious = false;
        // The rates are blended towards the override by beta, computed from authority * dt over a
        // 0.02 s time scale, so the follow speed depends on rotor speed.
        const float beta = 1.0f - expD(-authority * dt / 0.02f);
        heli->rollRate += (w.rollRateOverride - heli->rollRate) * beta;
        heli->pitchRate += (w.pitchRateOverride - heli->pitchRate) * beta;
    }

    const PidController& yp = heli->yawPid;
    // Yaw authority follows the tail rotor target, not the main rotor; yawKick from stepRotorPower
    // is added outside that scaling, so motor torque changes still turn the body.
    const float tailAuthority = heli->tailRpmTarget / govRpm;
    heli->yawRate += ((step->yawKick + (yp.ki * yp.integral + yp.kp * eYaw * params->rudderFF / 6.0f + yp.kd * dYaw) *
                                           tailAuthority) / params->inertiaI -
                      params->dampW * heli->yawRate) * dt;

    // Attitude: q' = q + 0.5 dt * q * (0, omega), from the old components, then normalised.
    const float wx = heli->rollRate, wy = heli->pitchRate, wz = heli->yawRate;
    // The update uses the rates just computed, and copies the old components first so all four
    // lines read the same starting quaternion.
    const float h = 0.5f * dt;
    float* q = heli->attitude;
    const float x = q[0], y = q[1], z = q[2], qw = q[3];
    q[0] = x + (wz * y + qw * wx - z * wy) * h;
    q[1] = y + (z * wx + qw * wy - wz * x) * h;
    q[2] = z + (x * wy + wz * qw - y * wx) * h;
    q[3] = qw + (-x * wx - wy * y - wz * z) * h;
    // Renormalising removes the length drift of the first-order step and refreshes roll, pitch and
    // yaw for later steps.
    normaliseAttitude(heli);
}

void stepSwash(HeliState* heli, FlightStep* step) {
    const InputState& w = step->work;
    const float dt = step->dt;
    // Each swash angle lags the stick through its own cutoff; full stick asks for kSwashPerStick
    // radians, and elevator is negated as for the pitch target.
    heli->swashRollLag += (w.aileron * kSwashPerStick - heli->swashRollLag) * lowPassAlpha(heli->swashRollCutoff, dt);
    heli->swashRoll = heli->swashRollLag;
    heli->swashPitchLag +=
        (-w.elevator * kSwashPerStick - heli->swashPitchLag) * lowPassAlpha(heli->swashPitchCutoff, dt);
    heli->swashPitch = heli->swashPitchLag;

    // n = B * Rz(swashRoll) * Rx(swashPitch) * (0, 1, 0)
    const float cr = std::cos(heli->swashRoll), sr = std::sin(heli->swashRoll);
    const float cp = std::cos(heli->swashPitch), sp = std::sin(heli->swashPitch);
    // Rz(roll) * Rx(pitch) applied to (0, 1, 0) expands to this vector; zero swash angles give (0,
    // 1, 0), body up.
    const glm::vec3 local(-sr * cp, cr * cp, sp);
    glm::vec3 n = bodyMatrix(heli->yaw, heli->pitch, heli->roll) * local;
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The rotations keep unit length, so this only trims rounding; a near-zero vector is left as
    // it is.
    if (len > 1e-6f) n /= len;
    step->thrustDir = n;
}
