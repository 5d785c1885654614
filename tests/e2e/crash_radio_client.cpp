// The pilot's radio for the crash scenario: connects to the simulator's network radio on 127.0.0.1
// (stick mode 2, throttle hold on switch source 0), holds the throttle hold for half a second,
// releases it with a little negative pitch so the rotor spools up on the ground for <spool> seconds,
// climbs on full collective for <climb> seconds and then pushes full negative collective with full
// right cyclic until <total> seconds have passed: the model rolls over and over and falls, and meets
// the ground tilted or fast, whatever height the climb reached at the program's frame rate. Prints "climb at <t>" and
// "dive at <t>" (seconds since connecting) as the phases begin.
// Usage: crash_radio_client <port> <spool s> <climb s> <total s>
#include <cstdio>
#include <cstdlib>

#include "radio_frames.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: crash_radio_client <port> <spool s> <climb s> <total s>\n");
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const double spool = std::atof(argv[2]);
    const double climb = std::atof(argv[3]);
    const double total = std::atof(argv[4]);
    // The frame's collective channel: +-16000 is a full stick (the link doubles the channel value).
    constexpr int16_t kFullUp = 16000, kFullDown = -16000, kLowPitch = -4000;
    int phase = 0;  // 0 hold, 1 spool-up, 2 climb, 3 dive
    return halvex::e2e::sendRadioFrames(port, total, [&](double t, int16_t (&channels)[19]) {
        const int now = t < 0.5 ? 0 : t < spool ? 1 : t < spool + climb ? 2 : 3;
        if (now != phase) {
            if (now == 2) std::printf("climb at %.3f\n", t);
            if (now == 3) std::printf("dive at %.3f\n", t);
            std::fflush(stdout);
            phase = now;
        }
        channels[2] = phase == 0 || phase == 3 ? kFullDown : phase == 1 ? kLowPitch : kFullUp;
        channels[5] = phase == 3 ? kFullUp : 0;     // aileron: full right in the dive
        channels[6] = phase == 0 ? 16000 : -16000;  // throttle hold on, then off
    });
}
