// The pilot's radio for the sound scenario: connects to the simulator's network radio on 127.0.0.1,
// holds the throttle-hold switch on with the collective down for <hold> seconds, then releases it
// (the governor spools the rotor up) and keeps sending until <total> seconds have passed.
// Usage: sound_radio_client <port> <hold seconds> <total seconds>
#include <cstdio>
#include <cstdlib>

#include "radio_frames.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_radio_client <port> <hold s> <total s>\n");
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const double hold = std::atof(argv[2]);
    const double total = std::atof(argv[3]);
    bool released = false;
    return halvex::e2e::sendRadioFrames(port, total, [&](double t, int16_t (&channels)[19]) {
        if (t >= hold && !released) {
            std::printf("released at %.3f\n", t);
            std::fflush(stdout);
            released = true;
        }
        channels[2] = -16000;                    // collective down (stick mode 2): stays on the ground
        channels[6] = released ? -16000 : 16000;  // switch source 0 (throttle hold) on, then off
    });
}
