// Address texts to IPv4 endpoints, with a per-run cache. Start-up resolves the first hop with
// it; the feed fetches of the RSS thread and of the channel-adding threads resolve feed
// addresses. Any thread may call these: the cache has its own lock, taken only around its
// look-up and append, never across a name look-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Endpoint {
    uint16_t family = 0;  // 2 (AF_INET) when resolved
    uint16_t port = 0;    // host byte order
    uint8_t address[4] = {0, 0, 0, 0};
};

constexpr uint16_t kEndpointFamilyInet = 2;  // AF_INET on every platform we build for

// Resolves "host", "host:port", "http://host:port/path" ... Returns 1 and fills *endpoint, or 0
// with *endpoint all zero. A text already in the cache (compared case-sensitively) is not
// looked up again. The port is the number after the port colon (80 when it reads as 0),
// otherwise the scheme's default: 443 "https://", 21 "ftp://", 22 "ftps://", else 80. A dotted
// IPv4 address is taken as it stands; anything else goes through the host look-up. A port
// outside 1..65535 cannot be resolved.
int ResolveEndpoint(const std::string& address_text, Endpoint* endpoint);
// Forgets every cached text (start-up calls it before the first resolution).
void ClearEndpointCache();

// The name look-up ResolveEndpoint uses: host name -> first IPv4 address. The platform layer
// provides the default (net/socket_*.cpp); tests replace it to count look-ups.
using HostLookup = bool (*)(const std::string& host, uint8_t address[4]);
void SetHostLookup(HostLookup lookup);  // nullptr restores the default
bool DefaultHostLookup(const std::string& host, uint8_t address[4]);

// True when `host` is four decimal numbers 0..255 joined by dots (no look-up needed); fills
// `address`.
bool ParseDottedIpv4(const std::string& host, uint8_t address[4]);
