/*
 * Reads a compiled SPIR-V module and collects the Location numbers of the variables that its first
 * entry point lists, keeping only those of one storage class. The shared walker copies the bytes
 * into 32-bit words, makes one pass over the instructions to record Location decorations,
 * variables of the class and the entry point's interface ids, and then joins the three. The two
 * public functions only choose Input or Output storage.
 */
#include "render/spirv_inputs.h"

#include <cstring>
#include <map>

namespace {

constexpr uint32_t kMagic = 0x07230203;
constexpr uint32_t kOpEntryPoint = 15;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kStorageInput = 1;
constexpr uint32_t kStorageOutput = 3;

// Locations of the first entry point's interface variables of the storage class.
std::set<uint32_t> interfaceLocations(const std::vector<unsigned char>& code, uint32_t storage) {
    std::set<uint32_t> locations;
    // Five header words (20 bytes) are the least a module can have, and whole words are needed.
    // The magic test also means a module stored in the other byte order gives an empty set.
    if (code.size() < 20 || code.size() % 4 != 0) return locations;
    // Copying into a word vector avoids reading 32-bit values from unaligned byte storage.
    std::vector<uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), code.size());
    if (words[0] != kMagic) return locations;

    std::map<uint32_t, uint32_t> locationOf;  // variable id -> Location
    std::set<uint32_t> variables;             // ids of variables of that storage class
    std::vector<uint32_t> interface;          // ids named by the first entry point
    bool entrySeen = false;
    // Instructions start after the five header words. Each first word holds the word count in its
    // high 16 bits and the opcode in its low 16.
    for (size_t i = 5; i < words.size();) {
        const uint32_t count = words[i] >> 16;
        const uint32_t opcode = words[i] & 0xFFFF;
        // A zero count would never advance, and an oversized one would read past the end, so such
        // a module yields no locations at all rather than a partial set.
        if (count == 0 || count > words.size() - i) return {};
        const uint32_t* op = &words[i];
        if (opcode == kOpDecorate && count >= 4 && op[2] == kDecorationLocation) {
            locationOf[op[1]] = op[3];
        } else if (opcode == kOpVariable && count >= 4 && op[3] == storage) {
            variables.insert(op[2]);
        } else if (opcode == kOpEntryPoint && !entrySeen && count >= 4) {
            entrySeen = true;
            // The name is a nul-terminated string packed into words from op[3]; the ids follow it.
            uint32_t w = 3;
            for (; w < count; ++w) {
                const uint32_t word = op[w];
                // Any zero byte ends the packed name. For example, "main" fills a word with no
                // zero byte, so its terminator sits in the next all-zero word, and the ids start
                // after that.
                if ((word >> 24) == 0 || ((word >> 16) & 0xFF) == 0 || ((word >> 8) & 0xFF) == 0 || (word & 0xFF) == 0) {
                    ++w;
                    break;
                }
            }
            for (; w < count; ++w) interface.push_back(op[w]);
        }
        i += count;
    }
    // Joining after the pass makes the result independent of instruction order. Ids without a
    // Location, such as built-ins, or of another storage class are dropped, and equal locations
    // collapse in the set.
    for (uint32_t id : interface) {
        const auto found = locationOf.find(id);
        if (variables.count(id) && found != locationOf.end()) locations.insert(found->second);
    }
    return locations;
}

}  // namespace

std::set<uint32_t> spirvInputLocations(const std::vector<unsigned char>& code) {
    return interfaceLocations(code, kStorageInput);
}

std::set<uint32_t> spirvOutputLocations(const std::vector<unsigned char>& code) {
    return interfaceLocations(code, kStorageOutput);
}
