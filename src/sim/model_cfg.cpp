#include "sim/model_cfg.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "app/data_ifstream.h"
#include "app/number_parse.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/flight_model.h"

namespace {

// The classic-locale white space of stream extraction; kept local so no byte value reaches
// <cctype> with a negative char.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::vector<std::string_view> splitModelCfgWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

float parseModelCfgNumber(std::string_view word) {
    // The word ends at an embedded NUL, as a C string would.
    return narrowToFloat(parseLeadingDecimal(word.substr(0, word.find('\0'))));
}

namespace {

// Keys whose values the flight model (or, for modelScale, the renderer) divides by: only a value
// above zero is taken, so one bad line cannot put a division by zero into every later step.
bool isDivisorKey(std::string_view key) {
    return key == "mass" || key == "worldScale" || key == "inertiaI" || key == "govRpmBase" || key == "modelScale";
}

// atoi tested for non-zero; strtol saturates where atoi would be undefined.
bool parseSwitch(std::string_view word) {
    const std::string text(word);
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}

// The float field of FlightParams that a plain number key fills; null for other keys.
float* flightParamField(FlightParams* p, std::string_view key) {
    struct Entry {
        const char* key;
        float FlightParams::*field;
    };
    static constexpr Entry kEntries[] = {
        {"mass", &FlightParams::mass},
        {"thrustK", &FlightParams::thrustK},
        {"thrustKpumpf", &FlightParams::thrustKpumpf},
        {"dragLin", &FlightParams::dragLin},
        {"inflowTau", &FlightParams::inflowTau},
        {"pumpGain", &FlightParams::pumpGain},
        {"heaveDamp", &FlightParams::heaveDamp},
        {"dragQuadAxial", &FlightParams::dragQuadAxial},
        {"dragQuadPlane", &FlightParams::dragQuadPlane},
        {"maxSpeedAxial", &FlightParams::maxSpeedAxial},
        {"maxSpeedPlane", &FlightParams::maxSpeedPlane},
        {"worldScale", &FlightParams::worldScale},
        {"inertiaI", &FlightParams::inertiaI},
        {"dampW", &FlightParams::dampW},
        {"govRpmDroop", &FlightParams::govRpmDroop},
        {"govRpmAccel", &FlightParams::govRpmAccel},
        {"tailRpmRatio", &FlightParams::tailRpmRatio},
        {"maxCollectiveDeg", &FlightParams::maxCollectiveDeg},
        {"crashVel", &FlightParams::crashVel},
        {"hoverInflow", &FlightParams::hoverInflow},
        {"rotorProfile", &FlightParams::rotorProfile},
        {"rotorEnergyTime", &FlightParams::rotorEnergyTime},
        {"liftDrag", &FlightParams::liftDrag},
        {"motorPower", &FlightParams::motorPower},
        {"motorLag", &FlightParams::motorLag},
        {"torqueKick", &FlightParams::torqueKick},
    };
    for (const Entry& e : kEntries) {
        if (key == e.key) return &(p->*e.field);
    }
    return nullptr;
}

// The gain of a regRoll_p .. regYaw_d key; null for other keys.
float* controllerGain(HeliState* heli, std::string_view key) {
    PidController* pid = nullptr;
    std::string_view rest;
    if (key.starts_with("regRoll_")) {
        pid = &heli->rollPid;
        rest = key.substr(8);
    } else if (key.starts_with("regPitch_")) {
        pid = &heli->pitchPid;
        rest = key.substr(9);
    } else if (key.starts_with("regYaw_")) {
        pid = &heli->yawPid;
        rest = key.substr(7);
    } else {
        return nullptr;
    }
    if (rest == "p") return &pid->kp;
    if (rest == "i") return &pid->ki;
    if (rest == "d") return &pid->kd;
    return nullptr;
}

// Three numbers from words[1..3]; missing ones read as 0. A line with a number beyond the float range
// changes nothing.
void readTriple(const std::vector<std::string_view>& words, std::array<float, 3>& out) {
    std::array<float, 3> read{};
    for (size_t i = 0; i < 3; ++i) {
        read[i] = i + 1 < words.size() ? parseModelCfgNumber(words[i + 1]) : 0.0f;
        if (!std::isfinite(read[i])) return;
    }
    out = read;
}

// Applies one key of a "heli" section; unknown keys are ignored.
void applyHeliKey(const std::vector<std::string_view>& words, FlightParams* params, HeliState* heli,
                  Settings* settings) {
    const std::string_view key = words[0];
    const std::string_view value = words[1];
    const auto store = [&](float& field) {
        const float number = parseModelCfgNumber(value);
        if (usableModelCfgNumber(key, number)) field = number;
    };
    if (float* f = flightParamField(params, key)) {
        store(*f);
    } else if (float* gain = controllerGain(heli, key)) {
        store(*gain);
    } else if (std::vector<std::string>* names = partNameList(heli->partNames, key)) {
        names->emplace_back(value);
    } else if (key == "obj_file") {
        heli->objFile = std::string(value);
    } else if (key == "govRpmBase") {
        const float rpm = parseModelCfgNumber(value);
        if (usableModelCfgNumber(key, rpm)) params->govRpm = params->ratedRpm = rpm;
    } else if (key == "modelScale") {
        store(settings->modelScale);
    } else if (key == "mainPos") {
        store(settings->mainPos);
    } else if (key == "tailPos") {
        store(settings->tailPos);
    } else if (key == "tailPos2") {
        store(settings->tailPos2);
    } else if (key == "smoke_enabled") {
        settings->smoke_enabled = parseSwitch(value);
    } else if (key == "smoke_pos") {
        readTriple(words, settings->smoke_pos);
    } else if (key == "smoke_dir") {
        readTriple(words, settings->smoke_dir);
    }
}

}  // namespace

bool usableModelCfgNumber(std::string_view key, float value) {
    return std::isfinite(value) && (!isDivisorKey(key) || value > 0.0f);
}

void loadModelCfg(FlightParams* params, HeliState* heli, Settings* settings) {
    std::printf("Loading model data\n");

    const FlightParams defaults;
    params->hoverInflow = defaults.hoverInflow;
    params->rotorProfile = defaults.rotorProfile;
    params->liftDrag = defaults.liftDrag;
    params->rotorEnergyTime = defaults.rotorEnergyTime;
    params->motorPower = defaults.motorPower;
    params->motorLag = defaults.motorLag;
    params->torqueKick = defaults.torqueKick;
    settings->tailPos2 = 0.0f;
    // The lists describe one model: a reload to another model must not keep the previous model's
    // patterns, which would sort its shapes into the wrong parts.
    heli->partNames = PartNameLists{};

    clearNonFiniteRunningState(heli);

    DataIfstream file("./model/" + settings->model + "/model.cfg");
    if (!file.opened) return;

    std::string currentType;
    std::string physical;
    while (std::getline(file, physical)) {
        // A carriage return ends a line as well, so CRLF (and CR-only) files read like LF files
        // instead of stopping at their first blank line.
        size_t start = 0;
        while (start <= physical.size()) {
            size_t end = physical.find('\r', start);
            if (end == std::string::npos) end = physical.size();
            const std::string_view line(physical.data() + start, end - start);
            start = end + 1;

            if (line.empty()) continue;
            const std::vector<std::string_view> words = splitModelCfgWords(line);
            if (words.size() < 2) return;  // a key without a value ends the file
            if (words[0] == "type") {
                currentType = std::string(words[1]);
            } else if (currentType == "heli") {
                applyHeliKey(words, params, heli, settings);
            }
        }
    }
}

std::vector<std::string>* partNameList(PartNameLists& lists, std::string_view key) {
    if (key == "partname_mrotor") return &lists.mainRotorNames;
    if (key == "partname_mclip") return &lists.mainClipNames;
    if (key == "partname_mblades") return &lists.mainBladeNames;
    if (key == "partname_trotor") return &lists.tailRotorNames;
    if (key == "partname_tclip") return &lists.tailClipNames;
    if (key == "partname_tblades") return &lists.tailBladeNames;
    if (key == "partname_canopy") return &lists.canopyNames;
    if (key == "partname_skids") return &lists.skidNames;
    if (key == "partname_boom") return &lists.boomNames;
    return nullptr;
}

bool matchPartName(int32_t* out, const std::vector<std::string>& patterns, const std::string& name, int32_t id) {
    for (const std::string& pattern : patterns) {
        const bool match = !pattern.empty() && pattern[0] == '*'
                               ? name.find(std::string_view(pattern).substr(1)) != std::string::npos
                               : pattern == name;
        if (match) {
            *out = id;
            return true;
        }
    }
    return false;
}
