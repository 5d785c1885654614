#pragma once
// Training aids: hovering trainer, rescue and random failures, acting on the step's working copy.
// Stand-in until the training aids land: only the failure bookkeeping that a reset needs is real;
// the trainer, rescue and failures have no effect.
struct HeliState;
struct InputState;
struct Settings;
struct FlightParams;
struct CameraState;

// Counts the failure result's display time down to 0.
void countDownFailureResult(HeliState* heli, float dt);

// The hovering trainer flies the controls the pilot does not practise.
void applyHoverTrainer(HeliState* heli, InputState* work, const Settings* settings, const FlightParams* params,
                       const CameraState* camera, float dt);

// The rescue switch levels the helicopter.
void applyRescue(HeliState* heli, InputState* work, const FlightParams* params);

// Random failures: trigger and effect on the working copy.
void applyTrainingFailures(HeliState* heli, InputState* work, const FlightParams* params, float dt);

// Decides whether a failure in progress was landed or crashed; a landed one resets the helicopter.
void checkTrainingFailureResult(HeliState* heli, Settings* settings, const InputState* work, float dt);

// Ends a failure in progress as failed and disarms the failure clock.
void abortTrainingFailure(HeliState* heli);
