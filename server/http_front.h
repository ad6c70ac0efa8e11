// The server's network side: one event thread accepts connections and gathers each request
// head (at most 16 KiB, closing a connection idle for 10 s); worker threads then let
// cpp-httplib parse and route the request, read its body (at most 64 KiB), call the news
// service and write the reply, after which the connection is closed (HTTP/1.0: one request
// per connection). One line per request goes to stderr. Start, Run and Stop may be called
// from different threads; Stop is safe in a signal handler.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/news_service.h"

constexpr size_t kMaxHeadBytes = 16 * 1024;
constexpr size_t kMaxBodyBytes = 64 * 1024;
constexpr int kIdleLimitMs = 10000;

class HttpEngine;

class HttpFront {
   public:
    // `idle_limit_ms`: how long a connection may send nothing before it is closed.
    HttpFront(NewsService& service, int workers, bool log_requests = true,
              int idle_limit_ms = kIdleLimitMs);
    ~HttpFront();

    // Binds the listening socket (port 0: any free port); false with a reason.
    bool Bind(const std::string& host, int port, std::string* error);
    int port() const { return port_; }
    // Serves until Stop; returns when every worker has finished.
    void Run();
    void Stop();

    // A connection whose head has been gathered (or refused); worker threads take these.
    struct Pending {
        int fd = -1;
        std::string bytes;
        int refuse = 0;  // 0, or the status to answer without parsing (400, 413)
        int64_t start_us = 0;
    };

   private:
    void EventLoop();
    void Worker();
    void Serve(Pending& p);

    NewsService& service_;
    std::unique_ptr<HttpEngine> engine_;
    int workers_;
    bool log_requests_;
    int idle_limit_ms_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::deque<Pending> queue_;
    bool done_ = false;
};
