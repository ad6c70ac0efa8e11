// Readers of colour values (RRGGBB text to COLORREF) and of version numbers ("a.b.c.d" to four
// 16-bit words). Pure functions; any thread, no lock.
#include <cstring>

#include "doc/markup.h"
#include "doc/text_decode.h"

uint32_t ParseColor(const char* text) {
    if (!text) return 0;
    const long long n = (long long)std::strlen(text);
    if (n == 0) return 0;
    uint32_t value = 0;
    // Pairs are read from the last towards the first, each pair in text order, so that the
    // RRGGBB of the documents comes out as the 0x00BBGGRR the painting code needs.
    for (long long at = n == 1 ? 0 : n - 2; at >= 0; at += (at % 2 == 0) ? 1 : -3) {
        if (at >= n) continue;  // the step after position 0 of a one-character text
        const char c = text[at];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint32_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint32_t(c - 'A' + 10);
        } else {
            continue;
        }
        value = value * 16 + digit;
    }
    return value;
}

void ParseVersion(const char* text, uint16_t version[4]) {
    for (int i = 0; i < 4; ++i) version[i] = 0;
    if (!text || !*text) return;
    version[0] = uint16_t(uint32_t(TextToInt(text)));
    const char* at = text;
    for (int i = 1; i < 4; ++i) {
        at = std::strchr(at, '.');
        if (!at || !at[1]) return;
        ++at;
        version[i] = uint16_t(uint32_t(TextToInt(at)));
    }
}

uint64_t VersionValue(const uint16_t version[4]) {
    return (uint64_t(version[0]) << 48) | (uint64_t(version[1]) << 32) |
           (uint64_t(version[2]) << 16) | uint64_t(version[3]);
}
