#pragma once
// A stand-in master server on 127.0.0.1: accepts TCP connections one at a time, reads the request
// and answers in the chosen way. It serves on a thread of its own and stops by itself after
// maxLifetimeMs; every wait is bounded.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvex::test {

class TestMasterServer {
public:
    enum class Behaviour {
        Answer,    // sends `answer` and closes
        Silent,    // reads the request and never answers (holds the connection until stopped)
        Drip,      // sends `answer` one byte every dripIntervalMs, then keeps dripping "x" until stopped
        Flood,     // sends `answer`, then filler lines without end until the client closes or stopped
        CloseAtOnce,  // closes without reading or answering
        Stalled,      // never accepts, its queue full: a client's connect gets no answer at all
    };
    struct Options {
        Behaviour behaviour = Behaviour::Answer;
        std::string answer;
        int dripIntervalMs = 100;
        int maxLifetimeMs = 30000;
        uint16_t port = 0;  // 0: any free port
        bool holdAnswers = false;  // true: each client, its request read, waits for releaseAnswer()
    };
    explicit TestMasterServer(Options options);
    ~TestMasterServer();
    TestMasterServer(const TestMasterServer&) = delete;
    TestMasterServer& operator=(const TestMasterServer&) = delete;

    uint16_t port() const { return port_; }
    // Bytes the latest client sent before the server answered (read for up to 1 s).
    std::string lastRequest() const;
    int connections() const { return connections_.load(); }
    // True once it stopped by itself (lifetime over).
    bool finished() const { return stop_.load(); }
    // With holdAnswers: lets the waiting client be answered, or the next one when none waits yet.
    void releaseAnswer() { answerReleases_.fetch_add(1); }

private:
    void serve();
    void serveOne(int client);
    bool stopping() const;

    Options options_;
    int fd_ = -1;
    std::vector<int> queueFillers_;  // Stalled: connections that fill the accept queue
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> answerReleases_{0};  // releases not yet used by a client
    mutable std::mutex mutex_;
    std::string lastRequest_;
    std::thread thread_;
};

}  // namespace halvex::test
