#pragma once
// A stand-in game server on 127.0.0.1 speaking the game-server protocol over UDP: it welcomes joins
// (or rejects a wrong password, a full server, another protocol version), announces pilots to each
// other, relays pilot states, chat and departures, and lets a test send any datagram to its clients.
// It serves on a thread of its own and stops by itself after maxLifetimeMs.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace halvex::test {

class TestGameServer {
public:
    struct Options {
        std::string password;          // empty: open server
        std::string airfield = "field";
        int maxPilots = 8;
        uint32_t firstPilotId = 101;
        int maxLifetimeMs = 60000;
        uint16_t port = 0;  // 0: any free port
        bool answerJoins = true;  // false: joins are logged and never answered
        bool holdJoins = false;   // true: each join is logged at once and answered once released
    };
    explicit TestGameServer(Options options);
    TestGameServer() : TestGameServer(Options{}) {}
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    // The UDP port it listens on; 0 when it could not start.
    uint16_t port() const { return port_; }
    // True once it stopped (lifetime over or vanished).
    bool finished() const { return stop_.load(); }
    // Closes the socket at once, as a server whose program ended: later datagrams to its port are
    // refused (port unreachable).
    void vanish();
    // Sends raw bytes to every joined client.
    void sendToClients(const std::string& bytes);
    // Sends raw bytes to the address of the latest JOIN (joined or not).
    void sendToLastJoiner(const std::string& bytes);
    // With holdJoins: lets the oldest held join be answered, or the next one when none is held yet.
    void releaseJoin();

    // Counts and copies of what arrived, by message type (1..12); safe from any thread.
    int received(uint8_t type) const;
    // The last datagram of the type, empty when none.
    std::string lastReceived(uint8_t type) const;
    // Every datagram received, in order.
    std::vector<std::string> allReceived() const;
    // Waits up to timeoutMs until received(type) >= count.
    bool waitReceived(uint8_t type, int count, int timeoutMs) const;

private:
    struct Peer {
        uint32_t id = 0;
        std::string name;
        std::string model;
        std::string address;  // the client's raw IPv4 socket address
    };
    void serve();
    void answerJoin(const std::string& join, const std::string& address);  // mutex_ held
    void sendTo(const Peer& peer, const std::string& bytes);

    Options options_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Peer> peers_;
    std::vector<std::string> log_;
    std::string lastJoiner_;
    std::vector<std::pair<std::string, std::string>> heldJoins_;  // datagram and sender address
    int joinReleases_ = 0;  // releases not yet used by a held join
    uint32_t nextId_;
    std::thread thread_;
};

// Bytes of a value array as a string, for building datagrams.
std::string bytesOf(const uint8_t* data, std::size_t size);

}  // namespace halvex::test
