#include "arch/net_socket.h"

#include "support/radio_test_client.h"

#include <gtest/gtest.h>

#include <chrono>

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
