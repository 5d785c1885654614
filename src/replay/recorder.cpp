// Placeholder until the recorder lands: nothing is ever recording.
#include "replay/recorder.h"

bool isRecording() { return false; }
void stopRecording() {}
void recordFrame(const HeliState&, const InputState&, float) {}
