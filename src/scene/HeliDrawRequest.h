#pragma once
// What the frame asks of one helicopter's draw: its object slots, the pass and its state.
#include <cstdint>

struct HeliDrawRequest {
    int32_t baseSlot = 0;         // first of its ten object slots: 0 own, 10 + 10 i remote pilot i
    bool colourPass = true;       // main or reflection pass; false for the shadow map
    bool crashed = false;
    bool canopyDetached = false;  // drawn with base + 7
    bool skidsDetached = false;   // drawn with base + 8
    bool boomDetached = false;    // drawn with base + 9
    float rotorFraction = 0.0f;   // min(1, rotor rpm / 1600); 0 for a proxy model
    bool simpleLighting = false;  // the graphics option: discs only above 0.9, no push constants
};
