#pragma once
// The part keys of one model.cfg: the OBJ file, the nine part-name pattern lists and the geometry
// values. Defaults are the caller's.
#include <string>

#include "sim/PartNameLists.h"

struct ModelPartConfig {
    std::string objFile;                      // obj_file, without ".obj"
    PartNameLists partNames;                  // partname_ keys
    float modelScale = 0.004f;                // model units to world units
    float mainPos = 182.675f;                 // main rotor height, model units
    float tailPos = -951.079f;                // tail rotor position along the model, model units
    float tailPos2 = 0.0f;                    // tail rotor side offset, model units
};
