#pragma once
// A point on the monotonic clock, set on its first use (see audioFrameTimer).
#include <chrono>

struct AudioClock {
    bool started = false;
    std::chrono::steady_clock::time_point last{};
};
