#include "arch/net_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool netStartup() {
    return true;
}

NetSocket netTcpListen(uint32_t ipv4Host, uint16_t port, int backlog, bool reuseAddress) {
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
    int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // A hang-up or error also counts: the following recv then reports it at once.
    return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

NetSocket netAccept(NetSocket listener, std::string* peerAddress) {
    if (listener < 0) return kNoSocket;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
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
