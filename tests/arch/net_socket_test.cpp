#include "arch/net_socket.h"

#include "support/radio_test_client.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The first address of 127.0.0.1:port for datagram sockets.
NetAddress loopbackDatagramAddress(uint16_t port) {
    std::vector<NetAddress> addresses;
    std::string text;
    if (netResolve("127.0.0.1", std::to_string(port), true, addresses, text) != 0 || addresses.empty()) return {};
    return addresses[0];
}

// A loopback port that refuses datagrams and that no other socket (of this test or of another
// program) can be given while the test runs. A port that was merely freed could be handed to anyone
// at once; this one stays bound to the holder, whose peer is its own address, so the system hands
// the holder only datagrams sent from that very port, which no other socket can own, and answers
// every other with "port unreachable".
class RefusingPort {
public:
    RefusingPort() {
        const NetAddress any = loopbackDatagramAddress(9);
        holder_ = netOpenFor(any);
        int code = 0;
        if (holder_ == kNoSocket || !netConnect(holder_, any, code)) return;  // binds a free port
        const uint16_t bound = netLocalPort(holder_);
        const NetAddress self = loopbackDatagramAddress(bound);
        if (bound != 0 && netConnect(holder_, self, code)) port_ = bound;
    }
    ~RefusingPort() { netClose(holder_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    // The port, 0 when it could not be made.
    uint16_t port() const { return port_; }

private:
    NetSocket holder_ = kNoSocket;
    uint16_t port_ = 0;
};

}  // namespace

TEST(NetSocket, ListenAcceptReceiveClose) {
    ASSERT_TRUE(netStartup());
    NetSocket listener = netTcpListen(0x7F000001u, 0, 1, true);
    ASSERT_NE(listener, kNoSocket);
    uint16_t port = netLocalPort(listener);
    ASSERT_NE(port, 0);

    auto start = Clock::now();
    EXPECT_FALSE(netWaitReadable(listener, 50));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_EQ(netAccept(listener, nullptr), kNoSocket);  // nothing pending: no wait

    halvex::test::RadioTestClient client;
    ASSERT_TRUE(client.connect(port, 1000));
    ASSERT_TRUE(netWaitReadable(listener, 1000));
    std::string peer = "stale";
    NetSocket s = netAccept(listener, &peer);
    ASSERT_NE(s, kNoSocket);
    EXPECT_EQ(peer, "127.0.0.1");

    char buffer[8];
    EXPECT_EQ(netRecv(s, buffer, sizeof buffer), kNetWouldBlock);
    ASSERT_TRUE(client.send("abc"));
    ASSERT_TRUE(netWaitReadable(s, 1000));
    EXPECT_EQ(netRecv(s, buffer, 2), 2);
    EXPECT_EQ(netRecv(s, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'c');

    client.close();
    ASSERT_TRUE(netWaitReadable(s, 1000));
    EXPECT_EQ(netRecv(s, buffer, sizeof buffer), 0);

    netClose(s);
    EXPECT_EQ(s, kNoSocket);
    netClose(s);  // closing twice is harmless
    netClose(listener);
}

TEST(NetSocket, BusyPortAndClosedSocketsFailCleanly) {
    NetSocket first = netTcpListen(0, 0, 1, true);
    ASSERT_NE(first, kNoSocket);
    uint16_t port = netLocalPort(first);
    EXPECT_EQ(netTcpListen(0, port, 1, true), kNoSocket);
    EXPECT_EQ(netTcpListen(0x7F000001u, port, 1, false), kNoSocket);
    netClose(first);

    NetSocket none = kNoSocket;
    char buffer[4];
    EXPECT_FALSE(netWaitReadable(none, 10));
    EXPECT_EQ(netAccept(none, nullptr), kNoSocket);
    EXPECT_EQ(netRecv(none, buffer, sizeof buffer), -1);
    EXPECT_EQ(netLocalPort(none), 0);
}

TEST(NetSocket, ADatagramToAClosedPortIsRefusedOnceToTheNextCall) {
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    std::vector<NetAddress> addresses;
    std::string text;
    ASSERT_EQ(netResolve("127.0.0.1", std::to_string(closed.port()), true, addresses, text), 0);
    ASSERT_FALSE(addresses.empty());
    NetSocket s = netOpenFor(addresses[0]);
    ASSERT_NE(s, kNoSocket);
    int code = -1;
    ASSERT_TRUE(netConnect(s, addresses[0], code));

    // The refusal of a datagram comes back to whichever call comes next: a receive...
    const char one = 1;
    ASSERT_EQ(netSend(s, &one, 1), 1);
    ASSERT_TRUE(netWaitReadable(s, 1000));
    char buffer[8];
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), -1);
    EXPECT_TRUE(netErrorIsRefusal(netLastError()));
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), kNetWouldBlock);  // told once only

    // ...or a send, which then sends nothing and leaves nothing for the receive.
    ASSERT_EQ(netSend(s, &one, 1), 1);
    ASSERT_TRUE(netWaitReadable(s, 1000));
    EXPECT_EQ(netSend(s, &one, 1), -1);
    EXPECT_TRUE(netErrorIsRefusal(netLastError()));
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), kNetWouldBlock);
    netClose(s);
}

TEST(NetSocket, ErrorCodesTellARefusalFromAnUnreachableHostOrNetwork) {
    // The codes a failed send or receive leaves in netLastError.
    struct Case {
        const char* name;
        int code;
        bool refusal;
        bool unreachable;
    };
    const Case cases[] = {
        {"refused: nothing listens at the port", ECONNREFUSED, true, false},
        {"host unreachable (also a firewall's \"prohibited\" answer)", EHOSTUNREACH, false, true},
        {"network unreachable: the route has gone", ENETUNREACH, false, true},
        {"host down", EHOSTDOWN, false, true},
        {"no error", 0, false, false},
        {"would block", EAGAIN, false, false},
        {"would block, the other name", EWOULDBLOCK, false, false},
        {"interrupted", EINTR, false, false},
        {"no buffer space: one datagram lost", ENOBUFS, false, false},
        {"datagram too long", EMSGSIZE, false, false},
        {"not a socket", ENOTSOCK, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(netErrorIsRefusal(c.code), c.refusal) << c.name;
        EXPECT_EQ(netErrorIsUnreachable(c.code), c.unreachable) << c.name;
    }
}
