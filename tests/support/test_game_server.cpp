/*
 * A fake multiplayer server on a loopback UDP socket that tests drive and inspect. The constructor
 * binds the socket and starts a thread running serve. That thread logs every datagram, answers
 * joins, relays pilot states and chat, and handles leaves, until stopped or until maxLifetimeMs
 * passes. mutex_ guards the log, peers, held joins and release count, which the thread and test
 * calls share. With holdJoins set, answers wait for releaseJoin, so a test can act between its
 * join and the welcome.
 */
#include "support/test_game_server.h"

#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvex::test {

namespace {

using Clock = std::chrono::steady_clock;

// The protocol written out again by hand, so the client's encoders are checked against it.
void putU32(std::string& b, std::size_t at, uint32_t v) {
    // Little-endian: 0x01020304 is written as bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t getU32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}
void putText(std::string& b, std::size_t at, std::size_t size, const std::string& text) {
    // At most size-1 bytes are copied into the zero-filled buffer, so a 30-character name in a
    // 24-byte field keeps 23 and still ends in a zero.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(&b[at], text.data(), n);
}
std::string getText(const std::string& b, std::size_t at, std::size_t size) {
    std::string t = b.substr(at, size);
    // Cuts at the first zero. A field with no zero yields all of its size bytes.
    return t.substr(0, t.find('\0'));
}

std::string welcome(uint32_t id, const std::string& airfield) {
    std::string b(29, '\0');
    b[0] = 2;
    putU32(b, 1, id);
    putText(b, 5, 24, airfield);
    return b;
}
std::string peerInfo(uint32_t id, const std::string& name, const std::string& model) {
    std::string b(53, '\0');
    b[0] = 6;
    putU32(b, 1, id);
    putText(b, 5, 24, name);
    putText(b, 29, 24, model);
    return b;
}
std::string peerLeft(uint32_t id) {
    std::string b(5, '\0');
    b[0] = 7;
    putU32(b, 1, id);
    return b;
}

}  // namespace

std::string bytesOf(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

TestGameServer::TestGameServer(Options options) : options_(std::move(options)), nextId_(options_.firstPilotId) {
    fd_ = openLoopbackSocket(SOCK_DGRAM, options_.port, port_);
    // Without a socket no thread starts and fd_ stays negative, so every send does nothing.
    if (fd_ < 0) return;
    thread_ = std::thread([this] { serve(); });
}

TestGameServer::~TestGameServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

// Stops the thread and closes the socket, so later datagrams get no reply. The log stays readable.
void TestGameServer::vanish() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TestGameServer::sendTo(const Peer& peer, const std::string& bytes) {
    // Only an address captured by recvfrom, exactly one sockaddr_in long, can be used. An empty
    // lastJoiner_ therefore sends nothing.
    if (fd_ < 0 || peer.address.size() != sizeof(sockaddr_in)) return;
    ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(peer.address.data()),
             sizeof(sockaddr_in));
}

void TestGameServer::sendToClients(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Peer& p : peers_) sendTo(p, bytes);
}

void TestGameServer::sendToLastJoiner(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Peer p;
    p.address = lastJoiner_;
    sendTo(p, bytes);
}

void TestGameServer::releaseJoin() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++joinReleases_;
}

// The caller must hold mutex_. A repeated join from a known address keeps its id and only
// refreshes name and model, so the pilot limit counts only new senders. Rejections carry code 3
// when bytes 1..4 are not 1, code 1 for a wrong password and code 2 when full, checked in that
// order.
void TestGameServer::answerJoin(const std::string& d, const std::string& address) {
    Peer* sender = nullptr;
    for (Peer& peer : peers_)
        if (peer.address == address) sender = &peer;
    Peer joiner;
    joiner.address = address;
    if (getU32(d, 1) != 1) {
        sendTo(joiner, std::string("\x03\x03", 2));
    } else if (getText(d, 29, 32) != options_.password) {
        sendTo(joiner, std::string("\x03\x01", 2));
    } else if (!sender && static_cast<int>(peers_.size()) >= options_.maxPilots) {
        sendTo(joiner, std::string("\x03\x02", 2));
    } else {
        if (!sender) {
            joiner.id = nextId_++;
            peers_.push_back(joiner);
            sender = &peers_.back();
        }
        sender->name = getText(d, 5, 24);
        sender->model = getText(d, 61, 24);
        sendTo(*sender, welcome(sender->id, options_.airfield));
        // The joiner gets one peerInfo for each existing pilot, and each existing pilot gets one
        // about the joiner.
        for (const Peer& other : peers_) {
            if (other.id == sender->id) continue;
            sendTo(*sender, peerInfo(other.id, other.name, other.model));
            sendTo(other, peerInfo(sender->id, sender->name, sender->model));
        }
    }
}

int TestGameServer::received(uint8_t type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& d : log_)
        if (!d.empty() && static_cast<uint8_t>(d[0]) == type) ++n;
    return n;
}

std::string TestGameServer::lastReceived(uint8_t type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = log_.rbegin(); it != log_.rend(); ++it)
        if (!it->empty() && static_cast<uint8_t>((*it)[0]) == type) return *it;
    return {};
}

std::vector<std::string> TestGameServer::allReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool TestGameServer::waitReceived(uint8_t type, int count, int timeoutMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (received(type) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // This last check after the deadline lets a timeoutMs of 0 still report messages that already
    // arrived.
    return received(type) >= count;
}

void TestGameServer::serve() {
    const auto end = Clock::now() + std::chrono::milliseconds(options_.maxLifetimeMs);
    char buffer[2048];
    while (!stop_.load() && Clock::now() < end) {
        pollfd p{};
        p.fd = fd_;
        p.events = POLLIN;
        // The 20 ms limit means stop_ and the lifetime deadline are checked at least that often,
        // even with no traffic.
        if (::poll(&p, 1, 20) <= 0) {
            // Released joins are answered only with nothing waiting to be read, so whatever the
            // client sent before the release is logged before its answer goes out.
            std::lock_guard<std::mutex> lock(mutex_);
            // Each release answers one held join, oldest first. Releases made while nothing is
            // held are kept for later joins.
            while (joinReleases_ > 0 && !heldJoins_.empty()) {
                --joinReleases_;
                answerJoin(heldJoins_.front().first, heldJoins_.front().second);
                heldJoins_.erase(heldJoins_.begin());
            }
            continue;
        }
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        const std::string d(buffer, static_cast<std::size_t>(n));
        // The raw sockaddr bytes serve both as the peer key and as the send target.
        const std::string address(reinterpret_cast<const char*>(&from), sizeof from);
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(d);
        Peer* sender = nullptr;
        for (Peer& peer : peers_)
            if (peer.address == address) sender = &peer;
        switch (static_cast<uint8_t>(d[0])) {
            case 1: {  // JOIN
                // 85 bytes is 1+4+24+32+24 (type, number, name, password, model). lastJoiner_ is
                // recorded even when joins go unanswered.
                if (d.size() < 85) break;
                lastJoiner_ = address;
                if (!options_.answerJoins) break;
                if (options_.holdJoins)
                    heldJoins_.emplace_back(d, address);
                else
                    answerJoin(d, address);
                break;
            }
            case 4:   // PILOT_STATE: relayed as PEER_STATE
            case 11: {  // CHAT: relayed as PEER_CHAT
                // Only the first 46 or 133 bytes are relayed. The type is swapped, and bytes 1..4
                // are replaced by the id the server gave that address. Datagrams from unknown
                // addresses are dropped.
                const std::size_t need = d[0] == 4 ? 46 : 133;
                if (!sender || d.size() < need) break;
                std::string relay = d.substr(0, need);
                relay[0] = static_cast<char>(d[0] == 4 ? 5 : 12);
                putU32(relay, 1, sender->id);
                for (const Peer& other : peers_)
                    if (other.id != sender->id) sendTo(other, relay);
                break;
            }
            case 10: {  // LEAVE
                if (!sender) break;
                const uint32_t id = sender->id;
                for (auto it = peers_.begin(); it != peers_.end(); ++it)
                    if (it->id == id) {
                        peers_.erase(it);
                        break;
                    }
                // Every remaining peer gets a peerLeft message with the departed id.
                for (const Peer& other : peers_) sendTo(other, peerLeft(id));
                break;
            }
            default:
                break;
        }
    }
    stop_.store(true);
}

}  // namespace halvex::test
