#pragma once
// Wreck simulation: after a crash a rigid-body world takes over the helicopter's pose.
struct HeliState;
struct Settings;
struct FlightParams;

// Per-pass entry, called right after the flight step with the same time step (seconds); never while
// a recording is replayed.
void updateWreck(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
