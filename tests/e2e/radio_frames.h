// The pilot's radio of the end-to-end helper programs: the frame loop they share.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "support/radio_test_client.h"

namespace halvex::e2e {

// Connects to the simulator's network radio on 127.0.0.1:port (retrying for 20 s), then every 20 ms
// sends the 19 channels that fill(t, channels) sets (t: seconds since connecting; the channels start
// at 0) until totalSeconds have passed. Returns the program's exit code: 0, or 1 when there was no
// server or the connection was lost (with a message on stderr).
template <class Fill>
int sendRadioFrames(uint16_t port, double totalSeconds, Fill fill) {
    halvex::test::RadioTestClient radio;
    if (!radio.connect(port, 20000)) {
        std::fprintf(stderr, "no radio server on port %u\n", unsigned(port));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= totalSeconds) return 0;
        int16_t channels[19] = {};
        fill(t, channels);
        if (!radio.send(halvex::test::encodeRadioChannels(channels))) {
            std::fprintf(stderr, "radio connection lost at %.3f s\n", t);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace halvex::e2e
