/*
 * Sorts materials into classes by keywords found in their material and texture names, and fills a
 * small RGBA palette texture. Its first row holds the diffuse colours of untextured materials,
 * encoded as sRGB bytes. Its second row marks each textured slot white. In both rows the material
 * class is stored in the texel's alpha.
 */
#include "scene/model_materials.h"

#include <cmath>
#include <set>

namespace {

struct KeywordGroup {
    std::vector<std::string> words;
    MaterialClass materialClass;
};

// Tested in this order; the first group with a keyword in the text decides.
const std::vector<KeywordGroup>& keywordGroups() {
    // Order decides ties: "aluminium_bolt" contains "bolt" from the steel group, which is tested
    // before "alu", so it becomes Steel.
    static const std::vector<KeywordGroup> groups = {
        {{"rubber", "belt", "foam", "tire", "tyre", "nylon"}, MaterialClass::Rubber},
        {{"gold", "brass", "copper", "bronze"}, MaterialClass::Brass},
        {{"chrome", "stainless", "steel", "screw", "bolt", "bearing", "shiny", "titan", "metal"}, MaterialClass::Steel},
        {{"alu"}, MaterialClass::Aluminium},
        {{"carbon", "cf_", "weave", "g10", "fiber", "fibre"}, MaterialClass::Carbon},
        {{"canopy", "boom", "panel", "blade", "tank", "skid", "paint", "frame"}, MaterialClass::Painted},
    };
    return groups;
}

// Per byte, ASCII letters only, as the C locale does.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Spreads class values over the alpha byte in steps of 17; e.g. class value 2 gives alpha 34.
uint8_t classAlpha(MaterialClass c) { return static_cast<uint8_t>(static_cast<int>(c) * 17); }

void setTexel(std::vector<uint8_t>& pixels, int texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Four bytes per texel, RGBA; the second palette row starts at texel index kPaletteWidth.
    uint8_t* p = &pixels[static_cast<size_t>(texel) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

}  // namespace

bool containsText(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

MaterialClass materialClassOf(const std::string& materialName, const std::string& textureName) {
    // The space keeps the two names from joining into a keyword across their boundary.
    const std::string text = lowerCase(materialName + " " + textureName);
    for (const KeywordGroup& group : keywordGroups()) {
        for (const std::string& word : group.words) {
            if (containsText(text, word)) return group.materialClass;
        }
    }
    return MaterialClass::Plain;
}

uint8_t srgbByte(float v) {
    if (!(v < 1.0f)) return 255;  // also NaN
    if (v <= 0.0f) return 0;
    const double linear = v;
    // This is the standard sRGB transfer curve; e.g. 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 ≈
    // 0.7354, and 0.7354 * 255 ≈ 187.5, which rounds to 188.
    const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(encoded * 255.0));
}

MaterialPalette classifyMaterials(const std::vector<tinyobj::material_t>& materials,
                                  const std::vector<int32_t>& diffuseSlots, int32_t textureCount,
                                  int32_t slotCount) {
    MaterialPalette palette;
    palette.paletteIndex.assign(materials.size(), -1);
    // When the textures already fill the array there is no slot left for a palette, so every
    // paletteIndex stays -1 and hasPalette stays false.
    if (textureCount >= slotCount) return palette;

    palette.hasPalette = true;
    palette.pixels.assign(size_t(kPaletteWidth) * kPaletteHeight * 4, 0);
    // Each slot's texel in the second row defaults to white with alpha 0 until a textured material
    // classes it.
    for (int s = 0; s < kPaletteWidth; ++s) setTexel(palette.pixels, kPaletteWidth + s, 255, 255, 255, 0);
    int nextEntry = 0;
    std::set<int32_t> classedSlots;
    for (size_t i = 0; i < materials.size(); ++i) {
        const tinyobj::material_t& m = materials[i];
        const uint8_t alpha = classAlpha(materialClassOf(m.name, m.diffuse_texname));
        const int32_t slot = i < diffuseSlots.size() ? diffuseSlots[i] : -1;
        // Materials without a usable slot take the next first-row entry while entries remain;
        // materials past that count keep index -1.
        if (slot < 0 || slot >= kPaletteWidth) {
            if (nextEntry < kPaletteWidth) {
                setTexel(palette.pixels, nextEntry, srgbByte(m.diffuse[0]), srgbByte(m.diffuse[1]),
                         srgbByte(m.diffuse[2]), alpha);
                palette.paletteIndex[i] = nextEntry++;
            }
        } else if (classedSlots.insert(slot).second) {
            setTexel(palette.pixels, kPaletteWidth + slot, 255, 255, 255, alpha);
        }
    }
    return palette;
}
