#pragma once
// Training aids: the hovering trainer, the rescue switch and random failures. They act on the
// simulation step's working copy of the input, so the pilot's own sticks stay untouched.
// Main thread only: the failure generator has no lock.
#include <cstdint>

struct HeliState;
struct InputState;
struct Settings;
struct FlightParams;
struct CameraState;

// Rate commands (rad/s) that turn the body's up axis towards the world's up, at most maxRate and
// tilt x gain; upComponent gets the up axis' world-y part (-1 upside down). False, with both rates
// 0, when no command can be formed.
bool levellingCommand(const HeliState* heli, float maxRate, float gain, float* rollRate, float* pitchRate,
                      float* upComponent);

// Counts the failure result's display time down to 0.
void countDownFailureResult(HeliState* heli, float dt);

// The hovering trainer flies the controls the pilot does not practise (InputState trainerMode).
void applyHoverTrainer(HeliState* heli, InputState* work, const Settings* settings, const FlightParams* params,
                       const CameraState* camera, float dt);

// The rescue switch levels the helicopter; it overrides the trainer.
void applyRescue(HeliState* heli, InputState* work, const FlightParams* params);

// Random failures: arming clock, trigger and the effect of a failure in progress on the working copy.
void applyTrainingFailures(HeliState* heli, InputState* work, const FlightParams* params, float dt);

// Decides whether a failure in progress was landed (1.5 s on the ground: passed, and the helicopter
// is reset) or crashed (failed).
void checkTrainingFailureResult(HeliState* heli, Settings* settings, const InputState* work, float dt);

// Ends a failure in progress as failed and disarms the failure clock.
void abortTrainingFailure(HeliState* heli);

// The heads-up display's name of a TrainingFailure ("FAILURE: TAIL ROTOR", ...); "" for none or
// an unknown value.
const char* trainingFailureName(int32_t failure);

// a + (b - a) x U with U uniform in [0, 1) from the failure generator.
float randomRange(float a, float b);

// Seeds the failure generator (tests; otherwise it seeds itself once, on first use, from the
// platform's random device).
void seedTrainingRandom(uint32_t seed);

// Back to the program-start state: failure generator unseeded.
void resetTrainingRandom();
