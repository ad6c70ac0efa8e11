// Winsock 2 behind net/socket.h for the ticker, and the default host look-up through
// gethostbyname (its result is per thread in Winsock). Start-up has called WSAStartup before
// any of these run. No shared state; each socket is used by one thread at a time, and only
// threads made with CreateThread (or the main thread) call in here.
//
// winsock2.h must come before anything that pulls in the C library's select and timeval.
#define NOMINMAX  // windows.h must not turn std::min/std::max into macros
#include <winsock2.h>
#include <windows.h>

#include <climits>
#include <cstring>

#include "net/socket.h"

SocketHandle SocketCreateTcp() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    return static_cast<SocketHandle>(s);
}

bool SocketConnect(SocketHandle socket, const Endpoint& endpoint) {
    if (socket == kNoSocket || endpoint.family != kEndpointFamilyInet) return false;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr, endpoint.address, 4);
    return connect(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&address),
                   sizeof address) == 0;
}

int SocketSend(SocketHandle socket, const char* data, size_t length) {
    if (socket == kNoSocket || length > static_cast<size_t>(INT_MAX)) return -1;
    return send(static_cast<SOCKET>(socket), data, static_cast<int>(length), 0);
}

int SocketWaitReadable(SocketHandle socket, int timeout_ms) {
    if (socket == kNoSocket) return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(static_cast<SOCKET>(socket), &readable);
    // TIMEVAL's fields are LONG (32 bits) here, whatever size the compiler gives `long`.
    TIMEVAL limit;
    limit.tv_sec = static_cast<LONG>(timeout_ms / 1000);
    limit.tv_usec = static_cast<LONG>((timeout_ms % 1000) * 1000);
    int ready = select(0, &readable, nullptr, nullptr, &limit);
    if (ready == SOCKET_ERROR) return -1;
    return ready > 0 ? 1 : 0;
}

int SocketReceive(SocketHandle socket, char* buffer, int capacity) {
    if (socket == kNoSocket || capacity <= 0) return -1;
    int received = recv(static_cast<SOCKET>(socket), buffer, capacity, 0);
    return received == SOCKET_ERROR ? -1 : received;
}

void SocketClose(SocketHandle socket) {
    if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

bool DefaultHostLookup(const std::string& host, uint8_t address[4]) {
    if (host.empty()) return false;
    const hostent* entry = gethostbyname(host.c_str());
    if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
        !entry->h_addr_list[0]) {
        return false;
    }
    std::memcpy(address, entry->h_addr_list[0], 4);
    return true;
}
