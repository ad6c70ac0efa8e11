// The merge of the server's document with the channel items, and the whole hand-off with its
// log lines and the "final.txt" dump.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/log.h"
#include "doc/parser.h"
#include "doc/prepare.h"
#include "parse_fixture.h"

namespace {

// A meta block with one menu, followed by an application element; channel items are merged in
// before the meta element.
const std::string kMeta = "<meta><menu><param_name>m</param_name></menu></meta><application/>";

// Builds `count` items whose run texts are the prefix plus 1, 2, and so on; for example, Items(2,
// "c") gives "c1" and "c2".
std::string Items(int count, const char* prefix) {
    std::string items;
    for (int i = 1; i <= count; ++i) {
        items += Item(RunOf(prefix + std::to_string(i)));
    }
    return items;
}

// Channel items go just before meta, and found becomes the sum: 5 + 4 = 9, while 9 + 2 = 11
// lengthens the text by a digit. With no channel items or no markup, the server document passes
// unchanged. A lone not-news item gives way to the channels, with found set to their count.
// Without a server document, the result is empty.
TEST(MergeDocuments, Cases) {
    const std::string five = "lead<timeout>60</timeout><found>5</found>" + Items(5, "s") + kMeta;
    const std::string notice = "<timeout>60</timeout><found>1</found>" +
                               Item(RunOf("none"), "<notnews>1</notnews>") + kMeta;
    const std::string nine = "<found>9</found>" + Items(9, "s") + kMeta;
    const std::string fallback = "<timeout>10</timeout><found>0</found>";
    const std::string channels = Items(4, "c");
    struct Case {
        const char* name;
        const std::string* server;
        const std::string* markup;
        int count;
        std::string expected;
    } cases[] = {
        {"no channel items", &five, &channels, 0, five},
        {"channel count without markup", &five, nullptr, 4, five},
        {"channel items after the server's items", &five, &channels, 4,
         "lead<timeout>60</timeout><found>9</found>" + Items(5, "s") + channels + kMeta},
        {"lone not-news item gives way", &notice, &channels, 4,
         "<timeout>60</timeout><found>4</found>\n" + channels + kMeta},
        {"lone not-news item stays without channels", &notice, &channels, 0, notice},
        {"channel items without a server document", nullptr, &channels, 4, ""},
        {"no server document, no channels", nullptr, nullptr, 0, ""},
        {"count grows a digit", &nine, &channels, 2,
         "<found>11</found>" + Items(9, "s") + channels + kMeta},
        {"no meta: items go at the end", &fallback, &channels, 4,
         "<timeout>10</timeout><found>4</found>" + channels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeDocuments(c.server, c.markup, c.count), c.expected);
    }
}

// When either count marker is missing, the document is unchanged. A closing marker before the
// opening one is skipped, and a meta element before the count sends the items to the end.
TEST(MergeDocuments, MisplacedCountMarkersNeverReadOutOfBounds) {
    const std::string channels = Items(2, "c");
    struct Case {
        const char* name;
        std::string server;
        std::string expected;
    } cases[] = {
        {"no <found>: handed over unchanged", "<timeout>5</timeout>" + Items(1, "s") + kMeta,
         "<timeout>5</timeout>" + Items(1, "s") + kMeta},
        {"no </found>: unchanged", "<found>1" + Items(1, "s") + kMeta,
         "<found>1" + Items(1, "s") + kMeta},
        {"</found> before <found> is passed by", "</found>x<found>1</found>" + Items(1, "s"),
         "</found>x<found>3</found>" + Items(1, "s") + channels},
        {"<meta> before the count: items at the end",
         "<meta></meta><found>1</found>" + Items(1, "s"),
         "<meta></meta><found>3</found>" + Items(1, "s") + channels},
        {"empty document", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeDocuments(&c.server, &channels, 2), c.expected);
    }
}

// mkdtemp gives each test its own directory, so logs and dumps from different runs never mix.
// Debug logging is switched on so that they are written.
class PrepareTest : public ParseTest {
   protected:
    void SetUp() override {
        ParseTest::SetUp();
        char pattern[] = "/tmp/marquella-prepare.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SetLogDirectory(dir_);
        SetDebugEnabled(true);
    }
    void TearDown() override {
        SetDebugEnabled(false);
        SetLogDirectory("");
        // Only the files these tests can produce are removed, which leaves the directory empty for
        // std::remove to delete it.
        for (const char* f : {"logfile.txt", "final.txt", "application.txt"}) {
            std::remove((dir_ + "/" + f).c_str());
        }
        std::remove(dir_.c_str());
        ParseTest::TearDown();
    }
    std::string Read(const char* file) {
        std::ifstream in(dir_ + "/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The messages of the log, without their time stamps.
    std::vector<std::string> LogMessages() {
        std::vector<std::string> messages;
        std::istringstream log(Read("logfile.txt"));
        for (std::string line; std::getline(log, line);) {
            // A time stamp comes before " -> " on each log line. Lines without it are skipped, and
            // a trailing carriage return from a CRLF ending is dropped.
            const size_t arrow = line.find(" -> ");
            if (arrow == std::string::npos) continue;
            std::string message = line.substr(arrow + 4);
            if (!message.empty() && message.back() == '\r') message.pop_back();
            messages.push_back(message);
        }
        return messages;
    }
    std::string dir_;
};

// The server's count of 2 and one channel item merge to a count of 3, with the channel item in
// slot 2. The meta menu is parsed, and the merged text is dumped to final.txt. The log shows the
// nested begin and end lines, with the merged text's first 64 characters between dots.
TEST_F(PrepareTest, ParsesTheMergeAndLeavesItsTrace) {
    server_document_present = true;
    server_document = "<timeout>30</timeout><found>2</found>" + Items(2, "s") + kMeta;
    channel_markup_present = true;
    channel_markup = Items(1, "c");
    channel_item_count = 1;
    PrepareAndParseKorvaData();

    ASSERT_EQ(headline_count, 3);
    EXPECT_EQ(FirstText(headline_slots[0]), "s1");
    EXPECT_EQ(FirstText(headline_slots[2]), "c1");
    EXPECT_EQ(refresh_interval_ms, 30000);
    ASSERT_EQ(server_menus.size(), 1u);
    EXPECT_EQ(server_menus[0].param_name, "m");

    const std::string merged =
        "<timeout>30</timeout><found>3</found>" + Items(2, "s") + Items(1, "c") + kMeta;
    EXPECT_EQ(Read("final.txt"), merged);
    const std::vector<std::string> expected = {"PrepareAndParseKorvaData() - begin",
                                               "begin parse",
                                               "..." + merged.substr(0, 64) + "...",
                                               "ParseKorvaData() begin",
                                               "headlines realloc begin",
                                               "headlines realloc end",
                                               "end parse",
                                               "PrepareAndParseKorvaData() - end"};
    EXPECT_EQ(LogMessages(), expected);
}

// Each line feed of the document becomes CR LF in the dump.
TEST_F(PrepareTest, DumpIsWrittenWithCrLf) {
    server_document_present = true;
    server_document = "<timeout>30</timeout>\n<found>1</found>\n";
    PrepareAndParseKorvaData();
    EXPECT_EQ(Read("final.txt"), "<timeout>30</timeout>\r\n<found>1</found>\r\n");
}

// Without a server document the merge is empty, even with channel items, so the dump is empty and
// the parse shows the placeholder with no news.
TEST_F(PrepareTest, ChannelItemsWithoutServerDocumentParseAnEmptyDocument) {
    channel_markup_present = true;
    channel_markup = Items(3, "c");
    channel_item_count = 3;
    PrepareAndParseKorvaData();
    EXPECT_EQ(Read("final.txt"), "");
    EXPECT_EQ(headline_count, 10);
    EXPECT_EQ(FirstText(headline_slots[0]), GetPlatform().LoadText(16));
    EXPECT_EQ(news_count, 0);
}

// The server's count of 0 is raised to the two channel items, which are news, and its 10-second
// timeout still applies.
TEST_F(PrepareTest, FallbackDocumentShowsTheChannelItems) {
    server_document_present = true;
    server_document = "<timeout>10</timeout><found>0</found>";
    channel_markup_present = true;
    channel_markup = Items(2, "c");
    channel_item_count = 2;
    PrepareAndParseKorvaData();
    ASSERT_EQ(headline_count, 2);
    EXPECT_EQ(FirstText(headline_slots[1]), "c2");
    EXPECT_EQ(news_count, 2);
    EXPECT_EQ(refresh_interval_ms, 10000);
}

}  // namespace
