#pragma once
// Parameter files of the content sources: one "key value [value...]" per line, '#' starts a comment.
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "image.h"

class Params {
public:
    // Reads the file; exits with a message when it cannot be read.
    explicit Params(const std::string& path);
    bool has(const std::string& key) const { return values.count(key) != 0; }
    // The accessors exit with a message naming the file and key when the key is missing or malformed,
    // so a typo in a source never silently becomes a default.
    std::string text(const std::string& key) const;
    float number(const std::string& key) const;
    float number(const std::string& key, float fallback) const;
    glm::vec3 vec3(const std::string& key) const;
    // A colour written as six hex digits (rrggbb).
    Rgba colour(const std::string& key) const;
    glm::vec3 colourVec(const std::string& key) const;

private:
    const std::vector<std::string>& words(const std::string& key) const;
    std::string path;
    std::map<std::string, std::vector<std::string>> values;
};

// The value words of `key` in a text of "key value..." lines (model.cfg, airfield.cfg); empty when absent.
std::vector<std::string> findKey(const std::string& text, const std::string& key);
std::string readTextFile(const std::string& path);  // exits with a message when it cannot be read
bool writeTextFile(const std::string& path, const std::string& text);
