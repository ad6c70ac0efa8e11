// HTTP/1.0 over one TCP connection per request: request-head framing and reading the whole
// reply. Used by the news fetch thread and the feed fetch; any thread.
#pragma once
#include <cstddef>
#include <string>

#include "net/socket.h"

// Reads until the peer closes, a wait for data passes `idle_limit_ms` (3 s) or `max_bytes`
// (16 MiB) have arrived (a peer that never stops must not exhaust memory). Returns the number of
// bytes received and sets *reply, or -1 when nothing was received (*reply untouched). The reply
// text ends at the first zero byte received; the bytes after it are still read and counted.
constexpr size_t kMaxReplyBytes = 16u << 20;
long long ReceiveAll(SocketHandle socket, std::string* reply, int idle_limit_ms = 3000,
                     size_t max_bytes = kMaxReplyBytes);

// "POST " + target + " HTTP/1.0" head with Host, User-Agent, Content-type and Content-length,
// then the empty line and the body. `target` is the path and query, or the absolute
// "http://host/path?query" when going through a proxy.
std::string BuildPostRequest(const std::string& target, const std::string& host,
                             const std::string& body);
// "GET " + target + " HTTP/1.0" head with Host, User-Agent and the caller's extra header lines,
// then the empty line. `extra_headers` holds lines separated by "\n" or "\r\n" (the last one
// may lack its line end); each is written with CR LF, empty ones are dropped.
std::string BuildGetRequest(const std::string& target, const std::string& host,
                            const std::string& extra_headers = std::string());
