#pragma once
// The surface class of a material, decided by keywords in its name and texture name; the shaders
// receive it as class x 17 in the palette's alpha.
#include <cstdint>

enum class MaterialClass : uint8_t {
    Plain = 0,
    Painted = 1,
    Carbon = 2,
    Steel = 3,
    Aluminium = 4,
    Rubber = 5,
    Brass = 6,
};
