#pragma once
// Everything about the own helicopter. One instance, owned by the program entry, shared by pointer
// with every subsystem on the main thread. Lengths in world units, angles in radians, rotor speeds
// in rpm, times in seconds unless a comment says otherwise.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "effects/DustParticle.h"
#include "effects/SmokeParticle.h"
#include "effects/SplashParticle.h"
#include "effects/SplashRing.h"
#include "effects/WreckPartState.h"
#include "sim/PartNameLists.h"
#include "sim/PidController.h"
#include "sim/TrainingFailure.h"
#include "sim/WindState.h"

// Slots of HeliState::partBoxes; the landing gear comes first.
enum PartBox : int32_t {
    PartBoxLandingGear = 0,
    PartBoxBody = 1,
    PartBoxMainRotor = 2,
    PartBoxTailRotor = 3,
    PartBoxCanopy = 4,
    PartBoxTailBoom = 5,
    PartBoxBlades = 6,   // main blades and blade clips
    PartBoxCount = 7,
};

// Slots of HeliState::partVertexLists.
enum PartPoints : int32_t {
    PartPointsBlades = 0,       // main blades and blade clips
    PartPointsLandingGear = 1,
    PartPointsFuselage = 2,
    PartPointsCanopy = 3,
    PartPointsTailBoom = 4,
    PartPointsCount = 5,
};

// Model-space box: min x, y, z, max x, y, z.
using PartBounds = std::array<float, 6>;
// A box no point has widened yet.
inline constexpr PartBounds kEmptyPartBounds{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};

struct HeliState {
    // --- model (model.cfg) ---
    std::string objFile;                       // obj_file
    PartNameLists partNames;                   // partname_ keys

    // --- pose ---
    glm::vec3 position{0.0f};
    glm::vec3 lookAt{0.0f};                    // camera look-at point lagging behind position
    glm::mat4 pose{1.0f};                      // model matrix, column-major (written by the renderer each frame)
    glm::mat4 gearPose{1.0f};                  // pose when the landing gear broke off
    glm::mat4 canopyPose{1.0f};                // pose when the canopy was lost
    glm::mat4 reservedMatrix{1.0f};            // not used by the simulation
    float gearLossPitch = 0.0f;                // pitch when the gear broke off
    float gearLossRoll = 0.0f;                 // roll when the gear broke off
    float reservedPair[2] = {0.0f, 0.0f};      // not used by the simulation

    // --- rate controllers (gains from model.cfg) ---
    PidController rollPid{.kp = 6.0f};
    PidController pitchPid{.kp = 6.0f};
    PidController yawPid{.kp = 6.0f, .kd = 0.01f};

    // --- attitude and motion ---
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // unit quaternion x, y, z, w
    glm::vec3 velocity{0.0f};                  // world units/s
    float yaw = 0.0f;                          // Euler angles of the attitude
    float pitch = 0.0f;
    float roll = 0.0f;
    float yawRate = 0.0f;                      // body rates, rad/s
    float pitchRate = 0.0f;
    float rollRate = 0.0f;
    float pitchRateTarget = 0.0f;              // commanded rates, rad/s
    float rollRateTarget = 0.0f;
    float yawRateTarget = 0.0f;

    // --- rotor head ---
    float collectiveRate = 0.0f;               // change of the collective stick per second
    float bladePitch = 0.0f;                   // main blade pitch, rad
    float swashRoll = 0.0f;                    // displayed and thrust-tilting swash angles, rad
    float swashPitch = 0.0f;
    float swashRollLag = 0.0f;                 // filter state
    float swashRollCutoff = 1.0f;              // Hz; the program entry sets 15 once the renderer runs
    float swashPitchLag = 0.0f;                // filter state
    float swashPitchCutoff = 1.0f;             // Hz; the program entry sets 15 once the renderer runs
    float thrustPumped = 0.0f;                 // thrust with the pump term
    float thrustLagged = 0.0f;                 // lagged thrust
    float soundReferenceRpm = 3000.0f;         // reference rotor speed of the engine sound, rpm
    float mainRotorTurns = 0.0f;               // rotor angles in turns, decreasing
    float tailRotorTurns = 0.0f;
    float tailBladePitch = 0.0f;               // rad

    // --- model geometry (written by the model loader) ---
    float modelHeight = 0.0f;                  // world units, for the landing-gear fallback
    std::array<PartBounds, PartBoxCount> partBoxes{kEmptyPartBounds, kEmptyPartBounds, kEmptyPartBounds,
                                                   kEmptyPartBounds, kEmptyPartBounds, kEmptyPartBounds,
                                                   kEmptyPartBounds};  // model units, see PartBox
    std::array<std::vector<glm::vec3>, PartPointsCount> partVertexLists;  // model units, see PartPoints

    // --- rotor speeds ---
    float rotorRpm = 2100.0f;                  // smoothed main rotor speed (shown and heard)
    float tailRpm = 7350.0f;                   // smoothed tail rotor speed
    float rotorRpmRaw = 2100.0f;               // main rotor speed after the energy step
    float tailRpmTarget = 7350.0f;             // tail speed that tailRpm follows
    float rotorRpmState = 0.0f;                // integrated main rotor speed
    float mainRotorAngle = 0.0f;               // rad, increasing
    float tailRotorAngle = 0.0f;               // rad, increasing
    float rotorLoad = 0.0f;                    // min(1, rotorRpm / 1600)
    float reservedValues[4] = {1000.0f, 12.0f, 0.25f, 100.0f};  // not used by the simulation

    // --- crash, rescue, trainers ---
    bool crashed = false;
    bool rescueActive = false;                 // rescue is levelling the helicopter
    int32_t trainerInEffect = 0;               // HoverTrainerMode applied this step (0 when crashed)
    float altitudeHoldIntegral = 0.0f;         // trainer's height-hold integrator
    float aileronFlown = 0.0f;                 // aileron after trainers and failures
    float elevatorFlown = 0.0f;                // elevator after trainers and failures

    // --- training failures ---
    int32_t failure = FailureNone;             // TrainingFailure in progress
    float failureClock = 0.0f;                 // s armed
    float failureDue = -1.0f;                  // failureClock at which the next failure starts, -1 = not drawn
    float failureAge = 0.0f;                   // s since the failure began
    float failureGroundTime = 0.0f;            // s on the ground since
    int32_t driftAxis = 0;                     // 0 x, 1 y, 2 z
    float failureSign = 0.0f;
    float driftStrength = 0.0f;
    float stuckCollective = 0.0f;
    int32_t oscillationAxes = 0;               // bit 1 elevator, bit 2 aileron
    float oscillationFrequencyElevator = 0.0f; // Hz
    float oscillationFrequencyAileron = 0.0f;  // Hz
    int32_t failuresPassed = 0;
    int32_t failuresAttempted = 0;
    int32_t lastFailureResult = 0;             // 1 passed, -1 failed, 0 none
    float failureResultTime = 0.0f;            // s the result stays shown

    WindState wind;

    // --- forces and motor ---
    float axialForce = 0.0f;                   // thrust minus axial drag of the last step
    float axialAirspeed = 0.0f;                // air speed along the rotor axis, world units/s
    float airspeed = 0.0f;                     // total air speed, world units/s
    float governorTarget = 0.0f;               // rpm
    float governorIntegral = 0.0f;
    float motorTorque = 0.0f;
    float motorOutput = 0.0f;

    // --- broken parts and crash effects ---
    bool canopyLost = false;
    bool gearLost = false;
    bool boomLost = false;                     // only in the wreck
    bool wreckActive = false;                  // the wreck simulation drives the pose
    std::array<WreckPartState, WreckPartCount> wreckParts{};  // see WreckPart
    std::vector<DustParticle> dustParticles;
    float dustEmission = 0.0f;                 // fraction of a particle carried into the next frame
    std::vector<SmokeParticle> smokeParticles;
    float smokeEmission = 0.0f;                // fraction of a particle carried into the next frame
    std::vector<SplashParticle> splashParticles;
    float splashEmission = 0.0f;               // rotor spray carry into the next frame
    std::array<SplashRing, 4> splashRings{};

    // --- water ---
    bool splashEvent = false;                  // pending splash; the water effects consume it
    bool waterEntered = false;                 // latch: in water since the last reset (longer crash reset)
    float waterImpactSpeed = 0.0f;             // speed at water entry, world units/s
    int32_t waterEntries = 0;                  // count of water entries

    // --- frame loop ---
    uint32_t crashTime = 0;                    // ms tick of the crash, 0 = none
    float airborneTime = 1e9f;                 // s since the last ground contact
    bool tipOverRecovery = false;              // the no-crash uprighting is running
    bool partsLoaded = false;                  // partBoxes and partVertexLists are valid
    int32_t modelReload = 0;                   // ReloadState of the model reload handshake
};
