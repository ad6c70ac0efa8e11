// Channel registration ("newurl"): one id per address, kept across restarts, the server's own
// suggestions answered with their ids, every text stored verbatim, bad requests refused.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "doc/markup.h"
#include "server_test_util.h"

namespace {

class Register : public ServerFixture {
   protected:
    std::string Srcid(const std::string& query) {
        const HttpReply r = service_->HandleRegister(query, "http://127.0.0.1:8080");
        EXPECT_EQ(r.status, 200);
        return GetElementAt(r.body.c_str(), "srcid", 0);
    }
};

TEST_F(Register, SameAddressSameIdAcrossRestarts) {
    const std::string a = Srcid("cat=%43iti&url=%68ttp://x.example/a.xml&tit=A");
    const std::string b = Srcid("cat=Citi&url=http%3a%2f%2fx.example%2fb.xml&tit=B");
    EXPECT_EQ(a, "10001");
    EXPECT_EQ(b, "10002");
    EXPECT_EQ(Srcid("cat=Other&url=http://x.example/a.xml&tit=Again"), a);
    // Another letter case is another address, as the ticker compares them.
    EXPECT_NE(Srcid("url=http://X.example/a.xml"), a);

    // A restart: a new store over the same folder.
    store_.Close();
    std::string error;
    ASSERT_TRUE(store_.Open(dir_ + "/data", &error)) << error;
    EXPECT_EQ(Srcid("cat=Citi&url=http://x.example/b.xml&tit=B"), b);
}

TEST_F(Register, SuggestedChannelKeepsItsId) {
    EXPECT_EQ(Srcid("cat=x&url=http://127.0.0.1:8080/demo/feeds/c.xml&tit=t"), "501");
}

TEST_F(Register, TextsAreStoredVerbatim) {
    // Windows-1257 bytes, quotes, semicolons and SQL of the percent-encoded texts.
    const std::string title = "R\xEEga \"x\"; '); DROP TABLE channels; --";
    std::string encoded;
    for (unsigned char c : title) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02x", c);
        encoded += hex;
    }
    const std::string id = Srcid("cat=" + encoded + "&url=http://q.example/';--&tit=" + encoded);
    ASSERT_FALSE(id.empty());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/data/marquella-server.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT url, category, title FROM channels WHERE id = ?1", -1,
                                 &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(st, 1, std::stoll(id) - 10000);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    auto column = [&](int i) {
        return std::string(static_cast<const char*>(sqlite3_column_blob(st, i)),
                           sqlite3_column_bytes(st, i));
    };
    EXPECT_EQ(column(0), "http://q.example/';--");
    EXPECT_EQ(column(1), title);
    EXPECT_EQ(column(2), title);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(Register, BadRequestsAreRefused) {
    const char* cases[] = {"cat=a&tit=b", "url=", "url=http://x/%", "url=http://x/%2",
                           "url=http://x&tit=%GG"};
    for (const char* q : cases) {
        SCOPED_TRACE(q);
        EXPECT_EQ(service_->HandleRegister(q, "http://h").status, 400);
    }
    EXPECT_EQ(service_->HandleRegister("url=http://x/" + std::string(3000, 'a'), "http://h").status,
              400);
}

}  // namespace
