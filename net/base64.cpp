// Base64 decoding of the news server's "headlines" content and the matching encoder.
// Pure functions over caller-owned buffers; safe on any thread without a lock.
#include "net/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanks(const char* p) {
    while (*p && IsBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace

int Base64Decode(const char* text, uint8_t* out, size_t capacity) {
    if (!text) return -1;
    int state = 0;       // characters taken of the current group of four
    unsigned bits = 0;   // bits of the current group not yet written
    size_t written = 0;
    const char* p = text;
    for (; *p && *p != '='; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsBlank(c)) continue;
        int v = SextetOf(c);
        if (v < 0) return -1;
        if (state == 0) {
            bits = static_cast<unsigned>(v);
            state = 1;
            continue;
        }
        if (written >= capacity) return -1;
        if (state == 1) {
            out[written++] = static_cast<uint8_t>((bits << 2) | (v >> 4));
            bits = v & 0x0F;
            state = 2;
        } else if (state == 2) {
            out[written++] = static_cast<uint8_t>((bits << 4) | (v >> 2));
            bits = v & 0x03;
            state = 3;
        } else {
            out[written++] = static_cast<uint8_t>((bits << 6) | v);
            bits = 0;
            state = 0;
        }
    }
    if (*p == 0) return state == 0 ? static_cast<int>(written) : -1;

    // At the first "=".
    if (state == 0 || state == 1) return -1;
    if (state == 2) {
        p = SkipBlanks(p + 1);
        if (*p != '=') return -1;
    }
    p = SkipBlanks(p + 1);
    if (*p != 0) return -1;
    // Padding is only sound when the dropped low bits were zero; anything else is a text
    // that no encoder wrote.
    if (bits != 0) return -1;
    return static_cast<int>(written);
}

std::string Base64Encode(const void* bytes, size_t length, size_t line_length,
                         const char* line_end) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string flat;
    flat.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        flat += kAlphabet[(v >> 18) & 63];
        flat += kAlphabet[(v >> 12) & 63];
        flat += kAlphabet[(v >> 6) & 63];
        flat += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        uint32_t v = in[i] << 16;
        flat += kAlphabet[(v >> 18) & 63];
        flat += kAlphabet[(v >> 12) & 63];
        flat += "==";
    } else if (length - i == 2) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        flat += kAlphabet[(v >> 18) & 63];
        flat += kAlphabet[(v >> 12) & 63];
        flat += kAlphabet[(v >> 6) & 63];
        flat += '=';
    }
    if (line_length == 0 || flat.size() <= line_length) return flat;
    std::string lines;
    for (size_t at = 0; at < flat.size(); at += line_length) {
        if (at) lines += line_end;
        lines.append(flat, at, line_length);
    }
    return lines;
}
