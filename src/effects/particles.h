#pragma once
// Particle effects held in HeliState's lists: rotor-wash dust or snow, exhaust smoke, water spray.
struct HeliState;
struct Settings;
struct FlightParams;

// Ages, moves and emits the rotor-wash particles (dt in seconds).
void updateRotorWash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
// Ages, moves and emits the exhaust smoke particles (dt in seconds).
void updateExhaustSmoke(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
// Updates the water splash, rings and spray; consumes the pending splash (dt in seconds).
void updateWaterSplash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
