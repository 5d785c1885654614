#pragma once
// Random in-flight failures, stored as i32 in HeliState::failure (0 = none in progress).
#include <cstdint>

enum TrainingFailure : int32_t {
    FailureNone = 0,
    FailureTailRotor = 1,
    FailureDrift = 2,
    FailureCollectiveStuck = 3,
    FailureLandingGearLost = 4,
    FailureCanopyLost = 5,
    FailurePowerLoss = 6,
    FailureCyclicOscillation = 7,
};
