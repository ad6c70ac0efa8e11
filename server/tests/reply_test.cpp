// The news reply: token checks, the enciphered and plain forms read back by the ticker's own
// decoder, the shared known-answer vectors, and the clicks the requests carry.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "app/md5hex.h"
#include "doc/markup.h"
#include "net/news_request.h"
#include "net/reply_decode.h"
#include "server/reply_encoder.h"
#include "server_test_util.h"

namespace {

using Record = std::map<std::string, std::string>;

// Splits the file into records of "key=value" lines separated by blank lines, skipping lines that
// start with '#'. A new record is opened only when the current one already has keys, so runs of
// blank lines give no empty records. The empty record left at the end is dropped. A missing file
// therefore yields an empty vector. The key ends at the first '=', so "k=a=b" stores "a=b" under
// k. A repeated key keeps its last value.
std::vector<Record> ReadVectors(const std::string& name) {
    std::ifstream in(std::string(MARQUELLA_SOURCE_DIR) + "/tests/vectors/" + name);
    std::vector<Record> records(1);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        if (line.empty()) {
            if (!records.back().empty()) records.emplace_back();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) records.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (records.back().empty()) records.pop_back();
    return records;
}

// Reads two hex digits per byte, so "4142" gives "AB". A final odd digit is ignored.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The reply as the ticker receives it over the wire.
std::string Wire(const HttpReply& r) {
    // The status line always says "OK", whatever the status, and the headers keep the order the
    // reply holds them in.
    std::string s = "HTTP/1.1 " + std::to_string(r.status) + " OK\r\n";
    for (const auto& h : r.headers) s += h.first + ": " + h.second + "\r\n";
    return s + "\r\n" + r.body;
}

class Reply : public ServerFixture {};

TEST_F(Reply, WrongTokenIsRefusedWithAShortBody) {
    const std::string good = NewsQuery("&encrypt=yes");
    std::string bad = good;
    // Points just past "pass=" at the first digit of the MD5 text. Swapping '0' and '1' there, or
    // writing '0' over anything else, always changes the token.
    const size_t at = bad.find("pass=") + 5;
    bad[at] = bad[at] == '0' ? '1' : '0';
    const HttpReply r = service_->HandleNews(bad, "&menu2[]=101,1,0,0", "http://h", kNow);
    EXPECT_EQ(r.status, 403);
    EXPECT_LE(r.body.size(), 10u);
    // The ticker falls back to its own empty document.
    EXPECT_EQ(DecodeNewsReply(Wire(r), "irrelevant"), kFallbackDocument);

    // A token made with another word or separator is refused too.
    for (const auto& pair :
         {std::make_pair("marqtickz", "|~"), std::make_pair("marqticks", "|!")}) {
        // Each pair differs from the built-in word or separator in one character only.
        SCOPED_TRACE(pair.first);
        EXPECT_EQ(service_->HandleNews(NewsQuery("", pair.first, pair.second), "", "http://h", kNow)
                      .status,
                  403);
    }
}

// The fixture's service_ was built before this change, so a fresh NewsService is made over the
// altered config_. The default-token query must now fail and the configured one pass.
TEST_F(Reply, ConfiguredTokenConstantsReplaceTheBuiltInOnes) {
    config_.token_word = "otherword";
    config_.token_separator = "##";
    NewsService service(config_, *catalog_, store_);
    EXPECT_EQ(service.HandleNews(NewsQuery(), "", "http://h", kNow).status, 403);
    EXPECT_EQ(service.HandleNews(NewsQuery("", "otherword", "##"), "", "http://h", kNow).status,
              200);
}

TEST_F(Reply, EncipheredRepliesDecodeToThePlainDocument) {
    const std::string body = "&menu2[]=101,4,0,3&menu2[]=102,0,0,0";
    const std::string plain = Document(body);
    const std::string token = ComposeTokenText("marqticks", "|~", kVersion, kUid);
    // Both compressed and uncompressed enciphered forms must decode, with the ticker's token text,
    // to the same plain document.
    for (const char* form : {"&encrypt=yes&compress=yes", "&encrypt=yes&compress=no"}) {
        SCOPED_TRACE(form);
        const HttpReply r =
            service_->HandleNews(NewsQuery(form), body, "http://127.0.0.1:8080", kNow);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(DecodeNewsReply(Wire(r), token), plain);
        bool zlib = false;
        for (const auto& h : r.headers) {
            if (h.first == "xml-size") {
                EXPECT_EQ(h.second, std::to_string(plain.size() + 23));  // wrapped length
            }
            zlib |= h.first == "xml-zlib" && h.second == "yes";
        }
        // The xml-zlib header reads "yes" exactly when compress=yes was asked for, and not
        // otherwise.
        EXPECT_EQ(zlib, std::string(form).find("compress=yes") != std::string::npos);
    }
    // Not enciphered: the plain wrapped document, which the ticker takes as it stands.
    const HttpReply p = Post(body);
    EXPECT_EQ(DecodeNewsReply(Wire(p), "unused"), plain);
}

// The server's encoder, cold and with its caches warm (each case twice, the caches shared), gives
// the shared replies byte for byte.
TEST(Vectors, EncoderGivesTheSharedReplies) {
    const auto records = ReadVectors("reply_pipeline.txt");
    ASSERT_FALSE(records.empty());
    ReplyEncoder encoder(2, 2);
    // The second round repeats every record on the same encoder, so any state it keeps from the
    // first round must not change a single byte.
    for (int round = 0; round < 2; ++round) {
        for (const Record& r : records) {
            SCOPED_TRACE(r.at("name") + (round ? " (cached)" : ""));
            long size = 0;
            const std::string content = encoder.Encipher(Unhex(r.at("document_hex")), r.at("token"),
                                                         r.at("compress") == "yes", &size);
            EXPECT_EQ(content, Unhex(r.at("headlines_hex")));
            EXPECT_EQ(std::to_string(size), r.at("wrapped_length"));
            // The recorded headers must carry the same xml-size as the wrapped length checked
            // above.
            EXPECT_NE(Unhex(r.at("headers_hex")).find("xml-size: " + r.at("wrapped_length")),
                      std::string::npos);
        }
    }
}

// The same document for many installations: one compressed form, a key each.
TEST(Vectors, EncoderAgreesWithTheCoreForManyKeys) {
    ReplyEncoder encoder(3, 1);
    const std::string document = "<timeout>60</timeout><found>0</found><meta>R\xEEga</meta>";
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // A different installation number for each i gives a different key over the same document.
        const std::string token = "|~marqticks|~1.1.4.1|~" + std::to_string(i * 7919) + "|~";
        for (bool compress : {true, false}) {
            long a = 0, b = 0;
            EXPECT_EQ(encoder.Encipher(document, token, compress, &a),
                      EncipherHeadlines(document, token, compress, &b));
            EXPECT_EQ(a, b);
        }
    }
}

TEST(Vectors, ServerTokenMatchesThePassTokens) {
    const auto records = ReadVectors("pass_tokens.txt");
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) {
        SCOPED_TRACE(r.at("token"));
        ServerConfig config;
        config.token_word = r.at("word");
        config.token_separator = r.at("separator");
        Catalog catalog(config);
        // The store is never opened; only the token text is asked of this service.
        Store store;
        NewsService service(config, catalog, store);
        const std::string token = service.TokenTextFor(r.at("version"), r.at("uid"));
        EXPECT_EQ(token, r.at("token"));
        // The pass a ticker sends is the MD5 hex of this token text.
        EXPECT_EQ(Md5Hex(token), r.at("pass"));
    }
}

TEST_F(Reply, ClicksAreCountedPerInstallationAndDay) {
    const std::string other = "fedcba9876543210fedcba9876543210";
    // kUid sends 4 clicks twice and the other uid sends 4 once, so the expected totals are 8 and
    // 4.
    for (const auto& uid : {std::string(kUid), std::string(kUid), other}) {
        std::string q = NewsQuery("", "marqticks", "|~", uid);
        // NewsQuery always ends with "&clicks=0", which is 9 characters, so find always succeeds
        // here.
        q.replace(q.find("&clicks=0"), 9, "&clicks=4");
        ASSERT_EQ(service_->HandleNews(q, "", "http://h", kNow).status, 200);
    }
    // A refused request counts nothing.
    std::string refused = NewsQuery("", "wrong", "|~");
    // The 9 clicks from this wrongly tokened request must appear nowhere, which leaves exactly two
    // rows.
    refused.replace(refused.find("&clicks=0"), 9, "&clicks=9");
    service_->HandleNews(refused, "", "http://h", kNow);

    const auto rows = store_.ClickStats();
    ASSERT_EQ(rows.size(), 2u);
    // A row is keyed by the first eight characters of the uid and by the UTC day of kNow.
    EXPECT_EQ(rows[0].uid_prefix, "01234567");
    EXPECT_EQ(rows[0].day, "2026-03-20");
    EXPECT_EQ(rows[0].clicks, 8);
    EXPECT_EQ(rows[1].uid_prefix, "fedcba98");
    EXPECT_EQ(rows[1].clicks, 4);
}

}  // namespace
