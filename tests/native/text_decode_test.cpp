// Tests of the text clean-ups (CDATA, tags, references), UTF-8 encoding, iconv conversion
// and the colour and version readers. The clean-ups are also checked against literal
// "search again from the beginning" versions of their rules on generated texts, since the
// real ones take shortcuts to stay linear.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

#include "doc/text_decode.h"

namespace {

// Shows bytes outside printable ASCII as \xNN, so failures are readable.
std::string Visible(const std::string& s) {
    std::string out;
    char hex[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

struct DecodeCase {
    const char* input;
    int strip_cdata, decode_entities, strip_tags;
    const char* expected;
};

TEST(DecodeText, PassesAndFlags) {
    const DecodeCase cases[] = {
        // Entities only, as headline runs are decoded.
        {"Tom &amp; Jerry", 0, 1, 0, "Tom & Jerry"},
        {"&amp;lt;b&amp;gt;", 0, 1, 0, "<b>"},
        {"&amp;amp;", 0, 1, 0, "&"},
        {"&amp;amp;amp;amp;", 0, 1, 0, "&"},
        {"&quot;x&quot; &apos;y&apos;&nbsp;z", 0, 1, 0, "\"x\" 'y' z"},
        {"&#257;", 0, 1, 0, "\xE2"},
        {"&#x101;", 0, 1, 0, "\xE2"},
        {"&amp;#257;", 0, 1, 0, "\xE2"},
        {"&#8364;", 0, 1, 0, "\x80"},
        {"&#19990;", 0, 1, 0, "?"},
        {"&#65;&#x42;C", 0, 1, 0, "ABC"},
        {"&#0065;", 0, 1, 0, "A"},
        {"&#65abc;", 0, 1, 0, "A"},  // "%u" ignores what follows the digits
        {"&# 65;", 0, 1, 0, "A"},    // and skips leading blanks
        {"&#+65;", 0, 1, 0, "A"},
        {"&#x0x41;", 0, 1, 0, "A"},  // "%x" takes a 0x prefix
        {"&#xD800;", 0, 1, 0, "?"},  // a surrogate is encoded, then refused by iconv
        {"&#1114111;", 0, 1, 0, "?"},
        {"&#38;#65;", 0, 1, 0, "A"},   // the new '&' begins a reference
        {"&&#35;65;", 0, 1, 0, "A"},   // the new '#' completes one that begins before it
        {"&#38;amp;", 0, 1, 0, "&"},   // needs a second pass
        {"&#x&#52;1;", 0, 1, 0, "A"},  // left in the first pass, whole in the second
        // Found by fuzzing: in the second pass the reference at 4 becomes '&' and completes
        // "&#8;", which leaves the one at 0 reading "85" + 0x08 + ';'. That one was left in
        // place earlier in the same pass (too long then), so it stays.
        {"&#85&#38\xC8\x9E\x92"
         "8&a&apE&#38;;#8;",
         0, 1, 0, "&#85\x08"},
        // Within a step every search starts again from the beginning, so a new reference is
        // taken before a later step of the pass can change the text around it.
        {"&#65&amp;amp;;", 0, 1, 0, "A"},
        {"&&#35;65&#38;lt;;", 0, 1, 0, "Alt;;"},
        {"&#38;lt;", 0, 1, 0, "<"},
        {"&#59;", 0, 1, 0, ";"},
        {"&lt;![CDATA[x]]&gt;", 0, 1, 0, "<![CDATA[x]]>"},  // decoding comes last
        {"a&b; c", 0, 1, 0, "a&b; c"},
        {"&AMP;", 0, 1, 0, "&AMP;"},
        // CDATA markers.
        {"<![CDATA[A &amp; B]]>", 1, 1, 0, "A & B"},
        {"<![CDATA[x", 1, 1, 0, "<![CDATA[x"},
        {"<![CDATA[A &amp; B]]>", 1, 0, 0, "A &amp; B"},
        {"<![CDATA[a<![CDATA[b]]>c]]>", 1, 0, 0, "abc"},
        {"<![CDATA[]]><![CDATA[]]>", 1, 0, 0, ""},
        {"]]><![CDATA[x]]>", 1, 0, 0, "]]>x"},
        {"<![CDA<![CDATA[]]>TA[y]]>", 1, 0, 0, "y"},  // removal joins a new marker
        {"<![CDATA[<![CDATA[]]]]>>", 1, 0, 0, ""},    // and a new "]]>"
        {"<![CDATA[<b>x</b>]]>", 1, 0, 1, "x"},       // tags inside are not protected
        // Tags.
        {"a<b>c</b>d", 0, 0, 1, "acd"},
        {"x > y", 0, 0, 1, "x > y"},
        {"1 < 2", 0, 0, 1, "1 < 2"},
        {"a<b<c>d", 0, 0, 1, "ad"},
        {"a<b>c<d", 0, 0, 1, "ac<d"},
        {"&lt;b&gt;x", 0, 1, 1, "<b>x"},  // decoded tags stay: stripping runs first
        {"<![CDATA[<i>T&amp;C</i>]]> <br/>now", 1, 1, 1, "T&C now"},
        {"", 1, 1, 1, ""},
        {"plain", 0, 0, 0, "plain"},
        {"<b>&amp;</b>", 0, 0, 0, "<b>&amp;</b>"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " / " + std::to_string(c.strip_cdata) +
                     std::to_string(c.decode_entities) + std::to_string(c.strip_tags));
        std::string text = c.input;
        DecodeText(&text, c.strip_cdata, c.decode_entities, c.strip_tags);
        EXPECT_EQ(Visible(text), Visible(c.expected));
        if (c.decode_entities && !c.strip_cdata && !c.strip_tags) {
            text = c.input;
            DecodeEntitiesByChanges(&text);
            EXPECT_EQ(Visible(text), Visible(c.expected)) << "by changes";
        }
    }
    DecodeText(nullptr, 1, 1, 1);  // a null text is left alone
}

TEST(DecodeEntities, ReferencesThatCannotBecomeAByteStay) {
    const char* cases[] = {
        "&#;",
        "&#0;",
        "&#00;",
        "&#x;",
        "&#x0;",
        "&#X41;",
        "&#-65;",
        "&#-0;",
        "&#abc;",
        "&#65",
        "&#",
        "&",
        "&#1114112;",
        "&#x110000;",
        "&#4294967361;",
        "&#0000000000000065;",  // 16 characters of reference text
        "&#x000000000000041;",  // 16 with the 'x'
        "&#&#;",
        "&#;&#;&#;",
        "&#\xEE;",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        std::string text = c;
        DecodeEntities(&text);
        EXPECT_EQ(text, c);
    }
}

TEST(DecodeEntities, SearchGoesOnAfterAReferenceLeftInPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"&#abc&#65;", "&#abcA"},    {"&#;&#66;", "&#;B"}, {"&#0;&amp;&#0;", "&#0;&&#0;"},
        {"&#000000000000065;", "A"},                      // 15 characters is still a reference
        {"&#x0000000000041;", "A"},  {"&#65&#66;", "A"},  // the first ';' closes the first
                                                          // reference
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string text = c.first;
        DecodeEntities(&text);
        EXPECT_EQ(Visible(text), Visible(c.second));
    }
}

// ---- literal versions of the rules, searching from the beginning after every change ----

void LiteralCdata(std::string* t) {
    size_t from = 0;
    for (;;) {
        const size_t p = t->find("<![CDATA[", from);
        if (p == std::string::npos) return;
        const size_t q = t->find("]]>", p + 9);
        if (q == std::string::npos) {
            from = p + 1;
            continue;
        }
        t->erase(q, 3);
        t->erase(p, 9);
        from = 0;
    }
}

void LiteralTags(std::string* t) {
    size_t from = 0;
    for (;;) {
        const size_t p = t->find('<', from);
        if (p == std::string::npos) return;
        const size_t q = t->find('>', p + 1);
        if (q == std::string::npos) {
            from = p + 1;
            continue;
        }
        t->erase(p, q - p + 1);
        from = p;
    }
}

bool LiteralReference(const std::string& ref, char* byte) {
    if (ref.size() > 15) return false;
    // Wide enough that 15 characters cannot overflow; a minus sign wraps to a huge value.
    unsigned long long value = 0;
    int read = ref.size() > 0 && ref[0] == 'x' ? std::sscanf(ref.c_str() + 1, "%llx", &value)
                                               : std::sscanf(ref.c_str(), "%llu", &value);
    if (read != 1 || value == 0 || value > 0x10FFFF) return false;
    char utf8[4];
    char* end = EncodeUtf8(utf8, uint32_t(value));
    std::string out;
    if (ConvertCharset(utf8, size_t(end - utf8), &out, "utf-8", "windows-1257") != 1) return false;
    *byte = out[0];
    return true;
}

void LiteralEntities(std::string* t) {
    const std::pair<const char*, char> named[] = {{"&amp;", '&'},   {"&quot;", '"'},
                                                  {"&apos;", '\''}, {"&nbsp;", ' '},
                                                  {"&lt;", '<'},    {"&gt;", '>'}};
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& n : named) {
            for (size_t p; (p = t->find(n.first)) != std::string::npos;) {
                t->replace(p, std::strlen(n.first), 1, n.second);
                changed = true;
            }
        }
        std::set<size_t> left;  // references this pass leaves in place, never met again
        for (;;) {
            size_t p = t->find("&#");
            while (p != std::string::npos && left.count(p)) p = t->find("&#", p + 1);
            if (p == std::string::npos) break;
            const size_t q = t->find(';', p + 2);
            char byte;
            if (q != std::string::npos && LiteralReference(t->substr(p + 2, q - p - 2), &byte)) {
                t->replace(p, q - p + 1, 1, byte);
                changed = true;
            } else {
                left.insert(p);
            }
        }
    }
}

TEST(DecodeText, GeneratedTextsDecodeAsTheLiteralRulesSay) {
    const char* pieces[] = {"&amp;", "&",     "amp;",  "#",  "&#",  "38;",      "35;",
                            "65;",   ";",     "x",     "41", "lt;", "&lt;",     "<![CDATA[",
                            "]]>",   "]",     "<",     ">",  "a",   "<b>",      "0",
                            "257;",  "x101;", "&#38;", " ",  "-",   "CDATA[",   "<![",
                            "quot;", "&gt;",  "\xC4",  "1",  "65",  "&amp;amp;"};
    std::mt19937 random(1257);
    for (int round = 0; round < 20000; ++round) {
        std::string input;
        // Every fourth text is long, so that references lie beyond the reach of a change.
        const int length = int(random() % (round % 4 == 0 ? 80 : 24));
        for (int i = 0; i < length; ++i)
            input += pieces[random() % (sizeof pieces / sizeof *pieces)];
        const int flags = int(random() % 8);
        std::string expected = input;
        if (flags & 1) LiteralCdata(&expected);
        if (flags & 4) LiteralTags(&expected);
        if (flags & 2) LiteralEntities(&expected);
        std::string actual = input;
        DecodeText(&actual, flags & 1, flags & 2, flags & 4);
        ASSERT_EQ(Visible(actual), Visible(expected)) << Visible(input) << " flags " << flags;
        if (flags == 2) {  // the by-changes decoder from its first pass on
            actual = input;
            DecodeEntitiesByChanges(&actual);
            ASSERT_EQ(Visible(actual), Visible(expected)) << Visible(input) << " by changes";
        }
    }
}

TEST(DecodeEntities, ManyPassesGoByChanges) {
    // Each pass peels one "&#38;" and one "&amp;": as many passes as repetitions, and the
    // literal rules would rescan the whole text every time.
    std::string input = "&#38;";
    for (int i = 0; i < 200; ++i) input += "amp;#38;";
    input += "amp;#65; tail &#0; &#x41;";
    std::string expected = input;
    LiteralEntities(&expected);
    EXPECT_EQ(expected, "A tail &#0; A");
    std::string text = input;
    DecodeEntities(&text);
    EXPECT_EQ(text, expected);
    text = input;
    DecodeEntitiesByChanges(&text);
    EXPECT_EQ(text, expected);
}

TEST(EncodeUtf8, Lengths) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x101, "\xC4\x81"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        char out[4];
        char* end = EncodeUtf8(out, c.first);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(Visible(std::string(out, end)), Visible(c.second));
    }
    char out[4] = {'k', 'k', 'k', 'k'};
    EXPECT_EQ(EncodeUtf8(out, 0x110000), nullptr);
    EXPECT_EQ(EncodeUtf8(out, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(std::string(out, 4), "kkkk");
}

TEST(ConvertCharset, Statuses) {
    struct Case {
        std::string input;
        const char* from;
        const char* to;
        int32_t status;
        std::string output;
    };
    const Case cases[] = {
        {"R\xC4\xABga", "utf-8", "windows-1257", 1, "\x52\xEE\x67\x61"},
        {"\x52\xEE\x67\x61", "windows-1257", "utf-8", 1, "R\xC4\xABga"},
        {"a\xFF"
         "b",
         "utf-8", "windows-1257", 1, "a?b"},
        {"a\xC4", "utf-8", "windows-1257", 1, "a?"},  // cut short at the end
        {"\xE4\xB8\x96!", "utf-8", "windows-1257", 1,
         "?"
         "?"
         "?!"},  // one '?' per byte
        {"", "utf-8", "windows-1257", 1, ""},
        {std::string("ab\0cd", 5), "utf-8", "windows-1257", 1, "ab"},  // a zero ends it
        {"x", "no-such-charset", "utf-8", -1, "unchanged"},
        {"x", "utf-8", "no-such-charset", -1, "unchanged"},
        // A byte-order mark and four bytes a character: 12 of 12 bytes fits, 16 of 14 not.
        {"ab", "utf-8", "utf-32", 1, ""},
        {"abc", "utf-8", "utf-32", -2, "unchanged"},
        {std::string(10, '\xFF'), "utf-8", "utf-16le", 1, std::string(10, '?')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Visible(c.input) + " " + c.from + " -> " + c.to);
        std::string out = "unchanged";
        EXPECT_EQ(ConvertCharset(c.input.data(), c.input.size(), &out, c.from, c.to), c.status);
        if (std::string(c.to) != "utf-32") {
            EXPECT_EQ(Visible(out), Visible(c.output));
        }
    }
    std::string out;
    EXPECT_EQ(ConvertCharset("x", 1, &out, nullptr, "utf-8"), -1);
    EXPECT_EQ(ConvertCharset(nullptr, 0, &out, "utf-8", "utf-8"), 1);
    EXPECT_EQ(out, "");
}

TEST(ParseColor, ReadsPairsFromTheEnd) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"FF0000", 0x000000FF},
        {"00ff00", 0x0000FF00},
        {"0000FF", 0x00FF0000},
        {"123456", 0x00563412},
        {"", 0},
        {"#FF0000", 0x00000F0F},
        {"A", 0xA},
        {"ABC", 0xB},
        {"zz0000", 0},
        {"FFFFFFFFFF", 0xFFFFFFFF},  // more digits than fit simply wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ParseColor(c.first), c.second);
    }
    EXPECT_EQ(ParseColor(nullptr), 0u);
}

TEST(ParseVersion, WordsAndOrder) {
    struct Case {
        const char* text;
        uint16_t words[4];
    };
    const Case cases[] = {
        {"1.2.10.3", {1, 2, 10, 3}}, {"2.0", {2, 0, 0, 0}},        {"3", {3, 0, 0, 0}},
        {"1.2.", {1, 2, 0, 0}},      {"", {0, 0, 0, 0}},           {nullptr, {0, 0, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}}, {"70000.1", {4464, 1, 0, 0}}, {"-1", {65535, 0, 0, 0}},
        {"a.b", {0, 0, 0, 0}},       {".5", {0, 5, 0, 0}},         {"1..3", {1, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        uint16_t v[4] = {9, 9, 9, 9};
        ParseVersion(c.text, v);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.words[i]) << "word " << i;
    }
    uint16_t newer[4], older[4];
    ParseVersion("1.2.10.3", newer);
    ParseVersion("1.2.9.99", older);
    EXPECT_GT(VersionValue(newer), VersionValue(older));
    const uint16_t top[4] = {65535, 65535, 65535, 65535};
    EXPECT_EQ(VersionValue(top), ~uint64_t(0));
    const uint16_t one[4] = {1, 2, 3, 4};
    EXPECT_EQ(VersionValue(one), 0x0001000200030004ull);
}

}  // namespace
