#pragma once
// What a screen-sharing start asks for.
#include <cstdint>
#include <string>

struct ScreenShareRequest {
    std::string host = "192.168.0.2";  // viewer address
    uint32_t port = 1234;              // viewer port
    int format = 0;                    // `stream_format`: 0 MJPEG, 1 transport stream
    int fps = 30;                      // frames per second
};
