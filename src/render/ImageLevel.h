#pragma once
// One mip level handed to uploadImageLevels: tightly packed texels, rows top to bottom.
#include <cstddef>
#include <cstdint>

struct ImageLevel {
    const void* bytes = nullptr;
    size_t size = 0;      // bytes
    uint32_t width = 1;   // texels
    uint32_t height = 1;  // texels
};
