#include "arch/net_socket.h"

#include "support/radio_test_client.h"
#include "support/test_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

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
    // A free loopback port that nothing listens on any more.
    uint16_t port = 0;
    {
        halvex::test::TestGameServer gone;
        port = gone.port();
    }
    ASSERT_NE(port, 0);
    std::vector<NetAddress> addresses;
    std::string text;
    ASSERT_EQ(netResolve("127.0.0.1", std::to_string(port), true, addresses, text), 0);
    ASSERT_FALSE(addresses.empty());
    NetSocket s = netOpenFor(addresses[0]);
    ASSERT_NE(s, kNoSocket);
    int code = -1;
    ASSERT_TRUE(netConnect(s, addresses[0], code));
    EXPECT_FALSE(netErrorIsRefused(0));

    // The refusal of a datagram comes back to whichever call comes next: a receive...
    const char one = 1;
    ASSERT_EQ(netSend(s, &one, 1), 1);
    ASSERT_TRUE(netWaitReadable(s, 1000));
    char buffer[8];
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), -1);
    EXPECT_TRUE(netErrorIsRefused(netLastError()));
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), kNetWouldBlock);  // told once only

    // ...or a send, which then sends nothing and leaves nothing for the receive.
    ASSERT_EQ(netSend(s, &one, 1), 1);
    ASSERT_TRUE(netWaitReadable(s, 1000));
    EXPECT_EQ(netSend(s, &one, 1), -1);
    EXPECT_TRUE(netErrorIsRefused(netLastError()));
    EXPECT_EQ(netRecvDatagram(s, buffer, sizeof buffer), kNetWouldBlock);
    netClose(s);
}
