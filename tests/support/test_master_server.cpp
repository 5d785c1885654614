#include "support/test_master_server.h"

#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace halvex::test {

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{};
    p.fd = fd;
    p.events = events;
    // A timeout, a poll error, or readiness only for other events such as POLLHUP all give false.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & events) != 0;
}

// Sends all bytes unless the peer goes away or stop is set; false then.
bool sendAll(int fd, const std::string& bytes, const std::atomic<bool>& stop) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (stop.load()) return false;
        // A poll timeout loops back to the stop check rather than failing, so a set stop is
        // noticed within about 50 ms.
        if (!waitFor(fd, POLLOUT, 50)) continue;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; MSG_DONTWAIT
        // keeps a full buffer from blocking past the stop check.
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        // Partial sends advance the offset: 10000 bytes might go out as 6000 and then 4000.
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TestMasterServer::TestMasterServer(Options options) : options_(std::move(options)) {
    fd_ = openLoopbackSocket(SOCK_STREAM, options_.port, port_);
    // No thread is started, so the destructor finds nothing to join.
    if (fd_ < 0) return;
    if (options_.behaviour == Behaviour::Stalled) {
        // With a backlog of 0 the kernel drops every SYN once one connection waits to be accepted,
        // so later connects neither succeed nor fail until they give up.
        ::listen(fd_, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        for (int i = 0; i < 2; ++i) {
            // A socket that cannot be made is skipped, leaving fewer fillers. The connects are
            // non-blocking so the constructor cannot hang on them.
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (s < 0) continue;
            ::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
            queueFillers_.push_back(s);
        }
        // Waiting for the first filler's handshake, up to 1 s, puts it in the queue before any
        // test connects.
        if (!queueFillers_.empty()) waitFor(queueFillers_.front(), POLLOUT, 1000);
    }
    // Started last, because serve() reads fd_, port_ and options_.
    thread_ = std::thread([this] { serve(); });
}

TestMasterServer::~TestMasterServer() {
    // Stop comes first so serve() and any wait in serveOne() end; the join comes before the closes
    // so the thread never touches a closed descriptor.
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (int s : queueFillers_) ::close(s);
    if (fd_ >= 0) ::close(fd_);
}

std::string TestMasterServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequest_;
}

bool TestMasterServer::stopping() const {
    return stop_.load();
}

void TestMasterServer::serve() {
    const auto end = Clock::now() + std::chrono::milliseconds(options_.maxLifetimeMs);
    while (!stop_.load() && Clock::now() < end) {
        if (options_.behaviour == Behaviour::Stalled) {
            // Stalled never accepts; sleeping in 20 ms steps still honours both stop and the
            // lifetime.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (!waitFor(fd_, POLLIN, 20)) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Counts every accepted connection, including CloseAtOnce ones that are never read.
        connections_.fetch_add(1);
        serveOne(client);
        ::close(client);
    }
    // Set here too so finished() turns true when the lifetime ends.
    stop_.store(true);
}

void TestMasterServer::serveOne(int client) {
    if (options_.behaviour == Behaviour::CloseAtOnce) return;
    // The request: read until "\n" or one second has passed.
    std::string request;
    const auto readEnd = Clock::now() + std::chrono::seconds(1);
    char buffer[256];
    // Ends on a newline anywhere in the data, after 1 s, or on stop. The request may be empty,
    // partial, or hold bytes after the newline.
    while (Clock::now() < readEnd && request.find('\n') == std::string::npos && !stopping()) {
        if (!waitFor(client, POLLIN, 20)) continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before any hold, so a test can check the request while the answer waits.
        lastRequest_ = request;
    }
    if (options_.holdAnswers) {
        while (!stopping() && answerReleases_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A stop during the hold sends no answer.
        if (stopping()) return;
        answerReleases_.fetch_sub(1);
    }
    switch (options_.behaviour) {
        case Behaviour::Answer:
            sendAll(client, options_.answer, stop_);
            break;
        case Behaviour::Silent:
            // Hold the connection until the client gives up or the server stops.
            while (!stopping()) {
                if (waitFor(client, POLLIN, 20)) {
                    // A recv of 0 means the client closed; below 0 is an error. Either one ends
                    // the hold.
                    if (::recv(client, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) break;
                }
            }
            break;
        case Behaviour::Drip: {
            std::string rest = options_.answer;
            while (!stopping()) {
                // With answer "ab" this sends a, b, x, x and so on, one byte per dripIntervalMs.
                const std::string one = rest.empty() ? std::string("x") : rest.substr(0, 1);
                if (!rest.empty()) rest.erase(0, 1);
                if (::send(client, one.data(), 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(options_.dripIntervalMs));
            }
            break;
        }
        case Behaviour::Flood: {
            if (!sendAll(client, options_.answer, stop_)) break;
            const std::string filler(4096, 'z');
            // Sends 4096-byte blocks of 'z' until a send fails or stop is set.
            while (!stopping() && sendAll(client, filler, stop_)) {
            }
            break;
        }
        case Behaviour::CloseAtOnce:
        case Behaviour::Stalled:
            break;
    }
}

}  // namespace halvex::test
