#pragma once
// What a compiled vertex shader reads: the locations of its input variables, from the SPIR-V words,
// so that a pipeline feeds exactly the attributes its shader consumes.
#include <cstdint>
#include <set>
#include <vector>

// Locations of the Input variables of the module's first entry point. Bytes that are not a
// well-formed SPIR-V module give an empty set (the driver refuses them later with its own message).
std::set<uint32_t> spirvInputLocations(const std::vector<unsigned char>& code);
