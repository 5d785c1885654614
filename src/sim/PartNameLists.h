#pragma once
// The part-name patterns of one model.cfg, one list per partname_ key, in the file's order; "*word"
// matches shape names containing word, any other pattern the exact name.
#include <string>
#include <vector>

struct PartNameLists {
    std::vector<std::string> mainRotorNames;   // partname_mrotor
    std::vector<std::string> mainClipNames;    // partname_mclip
    std::vector<std::string> mainBladeNames;   // partname_mblades
    std::vector<std::string> tailRotorNames;   // partname_trotor
    std::vector<std::string> tailClipNames;    // partname_tclip
    std::vector<std::string> tailBladeNames;   // partname_tblades
    std::vector<std::string> canopyNames;      // partname_canopy
    std::vector<std::string> skidNames;        // partname_skids
    std::vector<std::string> boomNames;        // partname_boom
};
