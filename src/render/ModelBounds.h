#pragma once
// Axis-aligned box of the own model, grown point by point while it loads; empty until then.
struct ModelBounds {
    float min[3] = {1e9f, 1e9f, 1e9f};     // model units
    float max[3] = {-1e9f, -1e9f, -1e9f};  // model units
};
