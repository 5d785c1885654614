#pragma once
// airfield.cfg: whether an airfield is a photo panorama or a procedural landscape, its sun, particle
// options and landscape parameters.
#include <istream>

#include "world/AirfieldSettings.h"
#include "world/trees.h"  // applyTerrainParams

struct Settings;

// Rewrites settings.airfieldSettings from skybox/<airfield>/airfield.cfg (else skybox/<airfield>_pc/),
// copies the active graphics' lighter-terrain value in and hands the result to applyTerrainParams.
void loadAirfield(Settings& settings);
// Applies every valid line of airfield.cfg text to `out` (no reset, no hand-over to the world).
void parseAirfieldConfig(std::istream& in, AirfieldSettings& out);
