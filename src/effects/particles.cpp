// Placeholder until the particle effects land: the lists stay as the reset left them.
#include "effects/particles.h"

void updateRotorWash(HeliState&, const Settings&, const FlightParams&, float) {}
void updateExhaustSmoke(HeliState&, const Settings&, const FlightParams&, float) {}
void updateWaterSplash(HeliState&, const Settings&, const FlightParams&, float) {}
