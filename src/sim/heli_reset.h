#pragma once
// Putting the own helicopter back at its start, and the camera's lagging look-at point.
struct HeliState;
struct Settings;
struct CameraState;

// Back to the airfield's start position with a stopped rotor; clears flight, crash, wreck and
// particle state. Counts a failure in progress as failed. The rate controllers, filters and tail rotor
// keep running through a reset, except for any of their values that is NaN or infinite, which starts over.
void resetHeli(HeliState* heli, const Settings* settings);

// Moves lookAt after the helicopter's position with the camera speed's lag (factors at most 1).
void followCameraTarget(HeliState* heli, const CameraState* camera, float dt);
