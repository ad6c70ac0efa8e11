// The exchange's Winsock layer under Wine: endpoint texts resolve through Winsock's look-up, and
// a loopback exchange with a peer thread (made with CreateThread) is read whole by ReceiveAll.
// The peer thread is joined before anything is checked.
#define NOMINMAX
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "net/endpoint.h"
#include "net/http.h"
#include "net/socket.h"
#include "tests/wine/harness.h"

namespace {

// Start-up does this in the program; the test program has no start-up.
void StartWinsock() {
    // started becomes true only when WSAStartup returns 0, so a failed start-up is tried again by
    // the next case that calls this. A successful start-up is never repeated and never undone.
    static bool started = false;
    if (started) return;
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// A listening socket on 127.0.0.1 at a port the system picks.
struct Listener {
    SOCKET socket = INVALID_SOCKET;
    uint16_t port = 0;

    Listener() {
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        // The zeroed port lets bind pick a free one, and getsockname writes the chosen port back
        // into address. If any step fails, port stays 0, which the cases treat as having no
        // listener.
        if (socket == INVALID_SOCKET ||
            bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket, 1) != 0 ||
            getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        // sin_port is in network byte order, so ntohs turns it into the plain port number.
        port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (socket != INVALID_SOCKET) closesocket(socket);
    }
};

// What the peer thread receives and what it answers, in pieces, before it closes.
struct Peer {
    SOCKET listener = INVALID_SOCKET;
    // An array of piece_count texts, owned by the case, which must keep it alive until the thread
    // has been joined.
    const char* const* pieces = nullptr;
    int piece_count = 0;
    std::string request;  // the request head as received (up to the empty line)
};

// Accepts one connection and reads until the request head is complete. It then sends the pieces in
// order and closes, and that close is what lets ReceiveAll finish. It returns 1 only when accept
// fails.
DWORD WINAPI PeerThread(LPVOID parameter) {
    Peer* peer = static_cast<Peer*>(parameter);
    SOCKET connection = accept(peer->listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return 1;
    char buffer[512];
    // The search covers all the text gathered so far, so a blank line split across two recv calls
    // is still found. A close or an error also ends the loop.
    while (peer->request.find("\r\n\r\n") == std::string::npos) {
        int n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        peer->request.append(buffer, n);
    }
    for (int i = 0; i < peer->piece_count; ++i) {
        // Each piece is sent without its terminating zero.
        send(connection, peer->pieces[i], static_cast<int>(std::string(peer->pieces[i]).size()), 0);
        // Spacing the pieces out in time makes the reply come in over several sends, which
        // ReceiveAll must join.
        Sleep(50);
    }
    closesocket(connection);
    return 0;
}

}  // namespace

WINE_TEST(ResolveEndpointThroughWinsock) {
    StartWinsock();
    // Cleared before and after, so no earlier look-up can answer for this case and none is left
    // behind for later cases.
    ClearEndpointCache();
    Endpoint endpoint;
    WINE_EXPECT_EQ(ResolveEndpoint("127.0.0.1:8080", &endpoint), 1);
    WINE_EXPECT_EQ(endpoint.family, static_cast<uint16_t>(AF_INET));
    WINE_EXPECT_EQ(endpoint.port, static_cast<uint16_t>(8080));
    WINE_EXPECT_EQ(static_cast<int>(endpoint.address[0]), 127);
    WINE_EXPECT_EQ(static_cast<int>(endpoint.address[3]), 1);

    WINE_EXPECT_EQ(ResolveEndpoint("http://localhost/feed.xml", &endpoint), 1);
    WINE_EXPECT_EQ(endpoint.port, static_cast<uint16_t>(80));
    WINE_EXPECT_EQ(static_cast<int>(endpoint.address[0]), 127);

    // Names under .invalid never resolve, so the call gives 0 and resets family to 0.
    WINE_EXPECT_EQ(ResolveEndpoint("no-such-host.invalid", &endpoint), 0);
    WINE_EXPECT_EQ(endpoint.family, static_cast<uint16_t>(0));
    ClearEndpointCache();
}

WINE_TEST(ReceiveAllReadsLoopbackReplyThroughWinsock) {
    StartWinsock();
    Listener listener;
    WINE_EXPECT(listener.port != 0);
    // Without a listening port, the rest of the case has nothing to connect to.
    if (listener.port == 0) return;

    static const char* const kPieces[] = {"HTTP/1.0 200 OK\r\n", "\r\n",
                                          "<headlines>x</headlines>"};
    Peer peer;
    peer.listener = listener.socket;
    peer.pieces = kPieces;
    peer.piece_count = 3;
    // peer lives in this frame and the thread writes peer.request, so the thread is joined before
    // peer is read.
    HANDLE thread = CreateThread(nullptr, 0, PeerThread, &peer, 0, nullptr);
    WINE_EXPECT(thread != nullptr);
    if (!thread) return;

    Endpoint endpoint;
    std::string address = "127.0.0.1:" + std::to_string(listener.port);
    WINE_EXPECT_EQ(ResolveEndpoint(address, &endpoint), 1);
    SocketHandle socket = SocketCreateTcp();
    WINE_EXPECT(socket != kNoSocket);
    WINE_EXPECT(SocketConnect(socket, endpoint));
    const std::string request = BuildGetRequest("/feed.xml", "127.0.0.1");
    WINE_EXPECT(SocketSend(socket, request.data(), request.size()) > 0);
    std::string reply;
    long long received = ReceiveAll(socket, &reply);
    SocketClose(socket);
    // Waits up to ten seconds for the peer to close and exit.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);

    const std::string expected = "HTTP/1.0 200 OK\r\n\r\n<headlines>x</headlines>";
    WINE_EXPECT_EQ(reply, expected);
    WINE_EXPECT_EQ(received, static_cast<long long>(expected.size()));
    // The peer stopped reading at the first blank line, so this holds only if the request ends
    // with its head.
    WINE_EXPECT_EQ(peer.request, request);
}

WINE_TEST(ReceiveAllGivesMinusOneWhenNothingArrivesThroughWinsock) {
    StartWinsock();
    Listener listener;
    WINE_EXPECT(listener.port != 0);
    if (listener.port == 0) return;
    Endpoint endpoint;
    // Filled by hand, so this case does not depend on ResolveEndpoint.
    endpoint.family = AF_INET;
    endpoint.port = listener.port;
    endpoint.address[0] = 127;
    endpoint.address[3] = 1;
    SocketHandle socket = SocketCreateTcp();
    WINE_EXPECT(SocketConnect(socket, endpoint));  // the backlog accepts it; nobody answers
    std::string reply = "untouched";
    // Given a limit of 300 in its third argument, ReceiveAll returns -1 when nothing arrives and
    // leaves reply as it was.
    WINE_EXPECT_EQ(ReceiveAll(socket, &reply, 300), -1LL);
    WINE_EXPECT_EQ(reply, std::string("untouched"));
    SocketClose(socket);
}
