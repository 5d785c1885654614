/*
 * Masks rand() to its low 15 bits, 0..32767, so dividing by 32767 spans [0, 1].
 */
#include "app/random.h"

#include <cstdlib>

float randomUnit() { return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f; }
