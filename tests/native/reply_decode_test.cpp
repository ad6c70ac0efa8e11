// The reply decoder and the server-side encoder against the shared vectors in tests/vectors
// (format in tests/vectors/README.md), Blowfish's published answers, and the failure rows of
// the decoding: each must give the fallback, the plain content or an empty document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/log.h"
#include "net/blowfish.h"
#include "net/reply_decode.h"

#ifndef MARQUELLA_SOURCE_DIR
// When the build gives no source directory, the vector files are looked up from the working
// directory.
#define MARQUELLA_SOURCE_DIR "."
#endif

namespace {

using Record = std::map<std::string, std::string>;

// Reads two hex digits per byte, so "0aFF" gives 0x0A and 0xFF; a trailing odd digit is ignored.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Reads a vector file: records of key=value lines separated by empty lines; "_hex" values are
// returned as their bytes under the key without the suffix.
std::vector<Record> ReadVectors(const std::string& name) {
    std::ifstream in(std::string(MARQUELLA_SOURCE_DIR) + "/tests/vectors/" + name);
    std::vector<Record> records;
    Record current;
    std::string line;
    auto flush = [&] {
        if (!current.empty()) records.push_back(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
            continue;
        }
        // Lines starting with '#' are comments, and lines without '=' are skipped.
        if (line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Because the key must be longer than 4 characters, a key of just "_hex" keeps its name.
        if (key.size() > 4 && key.compare(key.size() - 4, 4, "_hex") == 0)
            current[key.substr(0, key.size() - 4)] = FromHex(value);
        else
            current[key] = value;
    }
    // The last record is kept even when no empty line follows it.
    flush();
    return records;
}

TEST(Blowfish, PublishedKnownAnswersBothWays) {
    std::vector<Record> records = ReadVectors("blowfish_ecb.txt");
    ASSERT_EQ(records.size(), 58u);
    // Each record is enciphered and deciphered with its key, checking both the returned length of
    // 8 and the bytes.
    for (const Record& r : records) {
        SCOPED_TRACE(r.at("key").size());
        const std::string& key_bytes = r.at("key");
        BlowfishKey key = BlowfishKeyFromBytes(reinterpret_cast<const uint8_t*>(key_bytes.data()),
                                               static_cast<int>(key_bytes.size()));
        uint8_t out[8];
        EXPECT_EQ(BlowfishEcbEncrypt(reinterpret_cast<const uint8_t*>(r.at("plain").data()), out,
                                     8, key),
                  8);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), r.at("cipher"));
        EXPECT_EQ(BlowfishEcbDecrypt(reinterpret_cast<const uint8_t*>(r.at("cipher").data()), out,
                                     8, key),
                  8);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), r.at("plain"));
    }
}

// Lengths are rounded up to whole 8-byte blocks, so 1 gives 8 and 9 gives 16; zero and negative
// lengths do nothing and return 0.
TEST(Blowfish, LengthsRoundUpToBlocks) {
    BlowfishKey key = BlowfishKeyFromText("|~marqticks|~1.1.4.1|~|~");
    uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, out[16] = {0};
    EXPECT_EQ(BlowfishEcbDecrypt(in, out, 0, key), 0);
    EXPECT_EQ(BlowfishEcbDecrypt(in, out, -1, key), 0);
    EXPECT_EQ(out[0], 0);  // nothing deciphered
    EXPECT_EQ(BlowfishEcbDecrypt(in, out, 1, key), 8);
    EXPECT_EQ(BlowfishEcbDecrypt(in, out, 9, key), 16);
    // The text key stops at its first zero byte.
    std::string with_zero("ab\0cd", 5);
    uint8_t a[8], b[8];
    BlowfishEcbEncrypt(in, a, 8, BlowfishKeyFromText(with_zero));
    BlowfishEcbEncrypt(in, b, 8, BlowfishKeyFromText("ab"));
    // Equal ciphertexts show that only the bytes before the zero byte form the key.
    EXPECT_EQ(std::string(a, a + 8), std::string(b, b + 8));
}

class ReplyVectors : public ::testing::Test {
protected:
    void SetUp() override {
        records_ = ReadVectors("reply_pipeline.txt");
        ASSERT_EQ(records_.size(), 4u);
    }
    // A missing name records a failure and returns the first record, so the caller still gets a
    // valid reference; SetUp has asserted that there are four records.
    const Record& Named(const std::string& name) {
        for (const Record& r : records_)
            if (r.at("name") == name) return r;
        ADD_FAILURE() << "no vector " << name;
        return records_[0];
    }
    std::vector<Record> records_;
};

// The decoder must turn each full reply into its document. The encoder must turn that document
// back into the headlines content, with the wrapped length that also appears in the reply's
// xml-size header.
TEST_F(ReplyVectors, DecoderAndEncoderAgreeWithEveryVector) {
    for (const Record& r : records_) {
        SCOPED_TRACE(r.at("name"));
        EXPECT_EQ(DecodeNewsReply(r.at("reply"), r.at("token")), r.at("document"));
        long size = 0;
        EXPECT_EQ(EncipherHeadlines(r.at("document"), r.at("token"), r.at("compress") == "yes",
                                    &size),
                  r.at("headlines"));
        EXPECT_EQ(size, std::stol(r.at("wrapped_length")));
        EXPECT_NE(r.at("headers").find("xml-size: " + r.at("wrapped_length") + "\r\n"),
                  std::string::npos);
    }
}

// Replies built from the vectors' "headlines" content with other heads or keys.
TEST_F(ReplyVectors, FailureAndSpecialRows) {
    // Each row reuses a vector's token and content and changes only the head, key or content, so
    // each row tests one cause.
    const Record& plain = Named("plain-not-multiple-of-8");
    const Record& zlib = Named("zlib-not-multiple-of-8");
    const std::string token = zlib.at("token");
    auto reply = [](const std::string& head, const std::string& content) {
        return "HTTP/1.0 200 OK\r\n" + head + "\r\n<headlines>" + content + "</headlines>";
    };
    const std::string size_line = "xml-size: " + zlib.at("wrapped_length") + "\r\n";
    const std::string flag = "xml-zlib: yes\r\n";
    std::string bad_base64 = zlib.at("headlines");
    // '!' is not a base64 character, so decoding fails at this position.
    bad_base64[5] = '!';
    std::string padded_wrong = zlib.at("headlines") + "=";  // a lone pad after a whole group

    struct Row {
        const char* name;
        std::string reply;
        std::string token;
        std::string document;
    } rows[] = {
        {"no headlines element", "HTTP/1.0 200 OK\r\n\r\nnothing here", token, kFallbackDocument},
        {"ten characters", reply("", "0123456789"), token, kFallbackDocument},
        {"empty content", reply(size_line + flag, ""), token, kFallbackDocument},
        {"plain with found", reply("", "<found>0</found>xx"), token, "<found>0</found>xx"},
        {"plain with timeout", reply(flag, "<timeout>5</timeout>"), token,
         "<timeout>5</timeout>"},
        {"base64 error", reply(size_line + flag, bad_base64), token, ""},
        {"padding error", reply(size_line + flag, padded_wrong), token, ""},
        {"wrong key", reply(size_line + flag, zlib.at("headlines")), token + "x", ""},
        {"compressed but not flagged", reply(size_line, zlib.at("headlines")), token, ""},
        {"flag without size uses the deciphered text",
         reply(flag, plain.at("headlines")), token, plain.at("document")},
        {"size without a line feed", "xml-zlib: yes<headlines>" + zlib.at("headlines") +
                                         "</headlines>xml-size: 515",
         token, ""},
        {"announced size too small", reply("xml-size: 100\r\n" + flag, zlib.at("headlines")),
         token, ""},
        {"announced size generous", reply("xml-size: 100000\r\n" + flag, zlib.at("headlines")),
         token, zlib.at("document")},
        {"announced size beyond the cap", reply("xml-size: 999999999999\r\n" + flag,
                                                zlib.at("headlines")),
         token, ""},
        {"negative size", reply("xml-size: -5\r\n" + flag, plain.at("headlines")), token,
         plain.at("document")},
        {"zero byte ends the reply", reply(size_line + flag, std::string("abc\0def", 7) +
                                                                 zlib.at("headlines")),
         token, kFallbackDocument},
    };
    // Some replies give kFallbackDocument: no headlines element, content too short or empty, or a
    // zero byte ahead of the content. Plain content holding found or timeout comes back unchanged.
    // Decoding, key, flag and oversized-size failures give an empty document. A missing or
    // negative size falls back to the deciphered text.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeNewsReply(row.reply, row.token), row.document);
    }
}

TEST_F(ReplyVectors, ContentDumpOnlyForDecodedDocuments) {
    std::string dir = ::testing::TempDir() + "/reply_dump";
    // Any dump left from an earlier run is removed first, so the check below cannot see a stale
    // file.
    std::remove((dir + "/content.txt").c_str());
    std::string mkdir = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    SetLogDirectory(dir);
    SetDebugEnabled(true);
    // A reply too short to decode writes no content.txt.
    DecodeNewsReply("<headlines>short</headlines>", "k");
    std::ifstream none(dir + "/content.txt");
    EXPECT_FALSE(none.good());
    const Record& r = records_[0];
    DecodeNewsReply(r.at("reply"), r.at("token"));
    SetDebugEnabled(false);
    SetLogDirectory("");
    std::ifstream dump(dir + "/content.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // A decoded document is dumped with CRLF line endings.
    EXPECT_EQ(text, ToCrLf(r.at("document")));
}

}  // namespace
