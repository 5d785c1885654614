#pragma once
// model.cfg: the flight keys of one helicopter model, read from ./model/<Settings::model>/model.cfg
// through the data pack (loose file when the pack does not list it).
#include <cstdint>
#include <string>
#include <vector>

struct FlightParams;
struct HeliState;
struct Settings;

// Prints "Loading model data", returns the per-load keys (hoverInflow, rotorProfile, liftDrag,
// rotorEnergyTime, motorPower, motorLag, torqueKick, tailPos2) to their defaults, empties the nine
// part-name lists, then applies the file's keys that follow a "type heli" line. A missing file leaves
// everything else as it was.
void loadModelCfg(FlightParams* params, HeliState* heli, Settings* settings);

// Matches a part name against patterns in order ("*word": name contains word; else exact); on the
// first match writes id to *out and returns true, otherwise leaves *out alone and returns false.
bool matchPartName(int32_t* out, const std::vector<std::string>& patterns, const std::string& name, int32_t id);
