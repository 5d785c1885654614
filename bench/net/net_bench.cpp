// Main-thread cost of the game client per frame with seven remote pilots (three snapshots, as the
// frame loop, the sound tick and the uniforms take them, and one state send), while a loopback peer
// sends the pilots' states at 60 Hz each or floods 10,000 datagrams per second; and the worker's
// cost of handling one received state.
#include "net/game_client.h"
#include "net/game_protocol.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Pilot ids run from 2 to 2 + kPilots - 1, and the client frame waits until it sees this many.
constexpr int kPilots = 7;

// A loopback game server that welcomes the client and then sends datagramsPerSecond PEER_STATEs
// spread over seven pilots, in bursts every millisecond.
class FloodPeer {
public:
    // The port is left at zero, so bind takes a free loopback port and getsockname reads it back.
    explicit FloodPeer(int datagramsPerSecond) : rate_(datagramsPerSecond) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started only after fd_ and port_ are set, because run uses the socket.
        thread_ = std::thread([this] { run(); });
    }
    // run checks stop_ once per millisecond pass, so join returns within about a millisecond; the
    // socket is closed only after the thread has ended.
    ~FloodPeer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }
    long sent() const { return sent_.load(); }

private:
    // Each pass drains every waiting datagram without blocking (poll timeout 0), answers a Join
    // with a welcome and one peer info per pilot, then sends the states owed and sleeps to the
    // next millisecond. The five-minute deadline ends the thread even if stop_ is never set.
    void run() {
        sockaddr_in client{};
        bool joined = false;
        uint32_t seq = 1;
        auto next = Clock::now();
        double owed = 0.0;
        char buffer[600];
        const auto deadline = Clock::now() + std::chrono::minutes(5);
        while (!stop_ && Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n > 0 && buffer[0] == GameMessageType::Join) {
                    client = from;
                    joined = true;
                    const auto w = encodeWelcome(1, "field");
                    ::sendto(fd_, w.data(), w.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
                    for (uint32_t id = 2; id < 2 + kPilots; ++id) {
                        const auto info = encodePeerInfo(id, "Pilot" + std::to_string(id), "Logo600");
                        ::sendto(fd_, info.data(), info.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
                    }
                }
            }
            if (joined) {
                // Each millisecond adds rate / 1000 datagrams: 420 per second owes 0.42, so one
                // goes out about every 2 to 3 ms, while 10,000 per second sends 10 every pass.
                owed += rate_ / 1000.0;
                for (; owed >= 1.0; owed -= 1.0) {
                    PilotStateMessage s;
                    // Ids cycle through 2 to 8, and each pilot's sequence rises by one per round
                    // of seven: seq 7 gives pilot 2 sequence 1, seq 13 pilot 8 sequence 1, seq 14
                    // pilot 2 sequence 2.
                    s.pilotId = 2 + seq % kPilots;
                    s.sequence = seq / kPilots;
                    s.position[0] = static_cast<float>(seq % 1000);
                    s.yaw = 0.001f * static_cast<float>(seq % 6000);
                    s.mainRotorRpm = 2000.0f;
                    s.tailRotorRpm = 8000.0f;
                    s.spoolUp = 1.0f;
                    ++seq;
                    const auto d = encodePilotState(GameMessageType::PeerState, s);
                    // Only datagrams the socket accepted are counted.
                    if (::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client) > 0)
                        sent_.fetch_add(1);
                }
            }
            // The next tick advances by a fixed step instead of from now, so after an oversleep
            // sleep_until returns at once and the rate catches up.
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    }

    int rate_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

void clientFrame(benchmark::State& state, int datagramsPerSecond) {
    FloodPeer peer(datagramsPerSecond);
    // Polls for up to three seconds, every 5 ms, until the client is connected and has all seven
    // pilots.
    connectGameServer("127.0.0.1", peer.port(), "Bench", "", "Logo600");
    const auto until = Clock::now() + std::chrono::seconds(3);
    std::vector<RemotePilot> pilots;
    while (Clock::now() < until) {
        snapshotRemotePilots(pilots);
        if (gameConnectionState() == GameConnectionState::Connected && pilots.size() == kPilots) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pilots.size() != kPilots) {
        state.SkipWithError("the client did not see seven pilots");
        disconnectGameServer();
        return;
    }
    const float position[3] = {1.0f, 2.0f, 3.0f};
    const long sentBefore = peer.sent();
    const auto start = Clock::now();
    // Per-frame times, for the 99th percentile (the slowest frame mostly measures preemption).
    std::vector<float> frameUs;
    // Room for about four million frames; nothing is pushed past capacity, so the timed loop never
    // reallocates and later frames are left out of the percentile.
    frameUs.reserve(1u << 22);
    for (auto _ : state) {
        const auto frameStart = Clock::now();
        // One frame: three snapshots and one state send.
        for (int i = 0; i < 3; ++i) snapshotRemotePilots(pilots);
        sendPilotState(position, 0.1f, 0.2f, 0.3f, 2000.0f, 8000.0f, 1.0f, false);
        benchmark::DoNotOptimize(pilots.data());
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - frameStart).count();
        if (frameUs.size() < frameUs.capacity()) frameUs.push_back(static_cast<float>(us));
    }
    if (!frameUs.empty()) {
        // nth_element places at index at the value a full sort would, without sorting the rest:
        // 1,000 frames give index 990.
        const std::size_t at = frameUs.size() * 99 / 100;
        std::nth_element(frameUs.begin(), frameUs.begin() + at, frameUs.end());
        state.counters["p99_frame_us"] = frameUs[at];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["pilots"] = static_cast<double>(pilots.size());
    // Only datagrams the peer sent while frames were timed, divided by wall-clock seconds.
    state.counters["peer_datagrams_per_s"] = seconds > 0 ? (peer.sent() - sentBefore) / seconds : 0.0;
    disconnectGameServer();
}

void BM_ClientFrame_SevenPilots60Hz(benchmark::State& state) {
    // 7 * 60 = 420 datagrams per second, 60 for each pilot.
    clientFrame(state, kPilots * 60);
}
// Real time is used because the loop runs alongside the peer's thread, and the two-second minimum
// collects enough frames for the percentile.
BENCHMARK(BM_ClientFrame_SevenPilots60Hz)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_ClientFrame_SevenPilotsFlood10k(benchmark::State& state) {
    clientFrame(state, 10000);
}
BENCHMARK(BM_ClientFrame_SevenPilotsFlood10k)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// One received PEER_STATE handled as the worker handles it (decode, smoothing update under the lock).
void BM_ReceivePeerState(benchmark::State& state) {
    // Called before and after the loop, so it starts and ends with no connection left by another
    // benchmark.
    disconnectGameServer();
    PilotStateMessage s;
    s.pilotId = 2;
    s.mainRotorRpm = 2000.0f;
    uint32_t seq = 1;
    for (auto _ : state) {
        s.sequence = seq++;
        s.position[0] = static_cast<float>(seq % 1000);
        s.pilotId = 2 + seq % kPilots;
        const auto d = encodePilotState(GameMessageType::PeerState, s);
        // The encoded datagram goes straight to the handler, with no socket in between.
        dispatchGameDatagram(d.data(), d.size());
    }
    disconnectGameServer();
}
BENCHMARK(BM_ReceivePeerState)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
