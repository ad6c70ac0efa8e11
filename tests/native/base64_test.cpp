// Base64Decode's acceptance rules and the encoder's line form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"

namespace {

// One row of the decode table. The capacity defaults to 64, so most rows give only four fields;
// the last three rows set it to test exact fit, one byte short and no room.
struct DecodeCase {
    const char* name;
    const char* text;
    int result;            // bytes written or -1
    const char* decoded;   // when result >= 0
    size_t capacity = 64;
};

TEST(Base64Decode, GoodAndBadInputs) {
    const DecodeCase cases[] = {
        {"empty", "", 0, ""},
        {"one group", "TWFu", 3, "Man"},
        {"two groups", "TWFuTWFu", 6, "ManMan"},
        {"two pads", "TWE=", 2, "Ma"},
        {"one pad", "TQ==", 1, "M"},
        {"line breaks anywhere", "TW\r\nFu\nTW\tF u", 6, "ManMan"},
        {"blank between the pads", "TQ= \n=", 1, "M"},
        {"blanks after the padding", "TWE= \r\n", 2, "Ma"},
        {"leading blanks", " \v\fTWFu", 3, "Man"},
        {"whole alphabet", "+/+/", 3, "\xfb\xff\xbf"},
        {"incomplete last group", "TWF", -1, nullptr},
        {"single character", "T", -1, nullptr},
        {"pad in state 0", "TWFu=", -1, nullptr},
        {"pad in state 1", "T===", -1, nullptr},
        {"two characters and one pad", "TQ=", -1, nullptr},
        {"two characters, pad, other", "TQ=A", -1, nullptr},
        {"text after the padding", "TWE=TWFu", -1, nullptr},
        {"third pad", "TQ===", -1, nullptr},
        {"leftover bits after one pad", "TWF=", -1, nullptr},
        {"leftover bits after two pads", "TR==", -1, nullptr},
        {"character outside the alphabet", "TW-u", -1, nullptr},
        {"url-safe alphabet", "TW_u", -1, nullptr},
        {"high byte", "TW\xc3u", -1, nullptr},
        {"output exactly fills", "TWFu", 3, "Man", 3},
        {"output one byte short", "TWFu", -1, nullptr, 2},
        {"no room at all", "TQ==", -1, nullptr, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is 8 bytes longer than the capacity and filled with 0xAA, so any write past
        // the capacity shows up as a changed guard byte. Even with capacity 0 it has 8 bytes, so
        // out.data() is not null.
        std::vector<uint8_t> out(c.capacity + 8, 0xAA);
        int n = Base64Decode(c.text, out.data(), c.capacity);
        EXPECT_EQ(n, c.result);
        // Contents are compared only when the count matches. A wrong or negative n would make
        // out.begin() + n point outside the buffer.
        if (c.result >= 0 && n == c.result) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.decoded);
        }
        // Nothing is ever written at or past the capacity.
        for (size_t i = c.capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAA) << i;
    }
    // A null text with a null buffer and zero capacity must fail, not decode as empty.
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 0), -1);
}

TEST(Base64Encode, LinesOf76RoundTrip) {
    std::string bytes;
    // The cast wraps i * 37 modulo 256. Because 37 is odd, the 200 bytes are all different and
    // include high values.
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i * 37);
    std::string text = Base64Encode(bytes.data(), bytes.size());
    // 200 bytes: 268 characters, so three full lines and one of 40, no final line end.
    ASSERT_EQ(text.size(), 268u + 3u);
    EXPECT_EQ(text.find('\n'), 76u);
    // Each full line is 76 characters plus '\n', so the third break is at 3 * 77 - 1 = 230. That
    // leaves 268 - 228 = 40 characters after it.
    EXPECT_EQ(text.rfind('\n'), 3 * 77u - 1);
    EXPECT_NE(text.back(), '\n');
    std::vector<uint8_t> back(bytes.size());
    // The capacity is exactly 200, so the decoder must skip the line breaks and still fit the
    // output exactly.
    ASSERT_EQ(Base64Decode(text.c_str(), back.data(), back.size()), 200);
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    // Short inputs get '=' padding and no line break, and empty input gives an empty string.
    EXPECT_EQ(Base64Encode("Ma", 2), "TWE=");
    EXPECT_EQ(Base64Encode("M", 1), "TQ==");
    EXPECT_EQ(Base64Encode("", 0), "");
}

}  // namespace
