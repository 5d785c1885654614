/*
 * Wraps POSIX sockets in free functions that pass plain int descriptors, with kNoSocket (-1)
 * meaning none. A listener comes from netTcpListen and hands out connections through
 * netWaitReadable and then netAccept. An outgoing link comes from netResolve, then netOpenFor for
 * one address, then netConnect or netConnectWithin. Data moves through netSend, netRecv and
 * netRecvDatagram, none of which waits, and netClose releases a descriptor and resets the caller's
 * variable. Failures come back as sentinel values; netLastError reads errno, and the netErrorIs
 * helpers sort its codes.
 */
#include "arch/net_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool netStartup() {
    return true;
}

NetSocket netTcpListen(uint32_t ipv4Host, uint16_t port, int backlog, bool reuseAddress) {
    // SOCK_NONBLOCK lets accept4 on this listener return at once when no connection is pending, so
    // netAccept can be called from a polling loop.
    NetSocket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (s < 0) return kNoSocket;
    if (reuseAddress) {
        int one = 1;
        if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
            netClose(s);
            return kNoSocket;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(ipv4Host);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, backlog) != 0) {
        netClose(s);
        return kNoSocket;
    }
    return s;
}

bool netWaitReadable(NetSocket socket, int timeoutMs) {
    if (socket < 0) return false;
    pollfd p{};
    p.fd = socket;
    p.events = POLLIN;
    // A negative timeout becomes 0, a check that does not wait, because poll would take a negative
    // value as waiting forever.
    int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // A hang-up or error also counts: the following recv then reports it at once.
    return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

NetSocket netAccept(NetSocket listener, std::string* peerAddress) {
    if (listener < 0) return kNoSocket;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // accept4 sets close-on-exec and non-blocking in the same call, so the new socket never exists
    // without them; an empty queue gives EAGAIN and thus kNoSocket.
    NetSocket s = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (s < 0) return kNoSocket;
    if (peerAddress) {
        char text[INET_ADDRSTRLEN] = {};
        if (addr.sin_family == AF_INET && ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text))
            *peerAddress = text;
        else
            peerAddress->clear();
    }
    return s;
}

long netRecv(NetSocket socket, void* buffer, std::size_t maxBytes) {
    // A zero-byte buffer is refused up front, because recv would return 0, which callers read as
    // the peer having closed.
    if (socket < 0 || maxBytes == 0) return -1;
    ssize_t n;
    do {
        n = ::recv(socket, buffer, maxBytes, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNetWouldBlock;
    return static_cast<long>(n);
}

void netClose(NetSocket& socket) {
    if (socket >= 0) ::close(socket);
    // The variable is reset even when it was already closed, so a second netClose on it does
    // nothing instead of closing a reused descriptor number.
    socket = kNoSocket;
}

uint16_t netLocalPort(NetSocket socket) {
    if (socket < 0) return 0;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        return 0;
    return ntohs(addr.sin_port);
}

int netResolve(const std::string& host, const std::string& port, bool datagram, std::vector<NetAddress>& out,
               std::string& errorText) {
    out.clear();
    errorText.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
        errorText = ::gai_strerror(rc);
        return rc;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        // An entry without an address, or with one larger than the 128-byte buffer, is skipped
        // rather than cut.
        if (!a->ai_addr || a->ai_addrlen == 0 || a->ai_addrlen > sizeof(NetAddress::address)) continue;
        NetAddress n;
        n.family = a->ai_family;
        n.socketType = a->ai_socktype;
        n.protocol = a->ai_protocol;
        std::memcpy(n.address, a->ai_addr, a->ai_addrlen);
        n.length = static_cast<uint32_t>(a->ai_addrlen);
        out.push_back(n);
    }
    ::freeaddrinfo(list);
    return 0;
}

bool netIsIpv4(const NetAddress& address) {
    return address.family == AF_INET;
}

bool netAddressText(const NetAddress& address, std::string& text) {
    char host[64] = {};
    // NI_NUMERICHOST skips the reverse lookup, so this never waits on DNS; 64 bytes holds the
    // longest IPv6 text (INET6_ADDRSTRLEN is 46).
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(address.address), address.length, host, sizeof host,
                      nullptr, 0, NI_NUMERICHOST) != 0)
        return false;
    text = host;
    return true;
}

NetSocket netOpenFor(const NetAddress& address) {
    NetSocket s = ::socket(address.family, address.socketType | SOCK_CLOEXEC, address.protocol);
    return s < 0 ? kNoSocket : s;
}

bool netConnect(NetSocket socket, const NetAddress& address, int& errorCode) {
    errorCode = 0;
    int rc;
    do {
        rc = ::connect(socket, reinterpret_cast<const sockaddr*>(address.address), address.length);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    errorCode = errno;
    return false;
}

bool netConnectWithin(NetSocket socket, const NetAddress& address, int timeoutMs, int& errorCode, bool& timedOut,
                      const std::atomic<bool>* abandon) {
    errorCode = 0;
    timedOut = false;
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) {
        errorCode = errno;
        return false;
    }
    if (::connect(socket, reinterpret_cast<const sockaddr*>(address.address), address.length) == 0) return true;
    // EINTR counts as EINPROGRESS: the attempt goes on in the background, and its outcome is read
    // after the wait.
    if (errno != EINPROGRESS && errno != EINTR) {
        errorCode = errno;
        return false;
    }
    pollfd p{};
    p.fd = socket;
    p.events = POLLOUT;
    // Waited in short slices so that an abandon request is seen while the peer stays mute.
    constexpr int kSliceMs = 50;
    int left = timeoutMs < 0 ? 0 : timeoutMs;
    int n;
    for (;;) {
        if (abandon && abandon->load()) return false;
        // With 120 ms left, the slices are 50, 50 and 20; left then reaches 0, and the last poll's
        // result decides.
        const int slice = left < kSliceMs ? left : kSliceMs;
        do {
            n = ::poll(&p, 1, slice);
        } while (n < 0 && errno == EINTR);
        left -= slice;
        if (n != 0 || left <= 0) break;
    }
    if (n == 0) {
        timedOut = true;
        return false;
    }
    if (n < 0) {
        errorCode = errno;
        return false;
    }
    int pending = 0;
    socklen_t len = sizeof pending;
    // Being writable does not mean the connect succeeded: SO_ERROR holds the handshake's outcome,
    // such as ECONNREFUSED.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &len) != 0) {
        errorCode = errno;
        return false;
    }
    errorCode = pending;
    return pending == 0;
}

long netSend(NetSocket socket, const void* data, std::size_t size) {
    if (socket < 0) return -1;
    ssize_t n;
    do {
        n = ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long netRecvDatagram(NetSocket socket, void* buffer, std::size_t maxBytes) {
    if (socket < 0) return -1;
    ssize_t n;
    do {
        // MSG_TRUNC makes recv report the datagram's real length: a 1500-byte datagram read into
        // 512 bytes returns 1500.
        n = ::recv(socket, buffer, maxBytes, MSG_DONTWAIT | MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNetWouldBlock;
    return static_cast<long>(n);
}

int netLastError() {
    return errno;
}

bool netErrorIsRefusal(int code) {
    return code == ECONNREFUSED;
}

bool netErrorIsUnreachable(int code) {
    // EHOSTUNREACH also answers a firewall's "prohibited" rejection.
    return code == EHOSTUNREACH || code == ENETUNREACH || code == EHOSTDOWN;
}
