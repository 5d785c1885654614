#include "app/settings_store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/Settings.h"
#include "app/graphics_settings.h"
#include "app/number_parse.h"
#include "app/plain_id.h"
#include "arch/platform.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/InputState.h"

namespace {

const char* const kFolderName = "halvex-air";
const char* const kFileName = "halvex-air.cfg";
const char* const kTempName = "halvex-air-tmp.cfg";
const float kDegToRad = 3.14159265358979f / 180.0f;

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first whitespace-separated word at or after `from`; empty when there is none. `end` receives
// the position just past the word.
std::string_view nextWord(std::string_view line, size_t from, size_t& end) {
    size_t b = from;
    while (b < line.size() && isCSpace(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && !isCSpace(line[e])) ++e;
    end = e;
    return line.substr(b, e - b);
}

enum class ReadResult { Missing, Read, Failed };

// Reads a whole file. Missing: it does not exist; Failed: it exists but could not be read whole.
ReadResult readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ReadResult::Failed : ReadResult::Read;
}

// Calls fn for every line of the text as a line reader sees it: split at line feeds, without them;
// a last line without a line feed counts, the empty rest after a final line feed does not.
template <typename Fn>
void forEachLine(std::string_view text, Fn fn) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        fn(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
}

// A parsed number is stored only when finite, so no setting can put NaN or infinity into the flight
// model or the camera.
bool finite(float v) { return std::isfinite(v); }

float clampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void applySetting(std::string_view line, std::string_view key, std::string_view value, size_t valueStart,
                  FlightParams& params, Settings& settings, CameraState& camera, InputState& input) {
    const int32_t asInt = parseLeadingInt(value);
    const bool asBool = asInt != 0;
    auto asNumber = [&] { return narrowToFloat(parseLeadingDouble(value)); };
    constexpr std::string_view kHeadspeedPrefix = "headspeed_";
    constexpr std::string_view kResetPosPrefix = "reset_pos_";

    if (key == "model") {
        settings.model = std::string(value);
    } else if (key == "headspeed_switch") {
        std::string_view rest = value;
        int32_t a = -1;
        int32_t b = -1;
        if (scanInt(rest, a)) {
            if (!(scanChar(rest, ',') && scanInt(rest, b))) b = -1;
            input.headspeedChannelA = (a >= -1 && a <= 63) ? a : -1;
            input.headspeedChannelB = (b >= -1 && b <= 63) ? b : -1;
        }
    } else if (key.starts_with(kHeadspeedPrefix)) {
        if (!isPlainId(key.substr(kHeadspeedPrefix.size()))) return;
        std::string_view rest = value;
        int32_t h[3];
        if (scanInt(rest, h[0]) && scanChar(rest, ',') && scanInt(rest, h[1]) && scanChar(rest, ',') &&
            scanInt(rest, h[2]))
            settings.headspeeds[std::string(key.substr(kHeadspeedPrefix.size()))] = {h[0], h[1], h[2]};
    } else if (key.starts_with(kResetPosPrefix)) {
        if (!isPlainId(key.substr(kResetPosPrefix.size()))) return;
        std::string_view rest = value;
        float p[3];
        if (scanFloat(rest, p[0]) && scanChar(rest, ',') && scanFloat(rest, p[1]) && scanChar(rest, ',') &&
            scanFloat(rest, p[2]) && finite(p[0]) && finite(p[1]) && finite(p[2]))
            settings.resetPositions[std::string(key.substr(kResetPosPrefix.size()))] = {p[0], p[1], p[2]};
    } else if (key == "hold_switch") {
        if (asInt >= -1 && asInt <= 63) input.holdChannel = asInt;
    } else if (key == "rescue_switch") {
        if (asInt >= -1 && asInt <= 63) input.rescueChannel = asInt;
    } else if (key == "stick_mode") {
        if (asInt >= 1 && asInt <= 4) input.stickMode = asInt;
    } else if (key == "airfield") {
        settings.airfield = std::string(value);
    } else if (key == "language") {
        settings.language = std::string(value);
    } else if (key == "show_fps") {
        settings.show_fps = asBool;
    } else if (key == "fps_cap") {
        settings.fps_cap = (asInt >= 10 && asInt <= 1000) ? asInt : 0;
    } else if (key == "graphics_user") {
        settings.graphicsKeySeen = true;
        if (parseGraphicsUser(value, settings.graphics_user)) settings.graphicsUserRead = true;
    } else if (key == "graphics") {
        settings.graphicsKeySeen = true;
        if (asInt >= GraphicsLow && asInt <= GraphicsUser) settings.graphics = asInt;
    } else if (key == "cyclic_rate") {
        float v = asNumber();
        if (v >= 50.0f && finite(v)) params.rollRateMax = params.pitchRateMax = v * kDegToRad;
    } else if (key == "rudder_rate") {
        float v = asNumber();
        if (v >= 50.0f && finite(v)) params.yawRateMax = v * kDegToRad;
    } else if (key == "cyclic_ff") {
        float v = asNumber();
        if (v >= 1.0f) params.cyclicFF = clampFloat(v, 5.0f, 20.0f);
    } else if (key == "rudder_ff") {
        float v = asNumber();
        if (v >= 1.0f) params.rudderFF = clampFloat(v, 5.0f, 20.0f);
    } else if (key == "pitch_range") {
        float v = asNumber();
        if (v >= 60.0f && v <= 150.0f) params.maxCollectiveDeg = v / 10.0f;
    } else if (key == "pitch_response") {
        float v = asNumber();
        if (!std::isnan(v)) params.pitchResponse = clampFloat(v, 1.0f, 6.0f);
    } else if (key == "heli_gov_rpm") {
        float v = asNumber();
        if (finite(v)) params.govRpm = v;
    } else if (key == "cam_speed") {
        float v = asNumber();
        if (finite(v)) camera.camSpeed = v;
    } else if (key == "cam_adaptive") {
        camera.camAdaptive = asBool;
    } else if (key == "cyclic_expo") {
        input.cyclicExpo = asInt;
    } else if (key == "rudder_expo") {
        input.rudderExpo = asInt;
    } else if (key == "stream_type") {
        settings.stream_type = asInt;
    } else if (key == "stream_url") {
        settings.stream_url = std::string(value);
    } else if (key == "stream_format") {
        settings.stream_format = asInt;
    } else if (key == "crash") {
        settings.crash = asInt;
    } else if (key == "master_server") {
        settings.master_server = std::string(value);
    } else if (key == "master_port") {
        if (asInt >= 1 && asInt <= 65535) settings.master_port = asInt;
    } else if (key == "mp_pilot_name") {
        settings.mp_pilot_name = std::string(value);
    } else if (key == "mp_show_pilot_names") {
        settings.mp_show_pilot_names = asBool;
    } else if (key == "show_stick_gimbals") {
        settings.show_stick_gimbals = asBool;
    } else if (key == "gimbal_other_modes") {
        settings.gimbal_other_modes = asInt & 30;
    } else if (key == "show_headspeed_graph") {
        settings.show_headspeed_graph = asBool;
    } else if (key == "sim_over_wifi") {
        settings.sim_over_wifi = asBool;
    } else if (key == "fps_advice") {
        settings.fps_advice = asBool;
    } else if (key == "gpu") {
        std::string_view rest = line.substr(valueStart);
        while (!rest.empty() && isCSpace(rest.back())) rest.remove_suffix(1);
        settings.gpu = std::string(rest);
    } else if (key == "vsync") {
        settings.vsync = asBool;
    } else if (key == "touch_rotate") {
        settings.touch_rotate = asInt;
    } else if (key == "touch_swap_xy") {
        settings.touch_swap_xy = asBool;
    } else if (key == "touch_invert_x") {
        settings.touch_invert_x = asBool;
    } else if (key == "touch_invert_y") {
        settings.touch_invert_y = asBool;
    }
}

bool hasLineBreak(const char* text) {
    return std::strchr(text, '\n') != nullptr || std::strchr(text, '\r') != nullptr;
}

// A key the reader can find again: one word (the reader splits lines at white space, so a key with a
// blank would never match its own line, and every save would add one), and for the per-model and
// per-airfield keys a plain id after the prefix.
bool isWritableKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        if (isCSpace(c)) return false;
    }
    for (std::string_view prefix : {"headspeed_", "reset_pos_"}) {
        if (key.starts_with(prefix) && key != "headspeed_switch") return isPlainId(key.substr(prefix.size()));
    }
    return true;
}

}  // namespace

std::string settingsFolder() {
    std::string appData = appDataFolder();
    if (appData.empty()) return std::string();
    std::string folder = appData + "/" + kFolderName;
    makeFolders(folder);
    if (isFolder(folder)) {
        if (FILE* f = std::fopen((folder + "/" + kFileName).c_str(), "abe")) std::fclose(f);
    }
    return folder;
}

int loadSettings(FlightParams* params, HeliState* /*heli*/, Settings* settings, CameraState* camera,
                 InputState* input) {
    const std::string folder = settingsFolder();
    std::string text;
    // Without an application-data folder there is no settings file to read.
    if (!folder.empty()) readWholeFile(folder + "/" + kFileName, text);
    std::printf("Loading\n");

    forEachLine(text, [&](std::string_view line) {
        if (line.empty()) return;
        size_t keyEnd = 0;
        size_t valueEnd = 0;
        std::string_view key = nextWord(line, 0, keyEnd);
        std::string_view value = nextWord(line, keyEnd, valueEnd);
        if (key.empty() || value.empty()) return;
        const std::string keyText(key);
        const std::string valueText(value);
        std::printf("line: %s - %s\n", keyText.c_str(), valueText.c_str());
        size_t valueStart = static_cast<size_t>(value.data() - line.data());
        applySetting(line, key, value, valueStart, *params, *settings, *camera, *input);
    });
    return 0;
}

int writeSetting(const char* key, const char* value) {
    // A value with a line break would write lines the reader takes for other settings.
    if (!key || !isWritableKey(key) || (value && hasLineBreak(value))) return 1;

    const std::string folder = settingsFolder();
    const std::string path = folder + "/" + kFileName;
    const std::string tempPath = folder + "/" + kTempName;
    // No application-data folder: never write next to the root; the temporary file counts as not
    // openable.
    FILE* out = folder.empty() ? nullptr : std::fopen(tempPath.c_str(), "wbe");
    if (!out) {
        std::fprintf(stderr, "Nelze otevrit docasny soubor\n%s\n", tempPath.c_str());
        return 1;
    }
    // A settings file that exists but cannot be read is kept rather than replaced by one that has
    // lost its other lines.
    std::string old;
    if (readWholeFile(path, old) == ReadResult::Failed) {
        std::fclose(out);
        std::remove(tempPath.c_str());
        return 1;
    }

    const std::string_view wanted(key);
    std::string content;
    content.reserve(old.size() + 64);
    forEachLine(old, [&](std::string_view line) {
        size_t end = 0;
        std::string_view first = nextWord(line, 0, end);
        if (first.empty() || first != wanted) {
            content.append(line);
            content.push_back('\n');
        }
    });
    if (value) {
        content.append(key);
        content.push_back(' ');
        content.append(value);
        content.push_back('\n');
    }

    bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // On the disk before the rename, so a power loss cannot leave a renamed but empty settings file.
    written = flushFileToDisk(out) && written;
    written = std::ferror(out) == 0 && written;
    written = std::fclose(out) == 0 && written;
    // The old file is replaced only by a complete new one, and only by rename: it is never deleted first.
    if (!written || std::rename(tempPath.c_str(), path.c_str()) != 0) {
        std::remove(tempPath.c_str());
        return 1;
    }
    return 0;
}

int saveSetting(const char* key, const char* value) {
    if (!value) return 1;
    return writeSetting(key, value);
}

int saveSetting(const std::string& key, const std::string& value) {
    return saveSetting(key.c_str(), value.c_str());
}

int removeSetting(const char* key) {
    return writeSetting(key, nullptr);
}

int removeSetting(const std::string& key) {
    return removeSetting(key.c_str());
}
