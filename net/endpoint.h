// Address texts to IPv4 endpoints, with a per-run cache (guarded by its own lock; any thread).
#pragma once
#include <cstdint>
#include <string>

struct Endpoint {
    uint16_t family = 0;      // 2 (AF_INET) when resolved
    uint16_t port = 0;        // host byte order
    uint8_t address[4] = {0, 0, 0, 0};
};

// Resolves "host", "host:port", "http://host:port/path" ... Returns 1 and fills *endpoint, or 0
// with *endpoint all zero. A text already in the cache (compared case-sensitively) is not
// looked up again.
int ResolveEndpoint(const std::string& address_text, Endpoint* endpoint);
void ClearEndpointCache();

// The name look-up ResolveEndpoint uses: host name -> first IPv4 address. The platform layer
// provides the default (net/socket_*.cpp); tests replace it to count look-ups.
using HostLookup = bool (*)(const std::string& host, uint8_t address[4]);
void SetHostLookup(HostLookup lookup);  // nullptr restores the default
bool DefaultHostLookup(const std::string& host, uint8_t address[4]);
