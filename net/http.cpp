// Reading a whole HTTP/1.0 reply and framing request heads. No shared state: each call works on
// the caller's socket and texts, on the caller's thread (the news fetch thread, the RSS thread,
// the channel-adding threads).
#include "net/http.h"

#include <cstring>
#include <utility>

namespace {
constexpr int kChunkBytes = 1023;  // asked for per receive call
const char kLineEnd[] = "\r\n";
}  // namespace

// Loops until the wait does not return 1, a receive gives 0 or less, or total reaches max_bytes.
// Returns every byte received, but *reply holds only the text before the first zero byte; -1 with
// *reply untouched when nothing arrived.
long long ReceiveAll(SocketHandle socket, std::string* reply, int idle_limit_ms, size_t max_bytes) {
    std::string text;
    bool text_ended = false;
    size_t total = 0;
    char chunk[kChunkBytes];
    while (total < max_bytes) {
        if (SocketWaitReadable(socket, idle_limit_ms) != 1) break;
        size_t room = max_bytes - total;
        // Clamps each receive to the room left, so total cannot pass max_bytes; with max_bytes
        // 1500, the first call asks 1023 and the second 477.
        int capacity =
            room < static_cast<size_t>(kChunkBytes) ? static_cast<int>(room) : kChunkBytes;
        int received = SocketReceive(socket, chunk, capacity);
        if (received <= 0) break;
        // After a zero byte, later chunks still count toward total but are not appended.
        if (!text_ended) {
            const void* zero = std::memchr(chunk, 0, static_cast<size_t>(received));
            size_t usable = zero ? static_cast<size_t>(static_cast<const char*>(zero) - chunk)
                                 : static_cast<size_t>(received);
            text.append(chunk, usable);
            text_ended = zero != nullptr;
        }
        total += static_cast<size_t>(received);
    }
    if (total == 0) return -1;
    *reply = std::move(text);
    return static_cast<long long>(total);
}

namespace {
// The request line and the two header lines every request carries.
std::string RequestHead(const char* method, const std::string& target, const std::string& host,
                        size_t room) {
    std::string request;
    // The caller's room estimate sizes the buffer once for what it appends after the head.
    request.reserve(target.size() + host.size() + room + 64);
    request += method;
    request += ' ';
    request += target;
    request += " HTTP/1.0";
    request += kLineEnd;
    request += "Host: ";
    request += host;
    request += kLineEnd;
    request += "User-Agent: Marquella";
    request += kLineEnd;
    return request;
}
}  // namespace

std::string BuildPostRequest(const std::string& target, const std::string& host,
                             const std::string& body) {
    // The 96 extra bytes cover the two content headers appended next.
    std::string request = RequestHead("POST", target, host, body.size() + 96);
    request += "Content-type: application/x-www-form-urlencoded";
    request += kLineEnd;
    request += "Content-length: ";
    request += std::to_string(body.size());
    request += kLineEnd;
    // The blank line ends the head; the body follows unchanged.
    request += kLineEnd;
    request += body;
    return request;
}

std::string BuildGetRequest(const std::string& target, const std::string& host,
                            const std::string& extra_headers) {
    std::string request = RequestHead("GET", target, host, extra_headers.size());
    size_t start = 0;
    // Splits on '\n', drops one trailing '\r' and skips empty lines, ending each line with CRLF;
    // "A: 1\r\n\nB: 2" yields "A: 1\r\n" and "B: 2\r\n".
    while (start < extra_headers.size()) {
        size_t end = extra_headers.find('\n', start);
        if (end == std::string::npos) end = extra_headers.size();
        size_t line_end = end;
        if (line_end > start && extra_headers[line_end - 1] == '\r') --line_end;
        if (line_end > start) {
            request.append(extra_headers, start, line_end - start);
            request += kLineEnd;
        }
        start = end + 1;
    }
    // Ends the head; a GET carries no body.
    request += kLineEnd;
    return request;
}
