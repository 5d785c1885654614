#pragma once
// Where the row of stick gimbals sits on screen and how its scene is spread.
#include <cstdint>
#include <vector>

struct GimbalLayout {
    std::vector<int32_t> modes;  // stick mode of each slot, left to right; empty = nothing drawn
    float x = 0.0f;              // rectangle, pixels from the top left
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float sceneWidth = 4.4f;     // scene units per slot
    float halfSpacing = 1.3f;    // half the distance between the two gimbals of a slot, scene units
};
