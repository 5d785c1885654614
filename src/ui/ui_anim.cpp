/*
 * Stateless easing helpers whose results depend only on their arguments.
 */
#include "ui/ui_anim.h"

#include <algorithm>
#include <cmath>

float easeOut(float x) {
    if (!(x > 0.0f)) return 0.0f;  // NaN included
    x = std::min(x, 1.0f);
    const float u = 1.0f - x;
    return 1.0f - u * u * u;
}

float approachExp(float value, float target, float rate, float dt) {
    // A negative dt moves nothing; rate 10 over dt 0.1 covers about 63% of the gap.
    return value + (target - value) * (1.0f - std::exp(-rate * std::max(0.0f, dt)));
}
