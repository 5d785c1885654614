#pragma once
// Hovering-trainer modes, stored as i32 in InputState::trainerMode: in each mode the pilot flies
// one control while the simulation holds the others.
#include <cstdint>

enum HoverTrainerMode : int32_t {
    HoverTrainerOff = 0,
    HoverTrainerCyclic = 1,      // the pilot flies the cyclic
    HoverTrainerCollective = 2,  // the pilot flies the collective
    HoverTrainerRudder = 3,      // the pilot flies the rudder
};
