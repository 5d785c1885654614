// Placeholder until the rigid-body wreck simulation lands: the flight model keeps the pose.
#include "effects/wreck.h"

void updateWreck(HeliState&, const Settings&, const FlightParams&, float) {}
