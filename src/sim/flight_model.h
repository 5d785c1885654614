#pragma once
// The flight model: one fixed-order simulation step per frame pass, split into the stages below.
// Main thread only; the control noise and gyro filters are module state shared by the whole run.
#include <glm/vec3.hpp>

#include "sim/GroundContact.h"
#include "sim/InputState.h"

struct HeliState;
struct Settings;
struct FlightParams;
struct CameraState;

// Values one step hands from stage to stage and that live only for the step. `work` is the step's
// copy of the pilot's input, which trainers, rescue and failures may change. What the step also
// keeps in HeliState (blade pitch, axial force) is read from there, never copied here.
struct FlightStep {
    float dt = 0.0f;                 // s, already known to be finite and > 0
    InputState work{};
    bool noCrashes = false;          // No Crashes in force (option on and not crashed)
    float sinPitch = 0.0f;           // sin(theta) of HeliState::bladePitch
    float collectiveFraction = 0.0f; // r, 0..1
    float headspeed = 0.0f;          // g, rpm selected by the switches
    float droop = 0.0f;              // D, rpm
    float droopedTarget = 0.0f;      // gd, rpm
    float targetRatio = 0.0f;        // gd / govRpm
    float yawKick = 0.0f;            // motor-torque yaw kick, rad/s^2 before the inertia division
    glm::vec3 thrustDir{0.0f, 1.0f, 0.0f}; // n, unit world direction of the rotor axis
    float thrust = 0.0f;             // T, along n
    glm::vec3 airVelocity{0.0f};     // velocity minus the local wind, world units/s
    glm::vec3 planeAirVelocity{0.0f};// in-plane part of the air velocity
    float planeDrag = 0.0f;          // Dp, force per unit of in-plane air velocity
    float gearHeight = 0.0f;         // G, world y of the lowest landing-gear point
    float contactHeight = 0.0f;      // C, ground (or carrying water) height under the helicopter
};

// Advances the own helicopter by dt seconds (at most 0.05). A dt that is not finite or not above 0
// changes nothing.
void stepSimulation(HeliState* heli, GroundContact* contact, Settings* settings, const FlightParams* params,
                    float dt, const InputState* input, CameraState* camera);

// --- stages, in the order stepSimulation runs them ---

// Slow random trim drift of the three rate targets.
void stepControlNoise(float dt);
// Blade pitch, collective rate, collective fraction and the drooped governor target.
void stepCollective(HeliState* heli, Settings* settings, const FlightParams* params, FlightStep* step);
// Governor ramp, motor lag and PI control, rotor energy balance, motor torque and yaw kick.
void stepRotorPower(HeliState* heli, const FlightParams* params, FlightStep* step);
// Smoothed main and tail rotor speeds and the rotor load.
void stepRotorSpeeds(HeliState* heli, const FlightParams* params, float dt);
// Rate targets, gyro filters, the three rate controllers and the attitude integration.
void stepRateControl(HeliState* heli, const FlightParams* params, FlightStep* step);
// Swash angles and the thrust direction.
void stepSwash(HeliState* heli, FlightStep* step);
// Thrust magnitude with its pump term and inflow lag.
void stepThrust(HeliState* heli, const FlightParams* params, FlightStep* step);
// Axial and in-plane drag, axial force and air speeds.
void stepDrag(HeliState* heli, const FlightParams* params, FlightStep* step);
// Rotor turns (decreasing) for the drawn discs.
void stepRotorTurns(HeliState* heli, float dt);
// Landing-gear height and the height it touches.
void stepGearHeight(HeliState* heli, FlightStep* step);
// Velocity from thrust, drag and gravity.
void stepVelocity(HeliState* heli, const FlightParams* params, FlightStep* step);
// Ground contact, crash rules, No Crashes uprighting, ground torques and friction.
void stepGroundContact(HeliState* heli, GroundContact* contact, const FlightParams* params, FlightStep* step);
// Position, trees, water and the flying-area reset.
void stepPosition(HeliState* heli, Settings* settings, const FlightParams* params, CameraState* camera,
                  FlightStep* step);
// Rotor angles (increasing) in radians.
void stepRotorAngles(HeliState* heli, float dt);

// --- attitude helpers ---

// q (x, y, z, w) advanced by the body rates (a, b, c) over 0.001 s, normalised, into out.
void quatProbeRotate(const float q[4], float a, float b, float c, float out[4]);
// The body's up axis in the world, unit length.
glm::vec3 bodyUpVector(const float q[4]);
// The model's nose direction in the world, with the display trims of the settings.
glm::vec3 headingVector(const float q[4], const Settings* settings);
// Signed angle (rad) from unit vector a to unit vector b in the x-z plane.
float signedAngle(float ax, float az, float bx, float bz);
// The horizontal part of headingVector as a unit vector (x, z); false when the nose points too
// steeply up or down to have one (horizontal length not above 0.2).
bool horizontalHeading(const float q[4], const Settings* settings, float* x, float* z);
// The signed angle (rad) by which the horizontal heading (hx, hz) of q turns when q yaws at 1 rad/s
// for the 0.001 s of quatProbeRotate: which way, and how strongly, yawing turns the heading in this
// attitude. False when the probed heading has no horizontal part.
bool headingTurnOfYawProbe(const float q[4], const Settings* settings, float hx, float hz, float* turn);
// Roll, pitch and yaw (rad) of a unit quaternion.
void eulerFromQuat(const float q[4], float* roll, float* pitch, float* yaw);
// Normalises the attitude and recomputes its Euler angles; a degenerate attitude becomes identity.
void normaliseAttitude(HeliState* heli);

// Control noise trims and gyro filter states, for inspection in tests.
struct FlightModelState {
    float noiseTimer = 0.0f;  // s since the last trim draw
    float noiseRoll = 0.0f;   // rad/s
    float noisePitch = 0.0f;
    float noiseYaw = 0.0f;
    float gyroRoll = 0.0f;    // filtered rates, rad/s
    float gyroPitch = 0.0f;
    float gyroYaw = 0.0f;
};
const FlightModelState& flightModelState();
// Returns the noise trims and gyro filters to their start values (tests and benchmarks only).
void resetFlightModelState();
// The rate controllers, gyro filters, noise trims, swash filters, tail rotor, rotor angles, the wind's
// response and the camera's look-at point run on through a helicopter reset and a model reload; any
// of their values that one bad step made NaN or infinite would stay so for the rest of the run (every
// comparison with it is false). This returns those values alone to their start (0; the look-at point
// to the position). Called by resetHeli and loadModelCfg.
void clearNonFiniteRunningState(HeliState* heli);
