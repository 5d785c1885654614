/*
 * Reads whitespace-separated "key value..." text into a map from each key to its value words and
 * hands out typed values. On any missing or malformed entry it ends the program with a message
 * naming the file and key. The constructor drops everything from '#' on before splitting each
 * line, and every typed accessor goes through words, so they all share its checks. findKey splits
 * raw text the same way but does not strip comments.
 */
#include "params.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "contentgen: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check flushes the stream, so a failed write of buffered text also shows
    // in the returned state.
    out.close();
    if (!out) std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

std::vector<std::string> findKey(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> found;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string k, w;
        if (!(words >> k) || k != key) continue;
        // Each matching line replaces what earlier ones found, so the last occurrence of the key
        // wins; the result is empty when no line starts with the key.
        found.clear();
        while (words >> w) found.push_back(w);
    }
    return found;
}

Params::Params(const std::string& p) : path(p) {
    std::istringstream lines(readTextFile(p));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string key, w;
        if (!(words >> key)) continue;
        // A repeated key replaces its earlier words. A key with no words still creates an empty
        // entry, which has() reports but words() rejects, so number with a fallback exits on it
        // instead of returning the fallback.
        std::vector<std::string>& v = values[key];
        v.clear();
        while (words >> w) v.push_back(w);
    }
}

const std::vector<std::string>& Params::words(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end() || it->second.empty()) {
        std::fprintf(stderr, "contentgen: %s: missing key %s\n", path.c_str(), key.c_str());
        std::exit(1);
    }
    return it->second;
}

std::string Params::text(const std::string& key) const { return words(key)[0]; }

float Params::number(const std::string& key) const {
    const std::string& w = words(key)[0];
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    // The whole word must parse: "1.5x" leaves end on 'x' and exits, and "abc" leaves end at the
    // start.
    if (end == w.c_str() || *end != '\0') {
        std::fprintf(stderr, "contentgen: %s: key %s is not a number: %s\n", path.c_str(), key.c_str(), w.c_str());
        std::exit(1);
    }
    return v;
}

float Params::number(const std::string& key, float fallback) const { return has(key) ? number(key) : fallback; }

glm::vec3 Params::vec3(const std::string& key) const {
    const std::vector<std::string>& w = words(key);
    if (w.size() != 3) {
        std::fprintf(stderr, "contentgen: %s: key %s needs three numbers\n", path.c_str(), key.c_str());
        std::exit(1);
    }
    return glm::vec3(std::strtof(w[0].c_str(), nullptr), std::strtof(w[1].c_str(), nullptr),
                     std::strtof(w[2].c_str(), nullptr));
}

Rgba Params::colour(const std::string& key) const {
    const std::string& w = words(key)[0];
    char* end = nullptr;
    const unsigned long v = std::strtoul(w.c_str(), &end, 16);
    // Exactly six hex digits are needed; for example "ff8000" gives v 0xFF8000 and so red 255,
    // green 128, blue 0.
    if (w.size() != 6 || *end != '\0') {
        std::fprintf(stderr, "contentgen: %s: key %s is not a colour rrggbb: %s\n", path.c_str(), key.c_str(), w.c_str());
        std::exit(1);
    }
    return rgb8(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

glm::vec3 Params::colourVec(const std::string& key) const {
    const Rgba c = colour(key);
    return glm::vec3(c.r, c.g, c.b);
}
