#pragma once
// A stand-in for the radio transmitter: a TCP client on 127.0.0.1 that sends 38-byte channel frames
// (or any bytes) to the simulator's radio server. Every call is bounded by a time-out.
#include <cstdint>
#include <string>

namespace halvex::test {

// 38 wire bytes of a frame: 19 little-endian signed 16-bit channels, channel 0 first.
std::string encodeRadioChannels(const int16_t (&channels)[19]);
// A frame with every channel 0 but one.
std::string radioFrameWith(int channel, int16_t value);

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0, read back, released).
uint16_t freeLoopbackPort();

class RadioTestClient {
public:
    RadioTestClient() = default;
    ~RadioTestClient();
    RadioTestClient(const RadioTestClient&) = delete;
    RadioTestClient& operator=(const RadioTestClient&) = delete;

    // Connects to 127.0.0.1:port, retrying until timeoutMs has passed; true when connected.
    bool connect(uint16_t port, int timeoutMs);
    // Sends all bytes; false when the connection failed.
    bool send(const std::string& bytes);
    // Waits at most timeoutMs for the server to close the connection; true when it did.
    bool waitClosedByPeer(int timeoutMs);
    void close();
    bool connected() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace halvex::test
