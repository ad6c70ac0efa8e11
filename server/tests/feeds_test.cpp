// Feed reading: RSS and Atom dates, character sets, titles that carry markup, links that must
// not be opened as they stand, and what a source keeps when its feed breaks.
#include <gtest/gtest.h>

#include "server/feeds.h"
#include "server/markup_text.h"
#include "server_test_util.h"

namespace {

// Each readable form names the same instant. For example, 20:00 at +0200 is 18:00 UTC, 13:00 EST
// is 18:00 UTC, and 19:30 at +01:30 is 18:00 UTC. Fractional seconds are dropped. Unreadable text
// gives 0.
TEST(FeedDates, ReadsBothForms) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"Fri, 20 Mar 2026 18:00:00 +0000", kNow},
        {"Fri, 20 Mar 2026 20:00:00 +0200", kNow},
        {"20 Mar 2026 13:00:00 EST", kNow},
        {"2026-03-20T18:00:00Z", kNow},
        {"2026-03-20T19:30:00+01:30", kNow},
        {"2026-03-20T18:00:00.250Z", kNow},
        {"yesterday", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFeedDate(c.text), c.expected);
    }
}

// Titles keep quotes and escape &, < and >. Runs of whitespace collapse to one space. Characters
// outside Windows-1257 become numeric references, and an invalid byte becomes "?". Links are
// trimmed, and non-ASCII bytes and quote and angle characters are percent-encoded. Any other
// scheme, a bare path or a host-less address gives "".
TEST(FeedText, TitlesAndLinksForTheDocument) {
    const struct {
        const char* in;
        const char* out;
    } titles[] = {
        {"Rīga & \"Jūrmala\"; <b>x", "R\xEEga &amp; \"J\xFBrmala\"; &lt;b&gt;x"},
        {"  two\n\tlines  ", "two lines"},
        {"Привет", "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;"},
        {"bad \xFF byte", "bad ? byte"},
    };
    for (const auto& t : titles) {
        SCOPED_TRACE(t.in);
        EXPECT_EQ(MarkupText(t.in), t.out);
    }
    const struct {
        const char* in;
        const char* out;
    } links[] = {
        {"http://a.example/x?a=1&b=2", "http://a.example/x?a=1&b=2"},
        {" https://a.example/ā\"<x> ", "https://a.example/%C4%81%22%3Cx%3E"},
        {"javascript:alert(1)", ""},
        {"file:///c:/windows/system32/calc.exe", ""},
        {"C:\\Windows\\notepad.exe", ""},
        {"http://", ""},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.in);
        EXPECT_EQ(SafeLink(l.in), l.out);
    }
    std::string raw;
    // RawText refuses text that holds markup, and it replaces characters that Windows-1257 cannot
    // hold with "?".
    EXPECT_FALSE(RawText("a<b", &raw));
    EXPECT_TRUE(RawText("Ziņas Привет", &raw));
    EXPECT_EQ(raw,
              "Zi\xF2"
              "as ??????");
}

// Markup inside CDATA is stripped and "&" stays escaped. An item with no date gets the fetch time,
// and a date in the future is clamped to it. A page that is not a feed, or a cut-off feed, makes
// the parse fail.
TEST(FeedParse, ItemsNewestFirstWithUndatedOnesAtTheFetchTime) {
    const std::string rss =
        "<rss><channel><item><title>old</title><pubDate>Fri, 20 Mar 2026 10:00:00 GMT</pubDate>"
        "</item><item><title><![CDATA[<i>new</i> &amp; fresh]]></title>"
        "<pubDate>Fri, 20 Mar 2026 17:00:00 GMT</pubDate></item>"
        "<item><title></title></item><item><title>undated</title></item>"
        "<item><title>future</title><pubDate>Fri, 20 Mar 2026 23:00:00 GMT</pubDate></item>"
        "</channel></rss>";
    std::vector<FeedItem> items;
    ASSERT_TRUE(ParseFeed(rss, kNow, &items));
    ASSERT_EQ(items.size(), 4u);  // the untitled item is left out
    EXPECT_EQ(items[0].title, "undated");
    EXPECT_EQ(items[0].time, kNow);
    EXPECT_EQ(items[1].title, "future");
    EXPECT_EQ(items[1].time, kNow);  // not after the fetch
    EXPECT_EQ(items[2].title, "new &amp; fresh");
    EXPECT_EQ(items[3].title, "old");
    EXPECT_FALSE(ParseFeed("<html><body>no feed</body></html>", kNow, &items));
    EXPECT_FALSE(ParseFeed("<rss><channel><item>", kNow, &items));
}

TEST(FeedParse, ShiftedDemoDatesEndJustBeforeNow) {
    const std::string rss =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel>"
        "<item><title>a</title><pubDate>Mon, 02 Mar 2026 12:00:00 +0000</pubDate></item>"
        "<item><title>b</title><pubDate>Mon, 02 Mar 2026 10:00:00 +0000</pubDate></item>"
        "</channel></rss>";
    std::vector<FeedItem> items;
    // Dates are shifted so the newest lands 300 s before now and the 2-hour gap is kept: 12:00
    // maps to kNow-300 and 10:00 to kNow-7500.
    ASSERT_TRUE(ParseFeed(ShiftFeedDates(rss, kNow, 300), kNow, &items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].time, kNow - 300);
    EXPECT_EQ(items[1].time, kNow - 300 - 7200);
}

class Catalogue : public ServerFixture {};

// A feed that no longer parses leaves the source's 16 items in place. The served copy of the file
// still takes the new broken text.
TEST_F(Catalogue, BrokenFeedKeepsWhatTheSourceHad) {
    const int a = catalog_->SourceIndex("101");
    ASSERT_GE(a, 0);
    EXPECT_EQ(catalog_->Current()->items[a].size(), 16u);
    WriteFile(dir_ + "/feeds/a.xml", "<rss><channel><item><title>half");
    catalog_->Reload(kNow + 60);
    EXPECT_EQ(catalog_->Current()->items[a].size(), 16u);
    EXPECT_EQ(catalog_->Current()->files.at("/demo/feeds/a.xml"),
              "<rss><channel><item><title>half");
}

}  // namespace
