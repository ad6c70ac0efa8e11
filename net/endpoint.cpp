// Endpoint resolution and its cache. The cache maps the caller's exact text to its endpoint and
// lives from start-up to shutdown; g_cache_mutex guards it. The look-up hook is an atomic
// pointer so tests can swap it while other threads resolve. A name look-up runs without the
// lock, so one slow name server does not stall every other fetching thread.
#include "net/endpoint.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_cache_mutex;
std::unordered_map<std::string, Endpoint> g_cache;
std::atomic<HostLookup> g_host_lookup{nullptr};

// atoi's reading (leading blanks, a sign, digits) without its undefined overflow: the value
// saturates, which the range check then refuses.
long long ReadDecimal(const std::string& text, size_t pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value < 1000000) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return negative ? -value : value;
}

bool FindCached(const std::string& text, Endpoint* endpoint) {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    auto it = g_cache.find(text);
    if (it == g_cache.end()) return false;
    *endpoint = it->second;
    return true;
}

}  // namespace

bool ParseDottedIpv4(const std::string& host, uint8_t address[4]) {
    uint8_t parts[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= host.size() || host[pos] != '.') return false;
            ++pos;
        }
        size_t digits = 0;
        int value = 0;
        while (pos < host.size() && host[pos] >= '0' && host[pos] <= '9' && digits < 3) {
            value = value * 10 + (host[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        parts[i] = static_cast<uint8_t>(value);
    }
    if (pos != host.size()) return false;
    for (int i = 0; i < 4; ++i) address[i] = parts[i];
    return true;
}

int ResolveEndpoint(const std::string& address_text, Endpoint* endpoint) {
    *endpoint = Endpoint();
    if (FindCached(address_text, endpoint)) return 1;

    std::string text = address_text;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // The colon of "scheme://" is no port colon; the port colon is then the next one.
    size_t colon = text.find(':');
    if (colon != std::string::npos && colon + 1 < text.size() && text[colon + 1] == '/') {
        colon = text.find(':', colon + 1);
    }

    long long port = 80;
    if (text.find("https://") != std::string::npos) {
        port = 443;
    } else if (text.find("ftp://") != std::string::npos) {
        port = 21;
    } else if (text.find("ftps://") != std::string::npos) {
        port = 22;
    }
    if (colon != std::string::npos) {
        port = ReadDecimal(text, colon + 1);
        if (port == 0) port = 80;
        text.resize(colon);
    }
    // Connecting to a truncated port number would silently reach some other service.
    if (port < 1 || port > 65535) return 0;

    size_t slashes = text.find("//");
    if (slashes != std::string::npos) text.erase(0, slashes + 2);
    size_t slash = text.find('/');
    if (slash != std::string::npos) text.resize(slash);

    Endpoint resolved;
    if (!ParseDottedIpv4(text, resolved.address)) {
        if (text.empty()) return 0;
        HostLookup lookup = g_host_lookup.load();
        if (!lookup) lookup = DefaultHostLookup;
        if (!lookup(text, resolved.address)) return 0;
    }
    resolved.family = kEndpointFamilyInet;
    resolved.port = static_cast<uint16_t>(port);

    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        // Another thread may have resolved the same text meanwhile; its entry stands.
        g_cache.emplace(address_text, resolved);
    }
    *endpoint = resolved;
    return 1;
}

void ClearEndpointCache() {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    g_cache.clear();
}

void SetHostLookup(HostLookup lookup) {
    g_host_lookup.store(lookup);
}
