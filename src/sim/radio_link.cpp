#include "sim/radio_link.h"

#include "arch/net_socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 200;                          // longest the worker blocks on a socket
constexpr auto kIdleSleep = std::chrono::milliseconds(100);
constexpr auto kReopenDelay = std::chrono::seconds(3);  // after a failed open of the server
constexpr auto kSilenceLimit = std::chrono::seconds(2); // without a complete frame, the radio is dropped
constexpr std::size_t kBufferBytes = 4 * kRadioFrameBytes;

struct RadioLinkModule {
    std::atomic<int32_t> status{RadioLinkOff};
    std::atomic<bool> enabled{false};
    std::atomic<bool> running{false};
    std::thread worker;
    std::mutex mutex;  // guards frame and peerAddress; held only while copying them
    RadioFrame frame;
    std::string peerAddress;
    std::atomic<bool> socketsStarted{false};
    std::atomic<uint16_t> port{kRadioLinkDefaultPort};  // the port the worker listens on

    // An exit that skipped stopRadioLink must not end in std::terminate; the worker sees the flag
    // within one socket wait.
    ~RadioLinkModule() {
        running.store(false);
        if (worker.joinable()) worker.join();
    }
};

RadioLinkModule g;

void setPeerAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(g.mutex);
    g.peerAddress = address;
}

void closeRadio(NetSocket& radio) {
    if (radio == kNoSocket) return;
    netClose(radio);
    setPeerAddress("");
}

int16_t clampAxis(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

}  // namespace

uint16_t radioLinkPort() {
    const char* text = std::getenv("HALVEXAIR_RADIO_PORT");
    if (!text || !*text) return kRadioLinkDefaultPort;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < 1 || v > 65535) return kRadioLinkDefaultPort;
    return static_cast<uint16_t>(v);
}

std::string radioLinkStatusText(int32_t status, uint16_t port) {
    switch (status) {
    case RadioLinkOff: return "off";
    case RadioLinkListening: return "listening on port " + std::to_string(port);
    case RadioLinkConnected: return "connected";
    case RadioLinkPortBusy: return "port " + std::to_string(port) + " busy (Zemra Studio running?)";
    default: return "";
    }
}

bool initWinsock() {
    if (g.socketsStarted.load()) return true;
    if (!netStartup()) return false;
    g.socketsStarted.store(true);
    return true;
}

void setRadioLinkStatus(int32_t status) {
    if (g.status.load() == status) return;
    // The line goes out before the status is published: whoever sees the new status finds its line.
    std::printf("> Halvex Zemra over network: %s\n", radioLinkStatusText(status, g.port.load()).c_str());
    std::fflush(stdout);
    g.status.store(status);
}

int32_t radioLinkStatus() {
    return g.status.load();
}

std::string radioLinkPeerAddress() {
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.peerAddress;
}

RadioFrame decodeRadioFrame(const uint8_t* bytes) {
    RadioFrame f;
    for (std::size_t i = 0; i < kRadioFrameChannels; ++i) {
        uint16_t raw = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        f.channels[i] = static_cast<int16_t>(raw);
    }
    return f;
}

void radioFrameToChannels(const RadioFrame& frame, int16_t axes[6], uint16_t* switches) {
    const int16_t* ch = frame.channels;
    axes[0] = clampAxis(2 * int32_t(ch[3]));
    axes[1] = clampAxis(-2 * int32_t(ch[2]));
    axes[2] = clampAxis(2 * int32_t(ch[14]));
    axes[3] = clampAxis(2 * int32_t(ch[5]));
    axes[4] = clampAxis(2 * int32_t(ch[4]));
    axes[5] = clampAxis(2 * int32_t(ch[15]));

    // Per switch channel: the bit set at its "low" end and whether that end is the positive one; the
    // other end sets the bit eight places higher. Same channel-to-button order as the joystick.
    struct SwitchBit {
        int channel;
        int bit;
        bool lowIsPositive;
    };
    static constexpr SwitchBit kSwitches[] = {
        {6, 0, true},   {7, 1, true},   {8, 2, false},  {9, 3, false},
        {10, 4, false}, {11, 5, false}, {13, 6, true},  {12, 7, true},
    };
    uint16_t word = 0;
    for (const SwitchBit& s : kSwitches) {
        int v = ch[s.channel];
        bool positive = v > 8192, negative = v < -8192;
        if (s.lowIsPositive ? positive : negative) word |= uint16_t(1u << s.bit);
        if (s.lowIsPositive ? negative : positive) word |= uint16_t(1u << (s.bit + 8));
    }
    *switches = word;
}

bool readRadioLinkChannels(int16_t axes[6], uint16_t* switches) {
    if (g.status.load() != RadioLinkConnected) return false;
    RadioFrame frame;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        frame = g.frame;
    }
    radioFrameToChannels(frame, axes, switches);
    return true;
}

void setRadioLinkEnabled(bool enabled) {
    g.enabled.store(enabled);
    if (!enabled || g.running.load() || !initWinsock()) return;
    if (g.worker.joinable()) g.worker.join();  // a worker that already ended after a stop
    g.running.store(true);
    try {
        g.worker = std::thread(radioLinkThreadMain);
    } catch (const std::system_error&) {
        g.running.store(false);  // no thread available now: the next enabling call tries again
    }
}

void stopRadioLink() {
    if (g.running.exchange(false) && g.worker.joinable()) g.worker.join();
}

void radioLinkThreadMain() {
    const uint16_t port = radioLinkPort();
    g.port.store(port);
    NetSocket listener = kNoSocket;
    NetSocket radio = kNoSocket;
    uint8_t buffer[kBufferBytes];
    std::size_t fill = 0;
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point nextOpen = lastFrame;

    for (;;) {
        if (!g.running.load()) {
            closeRadio(radio);
            netClose(listener);
            return;
        }
        if (!g.enabled.load()) {
            closeRadio(radio);
            netClose(listener);
            setRadioLinkStatus(RadioLinkOff);
            std::this_thread::sleep_for(kIdleSleep);
            fill = 0;
            continue;
        }
        if (listener == kNoSocket) {
            if (Clock::now() < nextOpen) {
                std::this_thread::sleep_for(kIdleSleep);
                continue;
            }
            listener = netTcpListen(0, port, 1, true);
            if (listener == kNoSocket) {
                setRadioLinkStatus(RadioLinkPortBusy);
                nextOpen = Clock::now() + kReopenDelay;
                continue;
            }
            setRadioLinkStatus(RadioLinkListening);
        }
        if (radio == kNoSocket) {
            if (!netWaitReadable(listener, kWaitMs)) continue;
            std::string address;
            radio = netAccept(listener, &address);
            if (radio == kNoSocket) {
                // An accept that fails at once (no file descriptors left, say) leaves the connection
                // waiting and the server readable: pause as when idle instead of spinning a core.
                std::this_thread::sleep_for(kIdleSleep);
                continue;
            }
            setPeerAddress(address);
            lastFrame = Clock::now();
            fill = 0;
            std::printf("> Halvex Zemra over network: radio %s\n", address.c_str());
            std::fflush(stdout);
            continue;
        }

        if (netWaitReadable(radio, kWaitMs)) {
            long n = netRecv(radio, buffer + fill, kBufferBytes - fill);
            if (n != kNetWouldBlock) {
                if (n <= 0) {
                    closeRadio(radio);
                    setRadioLinkStatus(RadioLinkListening);
                    fill = 0;
                    continue;
                }
                fill += static_cast<std::size_t>(n);
                if (fill >= kRadioFrameBytes) {
                    // Only the newest complete frame matters; older ones in the buffer are skipped.
                    std::size_t end = fill / kRadioFrameBytes * kRadioFrameBytes;
                    RadioFrame frame = decodeRadioFrame(buffer + end - kRadioFrameBytes);
                    {
                        std::lock_guard<std::mutex> lock(g.mutex);
                        g.frame = frame;
                    }
                    std::memmove(buffer, buffer + end, fill - end);
                    fill -= end;
                    lastFrame = Clock::now();
                    setRadioLinkStatus(RadioLinkConnected);
                }
            }
        }
        if (Clock::now() - lastFrame > kSilenceLimit) {
            std::printf("> Halvex Zemra over network: no data from the radio - dropped\n");
            std::fflush(stdout);
            closeRadio(radio);
            setRadioLinkStatus(RadioLinkListening);
            fill = 0;
        }
    }
}

void resetRadioLinkForTests() {
    g.enabled.store(false);
    stopRadioLink();
    g.status.store(RadioLinkOff);
    g.port.store(kRadioLinkDefaultPort);
    std::lock_guard<std::mutex> lock(g.mutex);
    g.frame = RadioFrame{};
    g.peerAddress.clear();
}
