#include "world/airfield_config.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include "app/Settings.h"
#include "app/data_ifstream.h"
#include "app/graphics_settings.h"

namespace {

// A typo in `trees` or `grass` must not make the world build run for minutes or allocate gigabytes:
// the placement and the grass grow linearly with these factors.
constexpr float kMaxTrees = 4.0f;
constexpr float kMaxGrass = 4.0f;

// A sun direction shorter than this has no direction to normalise.
constexpr float kMinSunDirLength2 = 1e-12f;

template <typename T>
bool readValue(std::istream& words, T& out) {
    T value{};
    if (!(words >> value)) return false;
    out = value;
    return true;
}

bool readFlag(std::istream& words, bool& out) {
    int value = 0;
    if (!(words >> value)) return false;
    out = value != 0;
    return true;
}

// `water` and `beach` are floats; any value other than 0 switches them on.
bool readFloatFlag(std::istream& words, bool& out) {
    float value = 0.0f;
    if (!(words >> value)) return false;
    out = value != 0.0f;
    return true;
}

void applyLine(const std::string& line, AirfieldSettings& out) {
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string key;
    if (!(words >> key)) return;
    TerrainParams& p = out.terrainParams;
    if (key == "sun_dir") {
        glm::vec3 d;
        if (!(words >> d.x >> d.y >> d.z)) return;
        const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Components near 1e20 and beyond overflow the squared length, so no later normalisation
        // would work: scaled by the largest one they keep their direction.
        if (!std::isfinite(length2)) d /= std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        // A direction of (nearly) zero length cannot be normalised: the default sun instead.
        out.sunDir = length2 < kMinSunDirLength2 ? AirfieldSettings{}.sunDir : d;
    } else if (key == "sun_bloom") {
        readFlag(words, out.sunBloom);
    } else if (key == "dust") {
        readFlag(words, out.dust);
    } else if (key == "snow") {
        readFlag(words, out.snow);
    } else if (key == "type") {
        std::string word;
        if (words >> word) out.proceduralTerrain = word == "terrain";
    } else if (key == "seed") {
        readValue(words, p.seed);
    } else if (key == "hills") {
        readValue(words, p.hills);
    } else if (key == "trees") {
        if (readValue(words, p.trees)) p.trees = std::clamp(p.trees, 0.0f, kMaxTrees);
    } else if (key == "grass") {
        if (readValue(words, p.grass)) p.grass = std::clamp(p.grass, 0.0f, kMaxGrass);
    } else if (key == "fog") {
        readValue(words, p.fog);
    } else if (key == "exposure") {
        readValue(words, p.exposure);
    } else if (key == "clouds") {
        readValue(words, p.clouds);
    } else if (key == "wind") {
        readValue(words, p.wind);
    } else if (key == "water") {
        readFloatFlag(words, p.water);
    } else if (key == "water_level") {
        readValue(words, p.waterLevel);
    } else if (key == "beach") {
        readFloatFlag(words, p.beach);
    }
}

}  // namespace

void parseAirfieldConfig(std::istream& in, AirfieldSettings& out) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        applyLine(line, out);
    }
}

void loadAirfield(Settings& settings) {
    AirfieldSettings& airfield = settings.airfieldSettings;
    airfield = AirfieldSettings{};

    const std::string folder = "./skybox/" + settings.airfield;
    auto file = std::make_unique<DataIfstream>(folder + "/airfield.cfg");
    if (!file->opened) file = std::make_unique<DataIfstream>(folder + "_pc/airfield.cfg");
    if (!file->opened) {
        applyTerrainParams(false, nullptr);
        return;
    }
    parseAirfieldConfig(*file, airfield);

    airfield.terrainParams.lighterTerrain = activeGraphics.lighterTerrain;
    airfield.terrainParams.sunDir = airfield.sunDir;
    applyTerrainParams(airfield.proceduralTerrain, &airfield.terrainParams);
}
