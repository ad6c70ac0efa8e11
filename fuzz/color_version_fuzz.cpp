// Fuzz target for the colour and version readers: any text, checking the readers against the
// forms the documents use (six hex digits, dotted numbers). Single-threaded; libFuzzer drives it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doc/text_decode.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();

    const uint32_t color = ParseColor(c);
    const size_t n = std::strlen(c);
    bool six_digits = n == 6;
    for (size_t i = 0; six_digits && i < 6; ++i) six_digits = IsHex(c[i]);
    if (six_digits) {
        unsigned rgb = 0;
        std::sscanf(c, "%6x", &rgb);
        Check(color == (((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)));
    }

    uint16_t version[4] = {1, 1, 1, 1};
    ParseVersion(c, version);
    if (n == 0) Check(version[0] == 0 && version[1] == 0 && version[2] == 0 && version[3] == 0);
    const uint64_t value = VersionValue(version);
    for (int i = 0; i < 4; ++i) Check(uint16_t(value >> (48 - 16 * i)) == version[i]);
    return 0;
}
