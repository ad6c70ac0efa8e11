// The news request byte for byte: token text and pass token (shared vectors), the first and a
// later request, the proxy form, and the click counter's hand-over.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/md5hex.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/records.h"
#include "net/news_request.h"

#ifndef MARQUELLA_SOURCE_DIR
// Without a build definition, the vector files are looked up relative to the working directory.
#define MARQUELLA_SOURCE_DIR "."
#endif

namespace {

// Token texts use only the last 16 of these 32 characters.
const char kUid[] = "0123456789abcdeffedcba9876543210";

class NewsRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSettingsStore(&store_);
        ResetSharedState();
        ResetDocumentState();
        // TearDown restores from these by index, so the order here must match the order there.
        saved_ = {server_address, server_path, uid, os_descriptor};
        std::copy(own_version, own_version + 4, saved_version_);
        saved_proxy_ = proxy_flag;
        const uint16_t version[4] = {1, 1, 4, 1};
        std::copy(version, version + 4, own_version);
        server_address = "127.0.0.1:8080";
        server_path = "/";
        uid = kUid;
        os_descriptor = "NT,6,1";
        proxy_flag = 0;
    }
    void TearDown() override {
        server_address = saved_[0];
        server_path = saved_[1];
        uid = saved_[2];
        os_descriptor = saved_[3];
        std::copy(saved_version_, saved_version_ + 4, own_version);
        proxy_flag = saved_proxy_;
        ResetSharedState();
        ResetDocumentState();
        SetSettingsStore(nullptr);
    }
    static std::string Pass() { return Md5Hex(std::string("|~marqticks|~1.1.4.1|~fedcba9876543210|~")); }
    // Builds the exact head the request must carry, with CR LF line ends and the body's byte
    // count.
    static std::string Head(const std::string& target, size_t body_length) {
        return "POST " + target + " HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nUser-Agent: Marquella\r\n"
               "Content-type: application/x-www-form-urlencoded\r\nContent-length: " +
               std::to_string(body_length) + "\r\n\r\n";
    }
    static SourceEntry Entry(const char* value, int enabled, int count, int time, int color) {
        SourceEntry e;
        e.param_value = value;
        e.enabled = enabled;
        e.count = count;
        e.time = time;
        e.color = color;
        return e;
    }
    // Menus: one with two options of one name on and one off; one with nothing on.
    static void FillMenus() {
        ServerMenu pages;
        pages.param_name = "onpage_r";
        // Values 10 and 30 are on and 20 is off, so a later query carries onpage_r twice.
        for (auto [value, checked] : {std::pair<const char*, int>{"10", 1}, {"20", 0}, {"30", 1}}) {
            MenuOption o;
            o.param_value = value;
            o.checked = checked;
            pages.options.push_back(o);
        }
        ServerMenu empty;
        empty.param_name = "lang";
        // The lang menu's two default options are unchecked, so lang adds nothing to a query.
        empty.options.resize(2);
        server_menus = {pages, empty};
    }

    MemorySettingsStore store_;
    std::vector<std::string> saved_;
    uint16_t saved_version_[4];
    int32_t saved_proxy_;
};

TEST_F(NewsRequestTest, TokenTextsAndPassTokensMatchTheSharedVectors) {
    std::ifstream in(std::string(MARQUELLA_SOURCE_DIR) + "/tests/vectors/pass_tokens.txt");
    std::map<std::string, std::string> r;
    std::string line;
    int checked = 0;
    // Checks one record read from the file, then clears it. Records are separated by blank lines,
    // and the last one is checked after the loop.
    auto check = [&] {
        if (r.empty()) return;
        SCOPED_TRACE(r["token"]);
        EXPECT_EQ(ComposeTokenText(r["word"], r["separator"], r["version"], r["uid"]), r["token"]);
        EXPECT_EQ(Md5Hex(r["token"]), r["pass"]);
        ++checked;
        r.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) check();
        else if (line[0] != '#') r[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    check();
    // Requiring exactly 6 records makes a missing or truncated vector file fail.
    EXPECT_EQ(checked, 6);
}

TEST_F(NewsRequestTest, TokenWordAndSeparatorComeFromTheSettingsWhenStored) {
    // By default the token is separator, word, version and the uid's last 16 characters, each
    // followed by the separator.
    EXPECT_EQ(TokenText("1.1.4.1", kUid), "|~marqticks|~1.1.4.1|~fedcba9876543210|~");
    WriteSettingString("token_word", "otherword");
    WriteSettingString("token_separator", "##");
    EXPECT_EQ(TokenText("2.0.0.7", kUid), "##otherword##2.0.0.7##fedcba9876543210##");
    // A uid too short for that field leaves it empty, so two separators meet.
    EXPECT_EQ(TokenText("2.0.0.7", "short"), "##otherword##2.0.0.7####");
}

// The first request adds startup=yes, sends the stored firstcmd as its body, and takes the click
// count, leaving 0.
TEST_F(NewsRequestTest, FirstRequestCarriesStartupAndTheStoredSelection) {
    const std::string firstcmd = "&onpage_r=10&menu2[]=101&menu2[]=102&rss=0";
    WriteSettingString("firstcmd", firstcmd);
    click_counter = 2;
    NewsRequest request = BuildNewsRequest(true);
    std::string target = "/?version=1.1.4.1&startup=yes&uid=" + std::string(kUid) +
                         "&win=NT,6,1&pass=" + Pass() + "&encrypt=yes&compress=yes&clicks=2";
    EXPECT_EQ(request.text, Head(target, firstcmd.size()) + firstcmd);
    EXPECT_EQ(request.token_text, "|~marqticks|~1.1.4.1|~fedcba9876543210|~");
    EXPECT_EQ(request.pass_token, Pass());
    EXPECT_EQ(click_counter.load(), 0);
}

TEST_F(NewsRequestTest, LaterRequestSendsLiveSelections) {
    WriteSettingString("firstcmd", "&never=1");
    FillMenus();
    SourceGroup news;
    news.param_name = "menu2[]";
    news.entries = {Entry("101", 1, 0, 0, 0), Entry("102", 0, 1, 1, 1), Entry("", 1, 0, 0, 0),
                    Entry("103", 1, 2, 3, 0x33CC33)};
    SourceGroup unnamed;
    unnamed.entries = {Entry("999", 1, 0, 0, 0)};
    SourceGroup channels;  // a category whose channels are all off
    channels.param_name = "rss[]";
    channels.entries = {Entry("501", 0, 1, 2, 3)};
    source_groups = {news, unnamed};
    channel_groups = {channels};
    click_counter = 3;

    // A later query lists each checked option as name=value, in menu order. The stored firstcmd is
    // not sent.
    std::string query = BuildNewsQuery(false, "P");
    EXPECT_EQ(query, "?version=1.1.4.1&uid=" + std::string(kUid) +
                         "&win=NT,6,1&pass=P&encrypt=yes&compress=yes"
                         "&onpage_r=10&onpage_r=30&clicks=3");
    std::string next = BuildNewsQuery(false, "P");  // the counter was taken and reset
    // clicks=3 becomes clicks=0. Replacing only the last character works because 3 is one digit.
    EXPECT_EQ(next, query.substr(0, query.size() - 1) + "0");
    // Channel groups come first. With no channel on, the body has only "&rss=0". A source is sent
    // as value,count,time,color only when it is enabled and has a value, and 0x33CC33 is written
    // in decimal as 3394611. The unnamed group adds nothing.
    EXPECT_EQ(BuildNewsBody(false), "&rss=0&menu2[]=101,0,0,0&menu2[]=103,2,3,3394611");

    channel_groups[0].entries.push_back(Entry("502", 1, 5, 10, 7));
    channel_groups[0].entries[0].enabled = 1;
    // Each enabled channel is listed, and the rss value follows them: 0 with none on, 2 with both.
    EXPECT_EQ(BuildNewsBody(false),
              "&rss[]=501,1,2,3&rss[]=502,5,10,7&rss=2&menu2[]=101,0,0,0&menu2[]=103,2,3,3394611");
}

// Through a proxy, the request target becomes an absolute URL built from the server address and
// path. The Host header stays the same.
TEST_F(NewsRequestTest, ProxyTargetIsAbsolute) {
    proxy_flag = 1;
    server_path = "/news/";
    NewsRequest request = BuildNewsRequest(false);
    std::string expected_start =
        "POST http://127.0.0.1:8080/news/?version=1.1.4.1&uid=" + std::string(kUid);
    EXPECT_EQ(request.text.substr(0, expected_start.size()), expected_start);
    EXPECT_NE(request.text.find(" HTTP/1.0\r\nHost: 127.0.0.1:8080\r\n"), std::string::npos);
    // The body begins with "&rss=0" because no channel groups are set.
    EXPECT_NE(request.text.find("\r\n\r\n&rss=0"), std::string::npos);
}

}  // namespace
