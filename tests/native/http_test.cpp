// ReceiveAll against a real loopback peer (a listener served by a std::thread that plays a
// script of sends and pauses), and the request-head framing. The peer thread is joined before
// each case's checks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/http.h"
#include "net/socket.h"

namespace {

// One step of the peer's script: wait pause_ms milliseconds, then send bytes.
struct Piece {
    int pause_ms;  // before sending
    std::string bytes;
};

enum class Ending {
    kClose,             // close after the last piece
    kWaitForClient,     // keep the connection until the client closes it
    kSendUntilRefused,  // after the pieces, send without end
};

// A loopback listener whose thread accepts one connection and plays the script.
class ScriptedPeer {
   public:
    // The address is zeroed, so the bind asks for port 0 and the system picks a free port, which
    // getsockname reads back. If any step fails, no thread starts and port_ stays 0.
    ScriptedPeer(std::vector<Piece> pieces, Ending ending)
        : pieces_(std::move(pieces)), ending_(ending) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ >= 0 &&
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 1) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
            // The thread uses this object, so the object must outlive it, which the destructor's
            // Join ensures.
            thread_ = std::thread([this] { Play(); });
        }
    }
    ~ScriptedPeer() {
        // Joins before closing the listener, because Play uses listener_.
        Join();
        if (listener_ >= 0) close(listener_);
    }
    // Safe to call more than once. The test calls it explicitly and the destructor calls it again.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    // A connected client socket made through the socket layer under test.
    SocketHandle Connect() const {
        Endpoint endpoint;
        endpoint.family = kEndpointFamilyInet;
        endpoint.port = port_;
        endpoint.address[0] = 127;
        endpoint.address[3] = 1;
        SocketHandle s = SocketCreateTcp();
        // On a failed connect the socket is closed here and kNoSocket returned, so the caller has
        // nothing to clean up.
        if (s != kNoSocket && !SocketConnect(s, endpoint)) {
            SocketClose(s);
            return kNoSocket;
        }
        return s;
    }

   private:
    void Play() {
        // Exactly one connection is accepted, and Play ends after serving it.
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        for (const Piece& piece : pieces_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.pause_ms));
            // The script stops early when a send fails, for example after the client has closed.
            if (!SendAll(connection, piece.bytes)) break;
        }
        if (ending_ == Ending::kWaitForClient) {
            char byte;
            // Drains the client's bytes until recv returns 0 (client closed) or an error.
            while (recv(connection, &byte, 1, 0) > 0) {
            }
        } else if (ending_ == Ending::kSendUntilRefused) {
            const std::string block(4096, 'z');
            // Sends 4096-byte blocks until the client's close makes send fail. MSG_NOSIGNAL turns
            // that into an error return instead of SIGPIPE.
            while (SendAll(connection, block)) {
            }
        }
        close(connection);
    }
    static bool SendAll(int connection, const std::string& bytes) {
        // send may take only part of the bytes, so it loops until all are out or a call returns 0
        // or less.
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    std::vector<Piece> pieces_;
    Ending ending_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace

TEST(ReceiveAll, AgainstALoopbackPeer) {
    const std::string big(5000, 'b');  // several receive calls
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        Ending ending;
        size_t max_bytes;
        long long expected_count;
        std::string expected_reply;
    };
    // The first case counts 17 bytes of status line, 2 of "\r\n" and the 5000-byte body: 19 +
    // 5000. A case where nothing arrives expects -1 and leaves the reply as "untouched".
    const std::vector<Case> cases = {
        {"whole reply in pieces until the peer closes",
         {{0, "HTTP/1.0 200 OK\r\n"}, {100, "\r\n"}, {100, big}},
         Ending::kClose,
         kMaxReplyBytes,
         static_cast<long long>(19 + big.size()),
         "HTTP/1.0 200 OK\r\n\r\n" + big},
        {"peer closes at once", {}, Ending::kClose, kMaxReplyBytes, -1, "untouched"},
        {"a pause longer than the idle limit cuts the reply",
         {{0, "first"}, {3500, "second"}},
         Ending::kClose,
         kMaxReplyBytes,
         5,
         "first"},
        {"nothing within the idle limit",
         {},
         Ending::kWaitForClient,
         kMaxReplyBytes,
         -1,
         "untouched"},
        {"a zero byte ends the text but not the count",
         {{0, std::string("abc\0def", 7)}, {100, "ghi"}},
         Ending::kClose,
         kMaxReplyBytes,
         10,
         "abc"},
        {"a peer that never stops is cut at the cap",
         {{0, "head"}},
         Ending::kSendUntilRefused,
         100000,
         100000,
         "head" + std::string(100000 - 4, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.pieces, c.ending);
        SocketHandle s = peer.Connect();
        ASSERT_NE(s, kNoSocket);
        std::string reply = "untouched";
        // 3000 is the idle limit in milliseconds. The 3500 ms pause in the third case exceeds it,
        // so only the 5 bytes of "first" count.
        long long count = ReceiveAll(s, &reply, 3000, c.max_bytes);
        // The client closes before the join. Peers ending with kWaitForClient or kSendUntilRefused
        // leave their loops only when they see that close, so joining first would block forever.
        SocketClose(s);
        peer.Join();
        EXPECT_EQ(count, c.expected_count);
        EXPECT_EQ(reply, c.expected_reply);
    }
}

TEST(RequestFraming, PostAndGet) {
    struct Case {
        const char* name;
        std::string request;
        std::string expected;
    };
    // The first body, "&menu2[]=101,5,0,0", is 18 bytes, which gives its Content-length. The last
    // case shows the caller's bare '\n' line ends turned into "\r\n", with the final blank line
    // written once.
    const Case cases[] = {
        {"direct POST",
         BuildPostRequest("/?version=1.1.4.1&clicks=0", "127.0.0.1:8080", "&menu2[]=101,5,0,0"),
         "POST /?version=1.1.4.1&clicks=0 HTTP/1.0\r\n"
         "Host: 127.0.0.1:8080\r\n"
         "User-Agent: Marquella\r\n"
         "Content-type: application/x-www-form-urlencoded\r\n"
         "Content-length: 18\r\n"
         "\r\n"
         "&menu2[]=101,5,0,0"},
        {"POST through a proxy carries the absolute target",
         BuildPostRequest("http://news.lv:8080/?version=1.1.4.1", "news.lv:8080", ""),
         "POST http://news.lv:8080/?version=1.1.4.1 HTTP/1.0\r\n"
         "Host: news.lv:8080\r\n"
         "User-Agent: Marquella\r\n"
         "Content-type: application/x-www-form-urlencoded\r\n"
         "Content-length: 0\r\n"
         "\r\n"},
        {"GET", BuildGetRequest("/rss/feed.xml?x=1", "news.lv"),
         "GET /rss/feed.xml?x=1 HTTP/1.0\r\n"
         "Host: news.lv\r\n"
         "User-Agent: Marquella\r\n"
         "\r\n"},
        {"GET with the caller's header lines",
         BuildGetRequest("http://news.lv/", "news.lv", "Accept: */*\nPragma: no-cache\r\n\r\n"),
         "GET http://news.lv/ HTTP/1.0\r\n"
         "Host: news.lv\r\n"
         "User-Agent: Marquella\r\n"
         "Accept: */*\r\n"
         "Pragma: no-cache\r\n"
         "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request, c.expected);
    }
}

TEST(RequestFraming, LongBodyIsCountedWhole) {
    const std::string body(10000, 'x');  // beyond any fixed request buffer
    const std::string request = BuildPostRequest("/", "h", body);
    EXPECT_NE(request.find("\r\nContent-length: 10000\r\n\r\n"), std::string::npos);
    // compare returns 0 only when the request's last 10000 bytes are exactly the body.
    EXPECT_EQ(request.compare(request.size() - body.size(), body.size(), body), 0);
}
