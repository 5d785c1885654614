#pragma once
// The HeliState values the crash effects read under the names the effects use for them.
#include "sim/HeliState.h"

// Main rotor angle as the wreck turns the blades by it: the rotor's turn count, used as radians.
inline float wreckRotorAngle(const HeliState& heli) { return heli.mainRotorTurns; }
// Main rotor thrust along the rotor axis, positive upward (the value recordings keep).
inline float mainRotorThrust(const HeliState& heli) { return heli.thrustPumped; }
// Model-space bounds of the main blades and blade clips.
inline const PartBounds& bladeBox(const HeliState& heli) { return heli.partBoxes[PartBoxBlades]; }
