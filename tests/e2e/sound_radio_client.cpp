// The pilot's radio for the sound scenario: connects to the simulator's network radio on 127.0.0.1,
// holds the throttle-hold switch on with the collective down for <hold> seconds, then releases it
// (the governor spools the rotor up) and keeps sending until <total> seconds have passed.
// Usage: sound_radio_client <port> <hold seconds> <total seconds>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/radio_test_client.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_radio_client <port> <hold s> <total s>\n");
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const double hold = std::atof(argv[2]);
    const double total = std::atof(argv[3]);
    halvex::test::RadioTestClient radio;
    if (!radio.connect(port, 20000)) {
        std::fprintf(stderr, "no radio server on port %u\n", unsigned(port));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    bool released = false;
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= total) break;
        if (t >= hold && !released) {
            std::printf("released at %.3f\n", t);
            std::fflush(stdout);
            released = true;
        }
        int16_t channels[19] = {};
        channels[2] = -16000;                    // collective down (stick mode 2): stays on the ground
        channels[6] = released ? -16000 : 16000;  // switch source 0 (throttle hold) on, then off
        if (!radio.send(halvex::test::encodeRadioChannels(channels))) {
            std::fprintf(stderr, "radio connection lost at %.3f s\n", t);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
