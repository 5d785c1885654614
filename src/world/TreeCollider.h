#pragma once
// One tree handed to the wreck simulation as a solid trunk cylinder, world units.
struct TreeCollider {
    float x = 0.0f;  // trunk base
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;  // trunk radius times scale
    float height = 0.0f;  // crown top times scale
};
