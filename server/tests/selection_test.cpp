// The selections a ticker sends and what they choose: the organizer's count, age and colour
// indexes, the older first-start form, blocked choices, the language and topic menus, channel
// entries, and malformed forms.
#include <gtest/gtest.h>

#include "doc/markup.h"
#include "server/selection.h"
#include "server_test_util.h"

namespace {

class Selection : public ServerFixture {
   protected:
    // Counts the items chosen, as the "found" element of the plain headlines document.
    int Found(const std::string& body, const std::string& query = "") {
        return GetElementIntAt(Document(body, query).c_str(), "found", 0);
    }
    // Reads the colour value nested in the text of the first item only.
    std::string FirstColor(const std::string& body) {
        const std::string doc = Document(body);
        const std::string item = GetElementAt(doc.c_str(), "item", 0);
        return GetElementAt(GetElementAt(item.c_str(), "text", 0).c_str(), "color", 0);
    }
};

// Source 101 has sixteen items, 10 + 30 i minutes old.
TEST_F(Selection, CountChoiceLimitsItemsPerSource) {
    // Index 0 keeps all 16 items. Indexes 1 to 5 cap the source at 1, 3, 5, 10 and 15 items. Index
    // 6 is past the table and selects nothing.
    const int expected[] = {16, 1, 3, 5, 10, 15, 0};
    for (int index = 0; index < 7; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Found("&rss=0&menu2[]=101," + std::to_string(index) + ",0,0"), expected[index]);
    }
}

// The items are 10, 40, 70, 100, 130, 160, … minutes old. So index 1 keeps one item, 2 keeps two
// and 3 keeps the six up to 160 minutes. Indexes 4 and 8 keep all, while 9 keeps none.
TEST_F(Selection, AgeChoiceDropsOlderItems) {
    const struct {
        int index, found;
    } cases[] = {{0, 16}, {1, 1}, {2, 2}, {3, 6}, {4, 16}, {8, 16}, {9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Found("&menu2[]=101,0," + std::to_string(c.index) + ",0"), c.found);
    }
}

// Indexes 0 and 10 fall back to source 101's configured colour "123456"; 1 to 9 pick fixed
// colours.
TEST_F(Selection, ColourChoiceSetsTheHeadlineRun) {
    const struct {
        int index;
        const char* color;
    } cases[] = {{0, "123456"}, {1, "000000"}, {2, "CCCCCC"}, {3, "33CC33"},
                 {4, "0000FF"}, {5, "FF0000"}, {6, "FF99CC"}, {7, "FFFF00"},
                 {8, "CC0099"}, {9, "993300"}, {10, "123456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(FirstColor("&menu2[]=101,1,0," + std::to_string(c.index)), c.color);
    }
}

TEST_F(Selection, BlockedChoicesStayAtZero) {
    // 201 blocks count and colour: all items, default colour, whatever the request says.
    EXPECT_EQ(Found("&menu3[]=201,1,0,5"), 16);
    // Source 201 has no colour of its own, and its blocked colour index 5 is ignored, so the
    // default run colour appears.
    EXPECT_EQ(FirstColor("&menu3[]=201,1,0,5"), "0000FF");
}

TEST_F(Selection, OlderFormTakesTheCountFromOnpage) {
    // A bare id with no commas takes its count from onpage_r, or all items without it. With two
    // sources, onpage_r=1 gives one each, and source 103 has only one item.
    EXPECT_EQ(Found("&onpage_r=5&menu2[]=101"), 5);
    EXPECT_EQ(Found("&menu2[]=101"), 16);
    EXPECT_EQ(Found("&onpage_r=1&menu2[]=101&menu2[]=103"), 2);
}

TEST_F(Selection, LanguageMenuFiltersSources) {
    // Source 101 holds 16 Latvian items and 102 holds 3 English ones. No lang counts as the
    // checked "all". "ru" is no option and matches no source.
    const std::string body = "&menu2[]=101,0,0,0&menu2[]=102,0,0,0";
    const struct {
        const char* query;
        int found;
    } cases[] = {{"", 19}, {"&lang=all", 19}, {"&lang=en", 3}, {"&lang=lv", 16}, {"&lang=ru", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Found(body, c.query), c.found);
    }
}

TEST_F(Selection, TopicMenuFiltersItems) {
    // Items alternate politics and sports, 8 of each. Two topics together match all 16, and an
    // unknown topic matches none.
    EXPECT_EQ(Found("&menu2[]=101,0,0,0", "&topic=sports"), 8);
    EXPECT_EQ(Found("&menu2[]=101,0,0,0", "&topic=sports&topic=politics"), 16);
    EXPECT_EQ(Found("&menu2[]=101,0,0,0", "&topic=none-such"), 0);
}

TEST_F(Selection, ChannelEntriesAndUnknownOrRepeatedSourcesAreHarmless) {
    // The total equals what source 101's count index 2 gives alone.
    EXPECT_EQ(Found("&rss_zin=501,3,0,0&rss=1&menu2[]=101,2,0,0"), 3);
    // The unknown id 999 is skipped. For the repeated 101, the first entry (count index 1)
    // decides, since index 3 would give 5.
    EXPECT_EQ(Found("&menu2[]=999,1,0,0&menu2[]=101,1,0,0&menu2[]=101,3,0,0"), 1);
    NewsSelection s;
    std::string reason;
    // Only menu2[] is a source field and only rss_zin a channel field here, so menu3[] entries
    // would not be read.
    SelectionNames names{{"menu2[]"}, {"rss_zin"}};
    ASSERT_TRUE(ReadNewsSelection(NewsQuery(), "&rss_zin=501,3,2,1&rss=1&menu2[]=101,4,5,6", names,
                                  &s, &reason));
    ASSERT_EQ(s.channels.size(), 1u);
    EXPECT_EQ(s.channels[0].id, "501");
    EXPECT_EQ(s.rss, 1);
    ASSERT_EQ(s.sources.size(), 1u);
    // The selection keeps the raw indexes as sent, even where they lie past the count, age or
    // colour tables.
    EXPECT_EQ(s.sources[0].count, 4);
    EXPECT_EQ(s.sources[0].time, 5);
    EXPECT_EQ(s.sources[0].color, 6);
}

TEST_F(Selection, MalformedRequestsAreRefused) {
    const struct {
        const char* query_extra;
        const char* body;
    } cases[] = {
        {"", "&menu2[]=101,x,0,0"}, {"", "&menu2[]=101,1,0"}, {"", "&menu2[]=,1,0,0"},
        {"", "&rss=many"},          {"", "&menu2[]=101%2"},   {"&lang=%zz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query_extra) + c.body);
        EXPECT_EQ(Post(c.body, c.query_extra).status, 400);
    }
    // Without the four identifying fields.
    EXPECT_EQ(service_->HandleNews("version=1.1.4.1&win=NT", "", "http://h", kNow).status, 400);
}

// '+' becomes a space and empty pairs from "&&" are skipped. The value runs from the first '=' to
// the next '&'. A name without '=' gets an empty value. A bad or truncated escape, in a name or a
// value, fails the whole parse.
TEST(Form, PercentDecoding) {
    const struct {
        const char* text;
        bool ok;
        const char* first_value;
    } cases[] = {
        {"a=1&b=2", true, "1"}, {"a=%41%62+c", true, "Ab c"}, {"&&a=x=y&", true, "x=y"},
        {"a", true, ""},        {"a=%", false, ""},           {"a=%4", false, ""},
        {"a=%4g", false, ""},   {"%zz=1", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FormFields f;
        ASSERT_EQ(ParseForm(c.text, &f), c.ok);
        if (c.ok) {
            ASSERT_FALSE(f.empty());
            EXPECT_EQ(f[0].second, c.first_value);
        }
    }
}

}  // namespace
