// The server over real loopback connections: limits on the head and the body, malformed,
// truncated and unknown requests, the absolute form a proxy forwards, one reply per connection
// and the closing of idle connections. The server runs on its own thread for each test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "server/http_front.h"
#include "server_test_util.h"

namespace {

class Http : public ServerFixture {
   protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Binding to port 0 lets the system pick a free port, which port() reports back for
        // Connect. TearDown stops the server before joining its thread.
        front_.reset(new HttpFront(*service_, 2, false, 300));
        std::string error;
        ASSERT_TRUE(front_->Bind("127.0.0.1", 0, &error)) << error;
        thread_ = std::thread([this] { front_->Run(); });
    }
    void TearDown() override {
        front_->Stop();
        thread_.join();
        front_.reset();
        ServerFixture::TearDown();
    }

    int Connect() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(front_->port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }
    // Reads until the server closes; "<open>" when it has not closed within 5 s.
    static std::string ReadToClose(int fd) {
        std::string reply;
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The 5 s poll tells a server that never closes apart from one that has closed. A real
            // reply or a close always comes well before it.
            if (poll(&p, 1, 5000) <= 0) return "<open>";
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            // recv returns 0 on an orderly close and a negative value on error. Both end the
            // reply.
            if (n <= 0) return reply;
            reply.append(buf, static_cast<size_t>(n));
        }
    }
    // Sends the request (then ends the sending side when asked) and returns the whole reply.
    std::string Exchange(const std::string& request, bool half_close = false) {
        const int fd = Connect();
        size_t sent = 0;
        while (sent < request.size()) {
            // MSG_NOSIGNAL keeps a server that closes early, for example with 413, from raising
            // SIGPIPE in the test. The loop then stops sending and still reads the reply.
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        // Ending the sending side lets the server see a head that stops half-way as complete input
        // rather than waiting for more.
        if (half_close) shutdown(fd, SHUT_WR);
        const std::string reply = ReadToClose(fd);
        close(fd);
        return reply;
    }
    static int Status(const std::string& reply) {
        // The status code starts after the 9 characters of "HTTP/1.x ". For example, "HTTP/1.0 200
        // OK" gives 200.
        return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
    }
    std::string NewsPost(const std::string& target_prefix, const std::string& body) {
        // An empty prefix gives an origin-form target "/?...". A scheme and host prefix gives the
        // absolute form that a proxy sends. Content-length always matches the body.
        return "POST " + target_prefix + "/?" + NewsQuery("&encrypt=yes&compress=yes") +
               " HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nUser-Agent: Marquella\r\n"
               "Content-type: application/x-www-form-urlencoded\r\nContent-length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    std::unique_ptr<HttpFront> front_;
    std::thread thread_;
};

TEST_F(Http, NewsRequestGetsOneEncipheredReplyAndTheConnectionCloses) {
    const std::string reply = Exchange(NewsPost("", "&menu2[]=101,2,0,0"));
    ASSERT_NE(reply, "<open>");
    EXPECT_EQ(Status(reply), 200);
    EXPECT_NE(reply.find("\r\nxml-size: "), std::string::npos);
    EXPECT_NE(reply.find("\r\nxml-zlib: yes\r\n"), std::string::npos);
    EXPECT_NE(reply.find("<headlines>"), std::string::npos);
}

// The limits are checked just past their sizes: a 17000-byte header is over 16384, and a
// 70000-byte body is over 65536. "Truncated head" needs the half-close so the server reaches the
// end of input.
TEST_F(Http, RequestsAnsweredByStatus) {
    const std::string big_body(70000, 'a');
    const struct {
        const char* name;
        std::string request;
        bool half_close;
        int status;
    } cases[] = {
        {"absolute form from a proxy", NewsPost("http://127.0.0.1:8080", "&menu2[]=101,1,0,0"),
         false, 200},
        {"vendor page", "GET /www/ HTTP/1.0\r\nHost: h\r\n\r\n", false, 200},
        {"help page", "GET /www/help11 HTTP/1.0\r\n\r\n", false, 200},
        {"demo feed", "GET /demo/feeds/a.xml HTTP/1.0\r\nHost: h\r\n\r\n", false, 200},
        {"registration", "GET /register?url=http://z/ HTTP/1.0\r\n\r\n", false, 200},
        {"unknown path", "GET /nothing HTTP/1.0\r\n\r\n", false, 404},
        {"no path out of the folders", "GET /www/../config.toml HTTP/1.0\r\n\r\n", false, 404},
        {"news path by GET: the product page", "GET /?version=1 HTTP/1.0\r\n\r\n", false, 302},
        {"malformed request line", "BLAH\r\n\r\n", false, 400},
        {"truncated head", "POST / HTTP/1.0\r\nHost: x\r\nContent-le", true, 400},
        {"head over 16 KiB", "GET /www/ HTTP/1.0\r\nX-Pad: " + std::string(17000, 'p') + "\r\n\r\n",
         false, 413},
        {"body over 64 KiB", NewsPost("", big_body), false, 413},
        {"broken percent-encoding",
         "POST /?" + NewsQuery("&lang=%z1") + " HTTP/1.0\r\nContent-length: 0\r\n\r\n", false, 400},
        {"wrong token",
         "POST /?version=1.1.4.1&uid=x&win=y&pass=00000000000000000000000000000000 "
         "HTTP/1.0\r\nContent-length: 0\r\n\r\n",
         false, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = Exchange(c.request, c.half_close);
        ASSERT_NE(reply, "<open>");
        EXPECT_EQ(Status(reply), c.status);
    }
}

// A source whose feed is an http address is fetched (here from this server's demo folder).
TEST_F(Http, RemoteFeedIsFetched) {
    // This catalogue is built by hand around two sources on this server. The first fetches the
    // 16-item demo feed. The second names a file that does not exist, so the 404 leaves it with no
    // items.
    ServerConfig config;
    SourceGroupConfig group;
    NewsSourceConfig source;
    source.id = "900";
    source.feed = "http://127.0.0.1:" + std::to_string(front_->port()) + "/demo/feeds/a.xml";
    group.sources.push_back(source);
    source.id = "901";
    source.feed = "http://127.0.0.1:" + std::to_string(front_->port()) + "/demo/feeds/none.xml";
    group.sources.push_back(source);
    config.groups.push_back(group);
    Catalog remote(config);
    remote.Reload(kNow);
    EXPECT_EQ(remote.Current()->items[0].size(), 16u);
    EXPECT_TRUE(remote.Current()->items[1].empty());  // 404: nothing
}

TEST_F(Http, IdleConnectionIsClosed) {
    // A connection that sends nothing, or only part of a head, is closed by the server with no
    // reply at all, so ReadToClose returns "" rather than "<open>".
    const int fd = Connect();
    EXPECT_EQ(ReadToClose(fd), "");  // closed without a reply, well before the 5 s wait
    close(fd);
    // A request that stops half-way is closed the same way.
    const int fd2 = Connect();
    const std::string part = "GET /www/ HTTP/1.0\r\n";
    ASSERT_EQ(send(fd2, part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
    EXPECT_EQ(ReadToClose(fd2), "");
    close(fd2);
}

}  // namespace
