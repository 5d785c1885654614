#pragma once
// Which part of a helicopter an OBJ shape is; decides its object slot and when it is drawn.
#include <cstdint>

enum class ModelPartKind : int32_t {
    Body = 0,         // every shape no part-name list claims
    MainRotor = 1,    // partname_mrotor: main rotor hub
    TailRotor = 2,    // partname_trotor: tail rotor hub
    Canopy = 3,       // partname_canopy
    Skids = 4,        // partname_skids
    Boom = 5,         // partname_boom
    MainBlades = 10,  // partname_mblades
    MainClip = 11,    // partname_mclip
    TailBlades = 20,  // a tail-rotor shape that also matches partname_tblades
    TailClip = 21,    // a tail-rotor shape that also matches partname_tclip
};
