// One simulation step in its fixed order. The stages live in rotor_governor.cpp,
// rate_controller.cpp and forces.cpp; wind and training aids in their own modules.
#include "sim/flight_model.h"

#include <cmath>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/heli_reset.h"
#include "sim/training.h"
#include "sim/wind.h"

void stepSimulation(HeliState* heli, GroundContact* contact, Settings* settings, const FlightParams* params,
                    float dt, const InputState* input, CameraState* camera) {
    // Every stage divides by dt somewhere (rates, gains); a step of no time changes nothing.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;

    // Wind and the failure-result countdown run before the wreck check, so they keep advancing
    // while the wreck drives the pose.
    stepWind(heli, input, dt);
    countDownFailureResult(heli, dt);

    // The wreck path zeroes every rotor speed and only moves the camera; it still clears touched,
    // as the normal path does.
    if (heli->wreckActive) {
        heli->rescueActive = false;
        heli->rotorRpm = heli->tailRpm = heli->rotorRpmRaw = heli->tailRpmTarget = heli->rotorLoad = 0.0f;
        followCameraTarget(heli, camera, dt);
        contact->touched = false;
        return;
    }

    FlightStep step;
    step.dt = dt;
    // From here on, trainers, rescue and failures change only this copy, never the caller's input.
    step.work = *input;
    if (step.work.firstStart) step.work.hold = true;

    applyHoverTrainer(heli, &step.work, settings, params, camera, dt);
    applyRescue(heli, &step.work, params);
    applyTrainingFailures(heli, &step.work, params, dt);
    // Stored after all three input modifiers and before any stage reads the sticks.
    heli->aileronFlown = step.work.aileron;
    heli->elevatorFlown = step.work.elevator;
    // No Crashes protects only a helicopter that has not already crashed.
    step.noCrashes = step.work.noCrashes && !heli->crashed;

    stepControlNoise(dt);
    stepCollective(heli, settings, params, &step);
    stepRotorPower(heli, params, &step);
    stepRotorSpeeds(heli, params, dt);
    stepRateControl(heli, params, &step);
    stepSwash(heli, &step);
    // The air velocity must exist before stepThrust and the gust lift factor, which both read it.
    step.airVelocity = applyWindToHeli(heli, settings, params, dt);
    stepThrust(heli, params, &step);
    // The gust factor scales the thrust before the drag and velocity stages use it.
    step.thrust *= gustLiftFactor(heli, params, step.airVelocity, dt);
    stepDrag(heli, params, &step);
    stepRotorTurns(heli, dt);
    stepGearHeight(heli, &step);
    stepVelocity(heli, params, &step);
    stepGroundContact(heli, contact, params, &step);
    stepPosition(heli, settings, params, camera, &step);
    contact->touched = false;
    // The camera follows the position that stepPosition has just written.
    followCameraTarget(heli, camera, dt);
    checkTrainingFailureResult(heli, settings, &step.work, dt);
    stepRotorAngles(heli, dt);
}
