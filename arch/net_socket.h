#pragma once
// Thin layer over the OS's BSD sockets for the network radio (and, later, multiplayer). Every wait
// takes a time-out; every socket is close-on-exec, so a self-restart does not inherit it.
#include <cstddef>
#include <cstdint>
#include <string>

using NetSocket = int;
constexpr NetSocket kNoSocket = -1;

// Starts the socket library; nothing to do on this platform, always true.
bool netStartup();
// TCP socket bound to ipv4Host (host byte order; 0 = any) and port, listening with the backlog.
// reuseAddress sets SO_REUSEADDR. The socket never blocks in netAccept. kNoSocket on any failure
// (nothing left open).
NetSocket netTcpListen(uint32_t ipv4Host, uint16_t port, int backlog, bool reuseAddress);
// Waits at most timeoutMs until the socket can be read or accepted from; true when it can.
bool netWaitReadable(NetSocket socket, int timeoutMs);
// Accepts one pending connection; kNoSocket when none or on failure. peerAddress (optional)
// receives the peer's dotted-decimal IPv4 address.
NetSocket netAccept(NetSocket listener, std::string* peerAddress);
constexpr long kNetWouldBlock = -2;
// Receives at most maxBytes without waiting: > 0 bytes read, 0 the peer closed, kNetWouldBlock
// nothing to read yet, -1 failure.
long netRecv(NetSocket socket, void* buffer, std::size_t maxBytes);
// Closes the socket when open and sets it to kNoSocket.
void netClose(NetSocket& socket);
// The port a socket is bound to (host order); 0 on failure.
uint16_t netLocalPort(NetSocket socket);
