#pragma once
// The five simulation records the program entry owns for the whole run, plus the flight model's
// ground-contact scratch record. Handed to every component by pointer; never copied.
#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/GroundContact.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"

struct ProgramRecords {
    InputState input;
    CameraState camera;
    FlightParams params;
    Settings settings;
    HeliState heli;
    GroundContact ground;
};
