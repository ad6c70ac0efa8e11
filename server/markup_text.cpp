// Windows-1257 conversion and markup escaping for the news server's documents. The code-page
// tables are built once from iconv on first use (a function-local static, so any thread).
#include "server/markup_text.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace {

// Both directions of Windows-1257: to_byte maps code points 0x80 and up to their byte, and to_code
// maps each byte to its code point.
struct Cp1257Table {
    std::unordered_map<uint32_t, uint8_t> to_byte;  // code points 0x80 and up
    std::array<uint32_t, 256> to_code{};            // 0 where the byte is undefined
};

// Built once by asking iconv about each high byte in turn. If iconv cannot open the code page,
// only ASCII maps and every other character counts as having no byte.
const Cp1257Table& Table() {
    static const Cp1257Table table = [] {
        Cp1257Table t;
        for (int b = 0; b < 128; ++b) t.to_code[b] = static_cast<uint32_t>(b);
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1257");
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;
        for (int b = 128; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[8] = {0};
            char* ip = &in;
            char* op = reinterpret_cast<char*>(out);
            size_t il = 1, ol = sizeof out;
            // Resets the conversion state so each byte is converted on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
            // Keeps only bytes that convert to exactly one UTF-32 unit; undefined bytes keep 0 in
            // to_code and get no to_byte entry.
            if (sizeof out - ol != 4) continue;
            uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
            t.to_code[b] = cp;
            t.to_byte.emplace(cp, static_cast<uint8_t>(b));
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// Next code point of UTF-8 text at *pos; 0xFFFFFFFF for an invalid byte (which is consumed).
uint32_t NextCodePoint(const std::string& s, size_t* pos) {
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused outright, since they could only start
    // overlong or out-of-range sequences.
    const unsigned char c = static_cast<unsigned char>(s[*pos]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++*pos;
        return c;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
        extra = 3, cp = c & 0x07;
    } else {
        ++*pos;
        return 0xFFFFFFFF;
    }
    // All continuation bytes must lie inside the string. A 3-byte lead at pos 0 in a 2-byte string
    // gives 0 + 2 >= 2, so the lead is rejected.
    if (*pos + extra >= s.size()) {
        ++*pos;
        return 0xFFFFFFFF;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char d = static_cast<unsigned char>(s[*pos + i]);
        if ((d & 0xC0) != 0x80) {
            ++*pos;
            return 0xFFFFFFFF;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    const uint32_t min[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates; E0 80 80 decodes to 0, below
    // the 0x800 minimum for three bytes. Each failure consumes only the lead byte, so decoding
    // resumes at the next byte.
    if (cp < min[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*pos;
        return 0xFFFFFFFF;
    }
    *pos += 1 + extra;
    return cp;
}

// ASCII whitespace plus no-break space, all collapsed alike by MarkupText.
bool IsSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\v' || cp == '\f' ||
           cp == 0xA0;
}

}  // namespace

// Byte for a code point in Windows-1257, or -1 when it has none; ASCII passes through without the
// table.
int Cp1257Byte(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<int>(code_point);
    const auto& map = Table().to_byte;
    auto it = map.find(code_point);
    return it == map.end() ? -1 : it->second;
}

// Produces escaped Windows-1257 text. Whitespace runs become one space and are dropped at both
// ends, invalid UTF-8 becomes '?', and characters without a byte become decimal references, such
// as U+2603 as "&#9731;". max_chars counts characters, with an entity counting as one; 0 means no
// limit.
std::string MarkupText(const std::string& utf8, size_t max_chars) {
    std::string out;
    out.reserve(utf8.size() + 16);
    size_t pos = 0, chars = 0;
    bool pending_space = false;
    while (pos < utf8.size()) {
        uint32_t cp = NextCodePoint(utf8, &pos);
        if (cp == 0xFFFFFFFF) cp = '?';
        if (IsSpace(cp)) {
            pending_space = !out.empty();
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) continue;  // other control characters carry nothing
        // Stops before a character that would not fit together with its pending space. With
        // max_chars 3, "ab cd" stops at c because 2 + 1 >= 3, giving "ab".
        if (max_chars && chars + (pending_space ? 1 : 0) >= max_chars) break;
        if (pending_space) {
            out += ' ';
            ++chars;
            pending_space = false;
        }
        ++chars;
        switch (cp) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
        }
        const int b = Cp1257Byte(cp);
        if (b >= 0) {
            out += static_cast<char>(b);
        } else {
            out += "&#" + std::to_string(cp) + ";";
        }
    }
    return out;
}

// Unescaped variant that fails, leaving out empty, if the text contains < or >. Tabs become
// spaces; other control characters, invalid UTF-8 and characters without a byte become '?'.
bool RawText(const std::string& utf8, std::string* out) {
    out->clear();
    std::string text;
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp = NextCodePoint(utf8, &pos);
        if (cp == '<' || cp == '>') return false;
        if (cp == 0xFFFFFFFF || cp < 0x20) cp = cp == '\t' ? ' ' : '?';
        const int b = Cp1257Byte(cp);
        text += b >= 0 ? static_cast<char>(b) : '?';
    }
    *out = std::move(text);
    return true;
}

std::string SafeLink(const std::string& link) {
    size_t start = 0, end = link.size();
    while (start < end && (link[start] == ' ' || link[start] == '\t' || link[start] == '\r' ||
                           link[start] == '\n'))
        ++start;
    while (end > start && (link[end - 1] == ' ' || link[end - 1] == '\t' || link[end - 1] == '\r' ||
                           link[end - 1] == '\n'))
        --end;
    std::string url = link.substr(start, end - start);
    auto starts_with_ci = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts_with_ci("http://") && !starts_with_ci("https://")) return std::string();
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '"' || c == '\'' || c == '`' ||
            c == '\\') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Undefined bytes become '?', while byte 0 maps to itself. Code points below 0x800 take two UTF-8
// bytes and the rest three.
std::string Cp1257ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        uint32_t cp = Table().to_code[c];
        if (cp == 0 && c != 0) cp = '?';
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
