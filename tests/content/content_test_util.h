#pragma once
// Shared helpers of the content tests: the build's data pack, decoded pictures and sounds, and the
// lists of generated models and airfields (the source folders in content/).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content_test {

inline const std::string kRuntimeDir = HALVEX_TEST_RUNTIME_DIR;
inline const std::string kContentDir = HALVEX_TEST_CONTENT_DIR;

// Opens bin/halvex-air.dat as the process's data pack (once); every read below goes through it.
bool usePack();
// Whole file from the pack; empty when the pack does not list it.
std::vector<char> packBytes(const std::string& relativePath);
bool packHas(const std::string& relativePath);

struct Picture {
    int width = 0, height = 0, channels = 0;  // channels: the file's own count
    std::vector<unsigned char> rgba;          // 4 bytes a pixel
    bool ok() const { return width > 0; }
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
Picture decodePicture(const std::vector<char>& bytes);

// The ids of the sources, sorted: content/models/*, content/airfields/*.
std::vector<std::string> modelIds();
std::vector<std::string> airfieldIds();
// Lines of a text, split at '\n' (a trailing empty piece dropped).
std::vector<std::string> lines(const std::string& text);
std::vector<std::string> words(const std::string& line);

}  // namespace content_test
