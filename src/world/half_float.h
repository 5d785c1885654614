#pragma once
// IEEE 754 binary16 ("half float") from single precision, for the HDR sky cube map and the ocean's
// height and slope images.
#include <cstddef>
#include <cstdint>

// binary16 of a float: round to nearest, ties away from zero; subnormals kept, overflow to infinity,
// NaN stays NaN (the top of its payload, at least 1).
uint16_t floatToHalf(float value);

// floatToHalf over count floats.
void floatsToHalves(const float* values, uint16_t* halves, size_t count);
