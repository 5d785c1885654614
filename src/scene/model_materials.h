#pragma once
// Material classes and the palette texture of a helicopter model (pure functions, any thread).
#include <cstdint>
#include <string>
#include <vector>

#include <tiny_obj_loader.h>

#include "scene/MaterialClass.h"
#include "scene/MaterialPalette.h"

// True when word occurs in text (an empty word occurs everywhere).
bool containsText(const std::string& text, const std::string& word);
// The class of a material from the lower-cased "name texture" text, by the first keyword group hit.
MaterialClass materialClassOf(const std::string& materialName, const std::string& textureName);
// One linear colour channel (0..1) as an sRGB byte; >= 1 or NaN gives 255, <= 0 gives 0.
uint8_t srgbByte(float value);
// Palette of untextured material colours and textured slot classes. diffuseSlots: per material its
// diffuse texture slot or -1; textureCount: textures already in the set; slotCount: the texture
// array's size (no palette when the textures already fill it).
MaterialPalette classifyMaterials(const std::vector<tinyobj::material_t>& materials,
                                  const std::vector<int32_t>& diffuseSlots, int32_t textureCount,
                                  int32_t slotCount = 32);
