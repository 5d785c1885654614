#include "scene/model_files.h"

#include <string_view>

#include "app/data_ifstream.h"
#include "app/plain_id.h"
#include "sim/model_cfg.h"

namespace {

float* partNumberField(ModelPartConfig& c, std::string_view key) {
    if (key == "modelScale") return &c.modelScale;
    if (key == "mainPos") return &c.mainPos;
    if (key == "tailPos") return &c.tailPos;
    if (key == "tailPos2") return &c.tailPos2;
    return nullptr;
}

void applyPartKey(ModelPartConfig& config, std::string_view key, std::string_view value) {
    if (std::vector<std::string>* names = partNameList(config.partNames, key)) {
        names->emplace_back(value);
    } else if (key == "obj_file") {
        config.objFile = std::string(value);
    } else if (float* field = partNumberField(config, key)) {
        // Another pilot's model.cfg is held to the own model's rule: a scale of 0, a negative or a
        // text would collapse or mirror the drawn model, so such a line keeps the default.
        const float number = parseModelCfgNumber(value);
        if (usableModelCfgNumber(key, number)) *field = number;
    }
}

}  // namespace

std::string modelFolder(const std::string& id) { return "./model/" + id + "/"; }

bool readModelPartConfig(const std::string& id, ModelPartConfig& config) {
    if (!isPlainId(id)) return false;
    DataIfstream file(modelFolder(id) + "model.cfg");
    if (!file.opened) return false;
    std::string type;
    std::string physical;
    bool ended = false;
    while (!ended && std::getline(file, physical)) {
        // A carriage return ends a line too, so a file with Windows line ends reads like the flight
        // keys' reader reads it instead of stopping at its first blank line.
        size_t start = 0;
        while (start <= physical.size()) {
            size_t end = physical.find('\r', start);
            if (end == std::string::npos) end = physical.size();
            const std::string_view line(physical.data() + start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            const std::vector<std::string_view> words = splitModelCfgWords(line);
            if (words.size() < 2) {
                ended = true;
                break;
            }
            if (words[0] == "type") {
                type = std::string(words[1]);
            } else if (type == "heli") {
                applyPartKey(config, words[0], words[1]);
            }
        }
    }
    return !config.objFile.empty();
}

bool loadObjFromPack(tinyobj::attrib_t* attrib, std::vector<tinyobj::shape_t>* shapes,
                     std::vector<tinyobj::material_t>* materials, std::string* warnings, std::string* error,
                     const std::string& path, const std::string& materialFolder) {
    DataIfstream stream(path);
    if (!stream.opened) {
        if (error) *error = "Cannot open file [" + path + "]\n";
        return false;
    }
    std::string folder = materialFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    DataMaterialReader reader(folder);
    return tinyobj::LoadObj(attrib, shapes, materials, warnings, error, &stream, &reader, true, true);
}
