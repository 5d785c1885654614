#pragma once
// What a compiled shader reads and writes: the locations of its input and output variables, from the
// SPIR-V words, so that a pipeline feeds exactly the attributes its vertex shader consumes (and the
// tests can hold each pipeline's stages to the same locations between them).
#include <cstdint>
#include <set>
#include <vector>

// Locations of the Input variables of the module's first entry point. Bytes that are not a
// well-formed SPIR-V module give an empty set (the driver refuses them later with its own message).
std::set<uint32_t> spirvInputLocations(const std::vector<unsigned char>& code);
// Locations of the Output variables of the module's first entry point, the same way (built-ins have none).
std::set<uint32_t> spirvOutputLocations(const std::vector<unsigned char>& code);
