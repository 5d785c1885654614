// Stand-in training aids: the trainer, rescue and failures leave the working copy as the pilot set
// it. The failure bookkeeping that the reset and the display rely on is the real one.
#include "sim/training.h"

#include <algorithm>

#include "sim/HeliState.h"

void countDownFailureResult(HeliState* heli, float dt) {
    if (heli->failureResultTime > 0.0f) heli->failureResultTime = std::max(0.0f, heli->failureResultTime - dt);
}

void applyHoverTrainer(HeliState* heli, InputState*, const Settings*, const FlightParams*, const CameraState*, float) {
    heli->trainerInEffect = 0;
    heli->altitudeHoldIntegral = 0.0f;
}

void applyRescue(HeliState* heli, InputState*, const FlightParams*) { heli->rescueActive = false; }

void applyTrainingFailures(HeliState*, InputState*, const FlightParams*, float) {}

void checkTrainingFailureResult(HeliState*, Settings*, const InputState*, float) {}

void abortTrainingFailure(HeliState* heli) {
    if (heli->failure != FailureNone) {
        heli->failuresAttempted += 1;
        heli->failure = FailureNone;
        heli->lastFailureResult = -1;
        heli->failureResultTime = 3.0f;
    }
    heli->failureClock = 0.0f;
    heli->failureDue = -1.0f;
}
