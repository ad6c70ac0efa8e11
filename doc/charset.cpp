// UTF-8 encoding of one code point and iconv conversion between character sets. Used by the
// reference decoding, the feed conversion and the RSS thread; each call opens and closes its
// own converter, so any thread may call it without a lock.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <iconv.h>

#include "doc/text_decode.h"

char* EncodeUtf8(char* out, uint32_t cp) {
    auto tail = [](uint32_t bits) { return char(0x80 | (bits & 0x3F)); };
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = tail(cp);
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = tail(cp >> 6);
        *out++ = tail(cp);
    } else if (cp <= 0x10FFFF) {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = tail(cp >> 12);
        *out++ = tail(cp >> 6);
        *out++ = tail(cp);
    } else {
        return nullptr;
    }
    return out;
}

namespace {

// Closes the converter and frees the work buffer on every path out of ConvertCharset.
struct Conversion {
    iconv_t cd = iconv_t(-1);
    char* buffer = nullptr;
    ~Conversion() {
        if (cd != iconv_t(-1)) iconv_close(cd);
        std::free(buffer);
    }
};

}  // namespace

int32_t ConvertCharset(const char* input, size_t n, std::string* out, const char* from,
                       const char* to) {
    if (!input) n = 0;
    // The result may take 2n+8 bytes; one more keeps room for the terminator even then.
    if (n > (SIZE_MAX - 9) / 2) return -2;
    const size_t space = 2 * n + 8;
    Conversion c;
    c.buffer = static_cast<char*>(std::calloc(space + 1, 1));
    if (!c.buffer) return ENOMEM;
    if (!from || !to) return -1;
    c.cd = iconv_open(to, from);
    if (c.cd == iconv_t(-1)) return -1;

    // iconv's input pointer is char** on glibc and const char** elsewhere; it never writes
    // through it, so the cast is safe.
    char* in = const_cast<char*>(input);
    size_t in_left = n;
    char* o = c.buffer;
    size_t out_left = space;
    while (in_left > 0) {
        if (iconv(c.cd, &in, &in_left, &o, &out_left) != size_t(-1)) break;
        const int error = errno;
        if (error == EILSEQ || error == EINVAL) {
            // One '?' per byte the converter could not take, counted against the space.
            if (out_left == 0) return -2;
            *o++ = '?';
            --out_left;
            ++in;
            --in_left;
            continue;
        }
        if (error == E2BIG) return -2;
        return error > 0 ? error : EIO;
    }
    // Callers take the result as a zero-terminated text: an embedded zero byte ends it.
    const size_t converted = size_t(o - c.buffer);
    const void* zero = std::memchr(c.buffer, 0, converted);
    out->assign(c.buffer, zero ? size_t(static_cast<const char*>(zero) - c.buffer) : converted);
    return 1;
}
