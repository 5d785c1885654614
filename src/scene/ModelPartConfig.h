#pragma once
// The part keys of one model.cfg: the OBJ file, the nine part-name pattern lists and the geometry
// values. Defaults are the caller's.
#include <string>
#include <vector>

struct ModelPartConfig {
    std::string objFile;                      // obj_file, without ".obj"
    std::vector<std::string> mainRotorNames;  // partname_mrotor
    std::vector<std::string> mainClipNames;   // partname_mclip
    std::vector<std::string> mainBladeNames;  // partname_mblades
    std::vector<std::string> tailRotorNames;  // partname_trotor
    std::vector<std::string> tailClipNames;   // partname_tclip
    std::vector<std::string> tailBladeNames;  // partname_tblades
    std::vector<std::string> canopyNames;     // partname_canopy
    std::vector<std::string> skidNames;       // partname_skids
    std::vector<std::string> boomNames;       // partname_boom
    float modelScale = 0.004f;                // model units to world units
    float mainPos = 182.675f;                 // main rotor height, model units
    float tailPos = -951.079f;                // tail rotor position along the model, model units
    float tailPos2 = 0.0f;                    // tail rotor side offset, model units
};
