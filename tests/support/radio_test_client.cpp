/*
 * Plays the radio transmitter from the test side. encodeRadioChannels packs frames into bytes, and
 * a RadioTestClient connects with retries, writes frames out in full and can wait for the server
 * to hang up. The client owns the single descriptor fd_, which close resets to -1, and connect
 * drops any earlier connection first.
 */
#include "support/radio_test_client.h"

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

sockaddr_in loopback(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

std::string encodeRadioChannels(const int16_t (&channels)[19]) {
    std::string bytes;
    for (int16_t c : channels) {
        // The cast to unsigned keeps the two's-complement bits, so -1 becomes bytes FF FF and 300
        // (0x012C) becomes 2C 01, low byte first.
        uint16_t u = static_cast<uint16_t>(c);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string radioFrameWith(int channel, int16_t value) {
    int16_t channels[19] = {};
    channels[channel] = value;
    return encodeRadioChannels(channels);
}

// Returns 0 when no socket can be made or bound. The port is released before returning, so another
// process may take it first.
uint16_t freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

RadioTestClient::~RadioTestClient() {
    close();
}

bool RadioTestClient::connect(uint16_t port, int timeoutMs) {
    close();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The do-while makes at least one attempt even when timeoutMs is 0. A refused attempt waits 20
    // ms, giving a server that is still starting time to listen.
    do {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in addr = loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool RadioTestClient::send(const std::string& bytes) {
    std::size_t sent = 0;
    // Loops because send may write only part of the buffer. EINTR retries, while 0 or any other
    // error returns false. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    while (fd_ >= 0 && sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool RadioTestClient::waitClosedByPeer(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char sink[256];
        ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
        // A zero-byte read means the peer shut down, and a hard error counts as closed too. Stray
        // data is read into sink and dropped, and the wait goes on.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
}

void RadioTestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace halvex::test
