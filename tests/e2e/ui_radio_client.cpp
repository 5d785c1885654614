// The pilot's radio for the user-interface scenarios: connects to the simulator's network radio on
// 127.0.0.1 and sends a frame every 20 ms until <total> seconds have passed. The channels come from a
// control file that the test script rewrites while it runs: lines "<channel> <value>" (channel 0..18,
// value -32768..32767); the file is read again before every frame, and channels it does not name
// are 0. Without the file the collective is held down (channel 2 at -16000) and every switch is in
// its centre (no switch bit set).
// Usage: ui_radio_client <port> <control file> <total seconds>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "radio_frames.h"

namespace {

void readControl(const char* path, int16_t (&channels)[19]) {
    channels[2] = -16000;
    std::ifstream in(path);
    int channel = 0;
    long value = 0;
    while (in >> channel >> value)
        if (channel >= 0 && channel < 19 && value >= -32768 && value <= 32767)
            channels[channel] = static_cast<int16_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ui_radio_client <port> <control file> <total s>\n");
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const char* control = argv[2];
    return halvex::e2e::sendRadioFrames(port, std::atof(argv[3]),
                                        [control](double, int16_t (&channels)[19]) { readControl(control, channels); });
}
