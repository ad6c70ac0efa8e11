// Fuzz target for ConvertCharset and EncodeUtf8: any bytes between pairs of character sets
// the documents and feeds name, checking the status rules and that a result always fits the
// work buffer. Single-threaded; libFuzzer drives it.
//
// Input: byte 0 and byte 1 pick the source and target character set; the rest is converted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doc/text_decode.h"

namespace {

const char* const kCharsets[] = {
    "utf-8",    "windows-1257", "iso-8859-13", "iso-8859-1",      "windows-1251", "koi8-r",
    "utf-16",   "utf-16le",     "utf-32",      "shift_jis",       "gb18030",      "iso-2022-jp",
    "us-ascii", "big5",         "euc-kr",      "no-such-charset",
};
constexpr size_t kCount = sizeof kCharsets / sizeof *kCharsets;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const char* from = kCharsets[data[0] % kCount];
    const char* to = kCharsets[data[1] % kCount];
    const char* input = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2;

    std::string out = "untouched";
    const int32_t status = ConvertCharset(input, n, &out, from, to);
    if (status == 1) {
        Check(out.size() <= 2 * n + 8);
        Check(std::memchr(out.data(), 0, out.size()) == nullptr);
    } else {
        Check(out == "untouched");
        Check(status == -1 || status == -2 || status > 0);
    }

    if (n >= 4) {
        uint32_t cp;
        std::memcpy(&cp, input, 4);
        char utf8[4];
        char* end = EncodeUtf8(utf8, cp);
        Check((end == nullptr) == (cp > 0x10FFFF));
        if (end) {
            const size_t length = size_t(end - utf8);
            Check(length == (cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u));
            std::string converted;
            Check(ConvertCharset(utf8, length, &converted, "utf-8", "windows-1257") == 1);
        }
    }
    return 0;
}
