/*
 * Opens the build's data pack once and reads files from it by normalised path, decodes image bytes
 * to RGBA with stb_image, lists the sorted source folders, and splits text into lines and words.
 * packHas calls usePack itself, so callers need no set-up order, and packBytes checks packHas
 * first, returning an empty buffer for an unlisted name.
 */
#include "content_test_util.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include <stb_image.h>

#include "app/data_pack.h"

namespace content_test {

bool usePack() {
    static bool opened = false;
    static std::once_flag once;
    // call_once makes a single open attempt; a failed open stays false for every later call.
    std::call_once(once, [] { opened = openDataPackAt(kRuntimeDir + "/halvex-air.dat"); });
    return opened;
}

std::vector<char> packBytes(const std::string& relativePath) {
    std::vector<char> out;
    if (!packHas(relativePath)) return out;
    readPackFile("./" + relativePath, out);
    return out;
}

bool packHas(const std::string& relativePath) {
    usePack();
    // Both sides are normalised with the same flag, and each call scans every listed name.
    const std::string key = normalisePackPath(relativePath, true);
    for (const std::string& name : packFileNames())
        if (normalisePackPath(name, true) == key) return true;
    return false;
}

Picture decodePicture(const std::vector<char>& bytes) {
    Picture p;
    if (bytes.empty()) return p;
    // The last argument forces four output channels while p.channels gets the file's own count, so
    // rgba holds width*height*4 bytes, e.g. 512x512 gives 1,048,576.
    unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &p.width, &p.height, &p.channels, 4);
    if (!px) {
        // Zero width makes ok() false for bytes stb_image cannot decode.
        p.width = p.height = 0;
        return p;
    }
    p.rgba.assign(px, px + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(px);
    return p;
}

namespace {
std::vector<std::string> folders(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_directory()) out.push_back(e.path().filename().string());
    // Sorting gives the ids, and so the test instances, a fixed order.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

std::vector<std::string> modelIds() { return folders(kContentDir + "/models"); }
std::vector<std::string> airfieldIds() { return folders(kContentDir + "/airfields"); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        // Past a final '\n' start exceeds the size, so no empty last piece is added; "a\n\nb"
        // gives "a", "", "b".
        start = end + 1;
    }
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace content_test
