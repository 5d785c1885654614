#pragma once
// The seeded generator behind every world generator: one 64-bit xorshift state per generator run, so
// the same seed and tag always give the same sequence. There is no global instance.
#include <cstdint>

struct WorldRng {
    uint64_t state = 0;

    WorldRng() = default;
    // Seeds from the airfield seed and the generator's tag, then discards one step.
    WorldRng(uint32_t seed, uint32_t tag)
        : state(uint64_t(seed ^ tag) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        step();
    }

    // One xorshift step; returns the new state.
    uint64_t step() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state;
    }

    // One uniform draw in [0, 1) with 24-bit resolution.
    float uniform() {
        const uint64_t s = step();
        return float((s * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
    }
};
