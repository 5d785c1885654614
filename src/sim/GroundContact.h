#pragma once
// The frame loop's ground-contact record: scratch state of the flight model kept between passes and
// written only by stepSimulation. All zero at start.
struct GroundContact {
    bool onGround = false;   // touched the ground (or carrying water) this step
    bool touched = false;    // cleared at the end of every step
    float groundTime = 0.0f; // seconds of continuous contact
};
