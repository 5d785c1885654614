/*
 * Reads a model's sound settings out of model.cfg text. parseSoundConfig splits the text into
 * lines, takes the first two whitespace-separated words of each line as key and value, and lets
 * the three sound keys override the defaults. readSoundConfig only fetches the file's bytes and
 * hands them to parseSoundConfig. Both rpm keys are raised to at least 1, so the later divisions
 * by them stay finite.
 */
#include "audio/sound_config.h"

#include <cmath>
#include <vector>

#include "app/data_pack.h"
#include "sim/model_cfg.h"

namespace {

bool isSpace(char c) {
    // The newline is left out because the text is split into lines before words are read.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The next whitespace-separated word of line, removed from its front; empty at the end.
std::string_view nextWord(std::string_view& line) {
    size_t start = 0;
    while (start < line.size() && isSpace(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !isSpace(line[end])) ++end;
    const std::string_view word = line.substr(start, end - start);
    // Dropping everything up to the word's end leaves the rest of the line, so a second call
    // returns the value word.
    line.remove_prefix(end);
    return word;
}

// A rotor speed value: a model.cfg number; anything not finite or below 1 rpm counts as 1.
float rpmValue(std::string_view word) {
    const float v = parseModelCfgNumber(word);
    // For example "0", "-5" or a non-finite result all become 1, while "900" stays 900.
    return std::isfinite(v) && v >= 1.0f ? v : 1.0f;
}

}  // namespace

SoundConfig parseSoundConfig(std::string_view text) {
    SoundConfig config;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a newline is taken whole. Words after the value are ignored, and a
        // key repeated later overrides the earlier one.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        const std::string_view key = nextWord(line);
        const std::string_view value = nextWord(line);
        if (key.empty() || value.empty()) continue;
        // Only the first word is kept, so a file name is cut at its first space or tab.
        if (key == "sound_idle") config.idleFile = std::string(value);
        else if (key == "sound_idle_rpm") config.idleRpm = rpmValue(value);
        else if (key == "sound_engine_rpm") config.engineRpm = rpmValue(value);
    }
    return config;
}

SoundConfig readSoundConfig(const std::string& folder) {
    std::vector<char> bytes;
    if (!readPackFile(folder + "model.cfg", bytes)) return SoundConfig{};
    return parseSoundConfig(std::string_view(bytes.data(), bytes.size()));
}
