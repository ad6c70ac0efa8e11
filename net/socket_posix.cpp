// POSIX sockets behind net/socket.h for native builds (tests, tools), and the default host
// look-up through getaddrinfo. No shared state; each socket is used by one thread at a time.
#include "net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

SocketHandle SocketCreateTcp() {
    int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) return kNoSocket;
    // Tools may start other programs; a socket must not leak into them.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

bool SocketConnect(SocketHandle socket, const Endpoint& endpoint) {
    if (socket == kNoSocket || endpoint.family != kEndpointFamilyInet) return false;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr, endpoint.address, 4);
    return connect(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&address),
                   sizeof address) == 0;
}

int SocketSend(SocketHandle socket, const char* data, size_t length) {
    if (socket == kNoSocket || length > static_cast<size_t>(INT_MAX)) return -1;
    // A peer that has gone away must fail the send, not raise SIGPIPE and end the process.
    ssize_t sent;
    do {
        sent = send(static_cast<int>(socket), data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<int>(sent);
}

int SocketWaitReadable(SocketHandle socket, int timeout_ms) {
    if (socket == kNoSocket) return -1;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd entry;
        entry.fd = static_cast<int>(socket);
        entry.events = POLLIN;
        entry.revents = 0;
        long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) left = 0;
        int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0) return 1;  // readable, closed or in error: the receive tells which
        if (ready == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

int SocketReceive(SocketHandle socket, char* buffer, int capacity) {
    if (socket == kNoSocket || capacity <= 0) return -1;
    ssize_t received;
    do {
        received = recv(static_cast<int>(socket), buffer, static_cast<size_t>(capacity), 0);
    } while (received < 0 && errno == EINTR);
    return received < 0 ? -1 : static_cast<int>(received);
}

void SocketClose(SocketHandle socket) {
    if (socket != kNoSocket) close(static_cast<int>(socket));
}

bool DefaultHostLookup(const std::string& host, uint8_t address[4]) {
    if (host.empty()) return false;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            const sockaddr_in* inet = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            std::memcpy(address, &inet->sin_addr, 4);
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}
