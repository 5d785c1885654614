#pragma once
// The C random generator as the simulation draws from it. glibc's RAND_MAX is 31 bits; every draw
// keeps 15 bits so the values match a 15-bit generator's range exactly.

// Uniform draw in [0, 1] from rand(), with 15-bit resolution.
float randomUnit();
