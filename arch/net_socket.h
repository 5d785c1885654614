#pragma once
// Thin layer over the OS's BSD sockets for the network radio (and, later, multiplayer). Every wait
// takes a time-out; every socket is close-on-exec, so a self-restart does not inherit it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// One resolved address: the socket to open for it and the raw socket address to connect to.
struct NetAddress {
    int family = 0;
    int socketType = 0;
    int protocol = 0;
    unsigned char address[128] = {};  // the OS's socket address, `length` bytes used
    uint32_t length = 0;
};
// Resolves host and a decimal port for datagram or stream sockets, any address family, in the
// resolver's order. 0 on success (out may still be empty); else the resolver's code, its text in
// errorText. May block for as long as the system's name service takes.
int netResolve(const std::string& host, const std::string& port, bool datagram, std::vector<NetAddress>& out,
               std::string& errorText);
// True for an IPv4 address.
bool netIsIpv4(const NetAddress& address);
// The address as numeric text (no name lookup); false when it cannot be rendered.
bool netAddressText(const NetAddress& address, std::string& text);
// A blocking, close-on-exec socket of the address's family, type and protocol; kNoSocket on failure.
NetSocket netOpenFor(const NetAddress& address);
// Connects at once (fixes the peer of a datagram socket); false with the error code on failure.
bool netConnect(NetSocket socket, const NetAddress& address, int& errorCode);
// Connects a stream socket waiting at most timeoutMs; leaves it non-blocking. On failure errorCode
// holds the connect or pending socket error, or timedOut is set when the time ran out. A set abandon
// flag (optional) ends the wait within 50 ms, as a failure with neither.
bool netConnectWithin(NetSocket socket, const NetAddress& address, int timeoutMs, int& errorCode, bool& timedOut,
                      const std::atomic<bool>* abandon = nullptr);
// Sends without waiting and without SIGPIPE: bytes sent, or -1 (error code in netLastError).
long netSend(NetSocket socket, const void* data, std::size_t size);
// Receives one datagram without waiting into at most maxBytes: its full length (larger than
// maxBytes when it was cut), 0 for an empty datagram, kNetWouldBlock, or -1.
long netRecvDatagram(NetSocket socket, void* buffer, std::size_t maxBytes);
// The calling thread's last socket error code.
int netLastError();
// True for a refusal: the answer to an earlier datagram that nothing listens at the peer's port.
bool netErrorIsRefusal(int code);
// True when the peer's host or network cannot be reached (a route gone, perhaps for a moment).
bool netErrorIsUnreachable(int code);
