#pragma once
// model.cfg: the flight keys of one helicopter model, read from ./model/<Settings::model>/model.cfg
// through the data pack (loose file when the pack does not list it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FlightParams;
struct HeliState;
struct PartNameLists;
struct Settings;

// Prints "Loading model data", returns the per-load keys (hoverInflow, rotorProfile, liftDrag,
// rotorEnergyTime, motorPower, motorLag, torqueKick, tailPos2) to their defaults, empties the nine
// part-name lists, starts over any controller value left NaN or infinite (clearNonFiniteRunningState),
// then applies the file's keys that follow a "type heli" line. Numbers are decimal only; a line whose
// number is not finite, or is not above zero for a value that is divided by (mass, worldScale,
// inertiaI, govRpmBase, modelScale), is ignored. A missing file leaves everything else as it was.
void loadModelCfg(FlightParams* params, HeliState* heli, Settings* settings);

// The list of a partname_ key (partname_mrotor, _mclip, _mblades, _trotor, _tclip, _tblades, _canopy,
// _skids, _boom); null for any other key.
std::vector<std::string>* partNameList(PartNameLists& lists, std::string_view key);

// Matches a part name against patterns in order ("*word": name contains word; else exact); on the
// first match writes id to *out and returns true, otherwise leaves *out alone and returns false.
bool matchPartName(int32_t* out, const std::vector<std::string>& patterns, const std::string& name, int32_t id);

// Whitespace-separated words of one model.cfg line (the flight, part and sound keys share the format).
std::vector<std::string_view> splitModelCfgWords(std::string_view line);

// A model.cfg number: the longest leading decimal number, 0 when there is none, '.' as the decimal
// point whatever the locale; "nan", "inf" and hexadecimal are not numbers, a decimal number beyond the
// float range becomes an infinity, which callers refuse.
float parseModelCfgNumber(std::string_view word);

// Whether a parsed model.cfg value of the key may be taken: finite, and above zero for a value that
// is divided by (mass, worldScale, inertiaI, govRpmBase, modelScale). A refused line leaves the field
// as it was.
bool usableModelCfgNumber(std::string_view key, float value);
