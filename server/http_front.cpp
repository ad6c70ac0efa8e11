// Event thread, workers and the bridge to cpp-httplib; see http_front.h. The event thread
// owns every connection until its head is complete; from then on exactly one worker owns it
// and closes it.
#include "server/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

namespace {

// Monotonic microseconds; only differences of these values are used: idle checks, sweep timing and
// logged request durations.
int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the logger learns about the request a worker is serving.
struct RequestNote {
    std::string path;
    std::string uid;
    int status = 0;
    size_t bytes = 0;
};
// Each worker thread has its own note. Serve resets it, Answer and the engine's logger fill it
// while the request runs on that thread, and Serve then reads it to decide how to close and what
// to log.
thread_local RequestNote note;

// A stream over the gathered head (and whatever followed it) and then the socket; replies
// are collected and sent in one piece when the request is done, so a small reply leaves in
// one segment.
class ConnectionStream : public httplib::Stream {
   public:
    // head is what the event thread gathered, which may already include the start of the body;
    // reads hand out these bytes before touching the socket.
    ConnectionStream(int fd, std::string head, int idle_ms)
        : fd_(fd), idle_ms_(idle_ms), in_(std::move(head)) {}

    // Buffered bytes count as readable at once; otherwise this waits up to the idle limit for the
    // socket.
    bool is_readable() const override {
        if (pos_ < in_.size()) return true;
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, idle_ms_) > 0;
    }
    // Writes only append to out_, so they cannot block.
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < in_.size()) {
            const size_t n = std::min(size, in_.size() - pos_);
            std::memcpy(ptr, in_.data() + pos_, n);
            pos_ += n;
            return static_cast<ssize_t>(n);
        }
        // Once the buffer is used up, a poll timeout or error returns -1 and a closed peer makes
        // recv return 0; either ends the library's read.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, idle_ms_) <= 0) return -1;
        return recv(fd_, ptr, size, 0);
    }
    // Nothing reaches the socket here; Serve sends output() in one piece after the engine has
    // finished.
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(false, ip, port);
    }
    socket_t socket() const override { return fd_; }

    const std::string& output() const { return out_; }

   private:
    // Gives the numeric host and port of either end; on any failure ip and port keep the values
    // they had.
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        const int rc = remote ? getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len)
                              : getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
        if (rc == 0 && getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv,
                                   sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    int fd_;
    int idle_ms_;
    std::string in_;
    // How much of in_ has already been handed to the reader.
    size_t pos_ = 0;
    std::string out_;
};

// Sends everything, waiting up to the idle limit whenever the socket is full.
bool SendAll(int fd, const std::string& data, int idle_ms) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; the failure comes back as a
        // return value instead.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket buffer waits for room for at most the idle limit; a timeout returns false
        // with only part of the data sent. A zero return or any other error also ends with false.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, idle_ms) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Closes after a refused request without discarding the reply: the peer may still be
// sending, and closing with unread data would reset the connection before it reads ours.
void CloseAfterRefusal(int fd) {
    // Shutting down only the write side sends FIN after the reply while the read side stays open
    // for draining.
    shutdown(fd, SHUT_WR);
    char sink[4096];
    // Drains for at most one second and 1 MiB in total, each wait lasting at most 200 ms;
    // whichever ends first, or the peer closing, leads to close.
    const int64_t until = NowUs() + 1000000;
    size_t drained = 0;
    while (NowUs() < until && drained < (1u << 20)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        const ssize_t n = recv(fd, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += static_cast<size_t>(n);
    }
    close(fd);
}

// Reason phrases for the refusal status line that Serve writes itself; statuses other than 400 and
// 413 get a generic phrase.
const char* Reason(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 413:
            return "Payload Too Large";
        default:
            return "Error";
    }
}

// Fits a value into one log field. It keeps the first max bytes, turns spaces, control and
// non-ASCII bytes into '?', and writes '-' for an empty value so fields stay separated; "/a b"
// becomes "/a?b".
std::string Printable(const std::string& s, size_t max) {
    std::string out;
    for (unsigned char c : s.substr(0, max)) out += c > 0x20 && c < 0x7F ? char(c) : '?';
    return out.empty() ? "-" : out;
}

}  // namespace

// cpp-httplib's server used as a request parser, router and reply writer over streams the
// front hands it; its own listening and threads are not used.
class HttpEngine : public httplib::Server {
   public:
    // Read and write timeouts are given in whole seconds, so 10000 ms becomes 10 s. The keep-alive
    // count of 1 matches one request per connection.
    explicit HttpEngine(NewsService& service) : service_(service) {
        set_payload_max_length(kMaxBodyBytes);
        set_read_timeout(kIdleLimitMs / 1000, 0);
        set_write_timeout(kIdleLimitMs / 1000, 0);
        set_keep_alive_max_count(1);
        // Every GET target goes to the news service with an empty body.
        Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Answer(req, std::string(), res);
        });
        // The reader form keeps the body away from the library's form decoding, which has a
        // lower limit of its own; the limit here is ours.
        Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
            std::string body;
            bool too_big = false;
            // Collects the body chunk by chunk and stops the reader as soon as one more chunk
            // would pass the limit. With 60 KiB held, an 8 KiB chunk would make 68 KiB, so it is
            // refused.
            const bool ok = reader([&](const char* data, size_t n) {
                if (body.size() + n > kMaxBodyBytes) {
                    too_big = true;
                    return false;
                }
                body.append(data, n);
                return true;
            });
            if (!ok) {
                // The library itself refuses a declared length over the limit with 413.
                too_big = too_big || res.status == 413;
                // Any other reader failure, such as a body cut short, is answered as a bad
                // request.
                res.status = too_big ? 413 : 400;
                res.set_content(too_big ? "too large\n" : "bad request\n", "text/plain");
                return;
            }
            Answer(req, body, res);
        });
        // The library calls this once the reply is built; it only records status and body size in
        // the thread's note, and Serve writes the actual line.
        set_logger([](const httplib::Request& req, const httplib::Response& res) {
            note.status = res.status;
            note.bytes = res.body.size();
        });
    }

    // Runs one request through the library's parser and router on the given stream; the callback
    // copies both socket addresses into the request before any handler sees it.
    bool ServeStream(ConnectionStream& stream) {
        bool closed = false;
        return process_request(stream, true, closed, [&](httplib::Request& req) {
            stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
            stream.get_local_ip_and_port(req.local_addr, req.local_port);
        });
    }

   private:
    // The path is noted for the log only when SplitTarget reports success. The service gets the
    // full target, the Host header and the current time in 32-bit seconds; its status, headers,
    // body and content type are copied into the library's response.
    void Answer(const httplib::Request& req, const std::string& body, httplib::Response& res) {
        std::string path, query;
        if (SplitTarget(req.target, &path, &query)) note.path = path;
        const HttpReply reply =
            service_.Handle(req.method, req.target, body, req.get_header_value("Host"),
                            static_cast<uint32_t>(std::time(nullptr)));
        note.uid = reply.uid_prefix;
        res.status = reply.status;
        for (const auto& h : reply.headers) res.set_header(h.first.c_str(), h.second);
        res.set_content(reply.body, reply.content_type.c_str());
    }

    NewsService& service_;
};

// Worker counts of zero or less fall back to 4. If the wake pipe cannot be made, both ends stay -1
// and Stop writes nothing.
HttpFront::HttpFront(NewsService& service, int workers, bool log_requests, int idle_limit_ms)
    : service_(service),
      engine_(new HttpEngine(service)),
      workers_(workers > 0 ? workers : 4),
      log_requests_(log_requests),
      idle_limit_ms_(idle_limit_ms) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

HttpFront::~HttpFront() {
    if (listen_fd_ >= 0) close(listen_fd_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

// Uses only the first address getaddrinfo returns. The socket is non-blocking, so the event loop's
// accept loop can end on EAGAIN.
bool HttpFront::Bind(const std::string& host, int port, std::string* error) {
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        *error = "cannot resolve " + host;
        return false;
    }
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
        *error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        freeaddrinfo(found);
        return false;
    }
    freeaddrinfo(found);
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Reads the port back from the socket, so binding port 0 records the port the kernel chose.
    port_ = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    listen_fd_ = fd;
    return true;
}

// Only writes one byte to the pipe, a call usable from a signal handler; the event thread then
// sees the pipe readable and leaves its loop.
void HttpFront::Stop() {
    if (wake_[1] >= 0) {
        const char b = 1;
        ssize_t ignored = write(wake_[1], &b, 1);
        (void)ignored;
    }
}

// Workers start before the loop so queued connections are served at once. After the loop, done_ is
// set under the mutex and all workers are woken; each keeps taking connections until the queue is
// empty, so every handed-over connection is served before Run returns.
void HttpFront::Run() {
    std::vector<std::thread> workers;
    for (int i = 0; i < workers_; ++i) workers.emplace_back([this] { Worker(); });
    EventLoop();
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        done_ = true;
    }
    queue_cv_.notify_all();
    for (auto& t : workers) t.join();
}

void HttpFront::EventLoop() {
    // bytes is the head gathered so far, last_us the last time bytes arrived (for the idle sweep),
    // start_us the accept time (for the logged duration).
    struct Conn {
        std::string bytes;
        int64_t last_us = 0;
        int64_t start_us = 0;
    };
    std::map<int, Conn> conns;
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0 || listen_fd_ < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listen_fd_;
    epoll_ctl(ep, EPOLL_CTL_ADD, listen_fd_, &ev);
    ev.data.fd = wake_[0];
    epoll_ctl(ep, EPOLL_CTL_ADD, wake_[0], &ev);

    // Gives a connection to the workers. Removing it from epoll first means the event thread gets
    // no further events for it. p is filled from c before the map entry is erased, because c
    // refers into the map. refuse is 0 to parse, or 400 or 413 to answer without parsing.
    auto hand_over = [&](int fd, Conn& c, int refuse) {
        epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
        Pending p;
        p.fd = fd;
        p.bytes = std::move(c.bytes);
        p.refuse = refuse;
        p.start_us = c.start_us;
        conns.erase(fd);
        {
            std::lock_guard<std::mutex> lock(queue_mutex_);
            queue_.push_back(std::move(p));
        }
        queue_cv_.notify_one();
    };

    bool running = true;
    int64_t last_sweep = NowUs();
    epoll_event events[64];
    while (running) {
        // The wait is capped so the idle sweep below runs even without traffic; with the 10000 ms
        // limit the cap is min(1000, 5001) = 1000 ms.
        const int n = epoll_wait(ep, events, 64, std::min(1000, idle_limit_ms_ / 2 + 1));
        if (n < 0 && errno != EINTR) break;
        const int64_t now = NowUs();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            // The wake byte is never read; the pipe stays readable, but the loop ends after this
            // batch.
            if (fd == wake_[0]) {
                running = false;
            } else if (fd == listen_fd_) {
                // Accepts until the listening socket has none left, since several connections may
                // be waiting behind one event.
                for (;;) {
                    const int c =
                        accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c < 0) break;
                    epoll_event cev{};
                    // EPOLLRDHUP also wakes the loop when the peer closes, so recv can see the end
                    // of stream.
                    cev.events = EPOLLIN | EPOLLRDHUP;
                    cev.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                    conns[c] = Conn{std::string(), now, now};
                }
            } else {
                auto it = conns.find(fd);
                if (it == conns.end()) continue;
                Conn& c = it->second;
                char buf[8192];
                bool closed = false;
                // Reads everything available. Stopping once the buffer passes the head limit
                // bounds it to the limit plus one 8 KiB read.
                for (;;) {
                    const ssize_t got = recv(fd, buf, sizeof buf, 0);
                    if (got > 0) {
                        c.bytes.append(buf, static_cast<size_t>(got));
                        c.last_us = now;
                        if (c.bytes.size() > kMaxHeadBytes) break;
                        continue;
                    }
                    // End of stream or a real error marks the connection closed; EAGAIN only means
                    // there is nothing more for now.
                    if (got == 0)
                        closed = true;
                    else if (errno != EAGAIN && errno != EWOULDBLOCK)
                        closed = true;
                    break;
                }
                const size_t head_end = c.bytes.find("\r\n\r\n");
                const size_t head_end_lf = c.bytes.find("\n\n");
                // The head ends at the first blank line in CRLF or bare LF form, whichever comes
                // first. A missing form stays npos, so min picks the one that was found. For "GET
                // / HTTP/1.0\r\n\r\n" the CRLF form ends at 18 and the LF form is absent, so end
                // is 18.
                const size_t end =
                    std::min(head_end == std::string::npos ? head_end : head_end + 4,
                             head_end_lf == std::string::npos ? head_end_lf : head_end_lf + 2);
                // A complete head within the limit goes to a worker together with any body bytes
                // that followed it. Too many bytes with no head get 413, and a peer that closed
                // mid-head gets 400. A connection still short of a head just waits.
                if (end != std::string::npos && end <= kMaxHeadBytes) {
                    hand_over(fd, c, 0);
                } else if (c.bytes.size() > kMaxHeadBytes) {
                    hand_over(fd, c, 413);
                } else if (closed) {
                    // A peer that closed before sending anything gets no reply at all.
                    if (c.bytes.empty()) {
                        epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                        close(fd);
                        conns.erase(it);
                    } else {
                        hand_over(fd, c, 400);  // the peer ended in the middle of a head
                    }
                }
            }
        }
        // Sweeps at most every half second, or every idle_limit_ms/2 ms when that is shorter;
        // 10000 ms gives min(500000, 5000000) µs = 0.5 s.
        if (now - last_sweep > std::min<int64_t>(500000, idle_limit_ms_ * 500)) {
            last_sweep = now;
            for (auto it = conns.begin(); it != conns.end();) {
                // Only connections still gathering a head are in conns, so this closes those idle
                // for the full limit without a reply; handed-over ones are bounded by the workers'
                // poll timeouts.
                if (now - it->second.last_us >= int64_t(idle_limit_ms_) * 1000) {
                    epoll_ctl(ep, EPOLL_CTL_DEL, it->first, nullptr);
                    close(it->first);
                    it = conns.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    // Connections not yet handed over are closed here; the workers own and close all the others.
    for (auto& c : conns) close(c.first);
    close(ep);
}

void HttpFront::Worker() {
    for (;;) {
        Pending p;
        {
            std::unique_lock<std::mutex> lock(queue_mutex_);
            // Returns only once done_ is set and the queue is empty, so pending connections are
            // drained before shutdown.
            queue_cv_.wait(lock, [this] { return done_ || !queue_.empty(); });
            if (queue_.empty()) return;
            p = std::move(queue_.front());
            queue_.pop_front();
        }
        // Serve runs outside the lock, so other workers can take connections meanwhile.
        Serve(p);
    }
}

void HttpFront::Serve(Pending& p) {
    // Resetting the thread's note keeps the previous request on this worker out of this one's
    // close decision and log line.
    note = RequestNote();
    // Blocking from here on; every wait is bounded by poll with the idle limit.
    fcntl(p.fd, F_SETFL, fcntl(p.fd, F_GETFL) & ~O_NONBLOCK);
    // Refusals are answered without the library, as a fixed HTTP/1.0 reply; 413 gives "HTTP/1.0
    // 413 Payload Too Large" with the 10-byte body "too large\n". Then the drain-and-close path
    // gives the peer a chance to read it.
    if (p.refuse) {
        const std::string body = p.refuse == 413 ? "too large\n" : "bad request\n";
        char head[160];
        std::snprintf(head, sizeof head,
                      "HTTP/1.0 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n"
                      "Connection: close\r\n\r\n",
                      p.refuse, Reason(p.refuse), body.size());
        SendAll(p.fd, head + body, idle_limit_ms_);
        CloseAfterRefusal(p.fd);
        note.status = p.refuse;
        note.bytes = body.size();
    } else {
        // The engine's whole reply is collected in the stream and sent in one call. A noted status
        // of 400 or more closes through the drain, as the body may be unread; lower values,
        // including 0, close directly.
        ConnectionStream stream(p.fd, std::move(p.bytes), idle_limit_ms_);
        engine_->ServeStream(stream);
        SendAll(p.fd, stream.output(), idle_limit_ms_);
        if (note.status >= 400)
            CloseAfterRefusal(p.fd);
        else
            close(p.fd);
    }
    if (!log_requests_) return;
    // The duration runs from accept to after the close, in whole milliseconds; the time stamp uses
    // local time, so the process's TZ applies.
    const int64_t ms = (NowUs() - p.start_us) / 1000;
    char when[32];
    const time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    char line[512];
    // Fields are time, path (first 200 bytes), uid (first 8), status, body bytes and duration.
    // snprintf returns the untruncated length, so an overlong line is cut to 511 bytes.
    const int len = std::snprintf(line, sizeof line, "%s %s %s %d %zu %lldms\n", when,
                                  Printable(note.path, 200).c_str(), Printable(note.uid, 8).c_str(),
                                  note.status, note.bytes, static_cast<long long>(ms));
    if (len > 0) {
        ssize_t ignored = write(2, line, std::min(static_cast<size_t>(len), sizeof line - 1));
        (void)ignored;
    }
}
