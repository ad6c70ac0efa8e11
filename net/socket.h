// A thin, portable face of TCP sockets: POSIX sockets in native builds (net/socket_posix.cpp),
// Winsock in the ticker (net/socket_win.cpp). Each socket is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/endpoint.h"

using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// Creates a TCP socket (AF_INET, stream); kNoSocket on failure.
SocketHandle SocketCreateTcp();
// Connects to the endpoint; false on failure.
bool SocketConnect(SocketHandle socket, const Endpoint& endpoint);
// One send call with the whole buffer; returns its result (0 or less is failure).
int SocketSend(SocketHandle socket, const char* data, size_t length);
// Waits until the socket is readable: 1 readable, 0 time-out, -1 error.
int SocketWaitReadable(SocketHandle socket, int timeout_ms);
// One receive call: bytes received, 0 when the peer closed, -1 on error.
int SocketReceive(SocketHandle socket, char* buffer, int capacity);
void SocketClose(SocketHandle socket);
