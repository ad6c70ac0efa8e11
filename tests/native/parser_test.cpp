// The slot part of the parser: resizing the ring, the refill rule, runs, the placeholder of the
// first request cycle, news_count, timeout and background, and the autohide hook.
#include <cstdint>
#include <string>
#include <vector>

#include "app/config.h"
#include "doc/parser.h"
#include "parse_fixture.h"

namespace {

// "Norvale Ziņu Marquella" in Windows-1257.
const std::string kTipPrefix = "Norvale Zi\xF2u Marquella";

// Checks the plural rule of the tray tip. The singular ending is used when the count ends in 1 but
// not in 11, so 1, 21, 101 and 1001 are singular. The counts 11, 111, 2011 (2011 % 100 == 11), 12,
// 3 and 10 take the plural ending.
TEST(TrayTipText, SingularOnlyAfterOneButNotEleven) {
    struct Case {
        unsigned found;
        const char* suffix;
    } cases[] = {
        {1,
         " (1 zi\xF2"
         "a)"},
        {21,
         " (21 zi\xF2"
         "a)"},
        {101,
         " (101 zi\xF2"
         "a)"},
        {1001,
         " (1001 zi\xF2"
         "a)"},
        {11,
         " (11 zi\xF2"
         "as)"},
        {111,
         " (111 zi\xF2"
         "as)"},
        {2011,
         " (2011 zi\xF2"
         "as)"},
        {12,
         " (12 zi\xF2"
         "as)"},
        {3,
         " (3 zi\xF2"
         "as)"},
        {10,
         " (10 zi\xF2"
         "as)"},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT_EQ, so the trace names the count that failed.
        SCOPED_TRACE(c.found);
        EXPECT_EQ(TrayTipText(c.found), kTipPrefix + c.suffix);
    }
}

// The scroll position and a slot's flags start at non-default values. This shows that a new
// positive count clears them while rebuilding the ring to exactly three slots.
TEST_F(ParseTest, NewCountRebuildsRingResetsScrollAndSetsTip) {
    first_slot_index = 4;
    scroll_offset = 37;
    headline_slots[5].on_screen = 1;
    headline_slots[5].is_news = 1;
    ParseKorvaData(Doc(3, {Item(RunOf("A")), Item(RunOf("B")), Item(RunOf("C"))}).c_str());
    ASSERT_EQ(headline_count, 3);
    ASSERT_EQ(headline_slots.size(), 3u);
    EXPECT_EQ(FirstText(headline_slots[0]), "A");
    EXPECT_EQ(FirstText(headline_slots[2]), "C");
    // A rebuilt ring scrolls from slot 0 at offset 0, and strip_cycled reads 0 after it; a kept
    // ring leaves it at 1, as the next test shows.
    EXPECT_EQ(first_slot_index, 0);
    EXPECT_EQ(scroll_offset, 0);
    EXPECT_EQ(strip_cycled, 0);
    // Exactly one tip is set, with the plural ending for a count of 3.
    EXPECT_EQ(platform_.tips, std::vector<std::string>{kTipPrefix + " (3 zi\xF2"
                                                                    "as)"});
}

// After the resets the ring holds 10 slots, so "10" is not a new count, and none of the other
// values is a new positive number. Each of them therefore keeps the ring's size and
// first_slot_index and sets no tip.
TEST_F(ParseTest, CountThatIsNotANewPositiveNumberKeepsRing) {
    for (const char* found : {"0", "10", "-2", "", "x"}) {
        SCOPED_TRACE(found);
        // The loop runs inside one fixture, so each round resets the state itself.
        ResetSharedState();
        ResetDocumentState();
        platform_.tips.clear();
        first_slot_index = 4;
        ParseKorvaData((std::string("<found>") + found + "</found>" + Item(RunOf("A"))).c_str());
        EXPECT_EQ(headline_count, 10);
        EXPECT_EQ(headline_slots.size(), 10u);
        EXPECT_EQ(first_slot_index, 4);
        EXPECT_EQ(strip_cycled, 1);
        EXPECT_TRUE(platform_.tips.empty());
        // Items are still written from slot 0 onward, even though first_slot_index is 4.
        EXPECT_EQ(FirstText(headline_slots[0]), "A");
    }
}

// A count far above the limit is clamped to kMaxHeadlineSlots before it sizes the ring.
TEST_F(ParseTest, CountFromTheNetworkIsBounded) {
    ParseKorvaData("<found>2000000000</found>");
    EXPECT_EQ(headline_count, kMaxHeadlineSlots);
    EXPECT_EQ(headline_slots.size(), static_cast<size_t>(kMaxHeadlineSlots));
}

// A slot is rewritten unless it holds news on screen, and refill_all overrides even that. A
// rewritten slot has measured set back to 0, and refill_all reads 0 after each parse.
TEST_F(ParseTest, RefillNeverRewritesNewsOnScreenUnlessAllAreAsked) {
    struct Case {
        const char* name;
        const char* old_notnews;  // the slot's first content: news ("0") or not ("1")
        int on_screen;
        int refill_all_flag;
        bool refilled;
    } cases[] = {
        {"news on screen is kept", "0", 1, 0, false},
        {"news off screen is refilled", "0", 0, 0, true},
        {"not-news on screen is refilled", "1", 1, 0, true},
        {"refill_all rewrites news on screen", "0", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedState();
        ResetDocumentState();
        // Both documents use count 2, so the second parse keeps the ring and the refill rule alone
        // decides; LaterCycle marks both parses as a later request cycle.
        LaterCycle();
        const std::string notnews = std::string("<notnews>") + c.old_notnews + "</notnews>";
        ParseKorvaData(Doc(2, {Item(RunOf("old"), notnews), Item(RunOf("other"))}).c_str());
        // Slot 0's flags are set by hand between the parses to give each case its starting state.
        headline_slots[0].on_screen = c.on_screen;
        headline_slots[0].measured = 1;
        refill_all = c.refill_all_flag;
        ParseKorvaData(Doc(2, {Item(RunOf("new")), Item(RunOf("next"))}).c_str());
        EXPECT_EQ(FirstText(headline_slots[0]), c.refilled ? "new" : "old");
        EXPECT_EQ(headline_slots[0].measured, c.refilled ? 0 : 1);
        // Slot 1 is off screen and news, so it is refilled in every case.
        EXPECT_EQ(FirstText(headline_slots[1]), "next");
        EXPECT_EQ(refill_all, 0);
    }
}

// Slot 0 is kept because it is news on screen, yet it still counts in news_count; "d", marked
// not-news, does not.
TEST_F(ParseTest, KeptNewsOnScreenStillKeepsTheStripVisible) {
    LaterCycle();
    ParseKorvaData(Doc(2, {Item(RunOf("a")), Item(RunOf("b"), "<notnews>1</notnews>")}).c_str());
    headline_slots[0].on_screen = 1;
    ParseKorvaData(Doc(2, {Item(RunOf("c")), Item(RunOf("d"), "<notnews>1</notnews>")}).c_str());
    EXPECT_EQ(FirstText(headline_slots[0]), "a");
    EXPECT_EQ(news_count, 1);
}

// This runs in the first request cycle, since no LaterCycle follows the fixture's reset. Count 3
// with one item leaves slots 1 and 2 without items, so each gets one run with LoadText(16)'s text,
// size 2, and font, color and style 0. Each also gets the vendor_site link, filled 1 and is_news
// 0.
TEST_F(ParseTest, PlaceholderOnlyDuringFirstRequestCycle) {
    vendor_site = "http://vendor.example:8080";
    ParseKorvaData(Doc(3, {Item(RunOf("only"))}).c_str());
    const std::string no_news = GetPlatform().LoadText(16);
    ASSERT_FALSE(no_news.empty());
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const HeadlineSlot& slot = headline_slots[k];
        ASSERT_EQ(slot.run_count(), 1);
        EXPECT_EQ(slot.runs[0].text, no_news);
        EXPECT_EQ(slot.runs[0].size, 2);
        EXPECT_EQ(slot.runs[0].font, 0);
        EXPECT_EQ(slot.runs[0].color, 0u);
        EXPECT_EQ(slot.runs[0].style, 0);
        EXPECT_EQ(slot.href, vendor_site);
        EXPECT_EQ(slot.filled, 1);
        EXPECT_EQ(slot.is_news, 0);
    }
    // Only the real item is counted; the placeholder slots are not news.
    EXPECT_EQ(news_count, 1);

    // Later, slots without an item keep what they hold ...
    LaterCycle();
    // Count 3 equals the ring size, so the ring is kept and slot 2 still shows the placeholder
    // from the first cycle.
    ParseKorvaData(Doc(3, {}).c_str());
    EXPECT_EQ(FirstText(headline_slots[0]), "only");
    EXPECT_EQ(FirstText(headline_slots[2]), no_news);
    // ... and slots emptied by a new count stay empty.
    ParseKorvaData(Doc(4, {Item(RunOf("x"))}).c_str());
    // Count 4 is new, so the ring is rebuilt; in a later cycle slot 3, which has no item, stays
    // unfilled and without runs.
    EXPECT_EQ(FirstText(headline_slots[0]), "x");
    EXPECT_EQ(headline_slots[3].filled, 0);
    EXPECT_EQ(headline_slots[3].run_count(), 0);
    // vendor_site is set back to its default so later tests start from it.
    vendor_site = DefaultVendorSite();
}

// Each case checks the first run of a one-item document. Font is clamped to 0..8. Size is 2 plus
// the markup value, clamped to 0..4: -1 gives 1, 7 gives 4, and INT32_MAX gives 4. Style bits are
// bold 1, underline 2, italic 4 and strikeout 8, set only by the exact text "yes". The color's
// RRGGBB is read in either letter case and stored with its bytes reversed, so ff0000 reads
// 0x0000FF.
TEST_F(ParseTest, RunsTakeTheirStyleClampedAndDecoded) {
    struct Case {
        const char* name;
        std::string run;
        const char* text;
        int32_t font, size, style;
        uint32_t color;
    } cases[] = {
        {"defaults", RunOf("plain"), "plain", 0, 2, 0, 0x000000},
        {"red, either case", RunOf("r", "<color>ff0000</color>"), "r", 0, 2, 0, 0x0000FF},
        {"blue", RunOf("b", "<color>0000FF</color>"), "b", 0, 2, 0, 0xFF0000},
        {"font above range", RunOf("f", "<font>12</font>"), "f", 8, 2, 0, 0},
        {"font below range", RunOf("f", "<font>-3</font>"), "f", 0, 2, 0, 0},
        {"font in range", RunOf("f", "<font>5</font>"), "f", 5, 2, 0, 0},
        {"size below range", RunOf("s", "<size>-5</size>"), "s", 0, 0, 0, 0},
        {"size above range", RunOf("s", "<size>7</size>"), "s", 0, 4, 0, 0},
        {"size step down", RunOf("s", "<size>-1</size>"), "s", 0, 1, 0, 0},
        {"size at int limit", RunOf("s", "<size>2147483647</size>"), "s", 0, 4, 0, 0},
        {"bold", RunOf("x", "<bold>yes</bold>"), "x", 0, 2, 1, 0},
        {"capital Yes is no flag", RunOf("x", "<bold>Yes</bold>"), "x", 0, 2, 0, 0},
        {"underline", RunOf("x", "<underline>yes</underline>"), "x", 0, 2, 2, 0},
        {"italic", RunOf("x", "<italic>yes</italic>"), "x", 0, 2, 4, 0},
        {"strikeout", RunOf("x", "<strikeout>yes</strikeout>"), "x", 0, 2, 8, 0},
        {"every style",
         RunOf("x",
               "<italic>yes</italic><bold>yes</bold><strikeout>yes</strikeout>"
               "<underline>yes</underline>"),
         "x", 0, 2, 15, 0},
        {"references decoded", RunOf("Tom &amp; Jerry &#257;"), "Tom & Jerry \xE2", 0, 2, 0, 0},
        {"CDATA markers stay", RunOf("<![CDATA[c]]>"), "<![CDATA[c]]>", 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the document state is reset, so each case parses into a fresh ring.
        ResetDocumentState();
        ParseKorvaData(Doc(1, {Item(c.run)}).c_str());
        ASSERT_EQ(headline_slots[0].run_count(), 1);
        const TextRun& run = headline_slots[0].runs[0];
        // Named and numeric references in the content are decoded, while CDATA markers stay as
        // literal text.
        EXPECT_EQ(run.text, c.text);
        EXPECT_EQ(run.font, c.font);
        EXPECT_EQ(run.size, c.size);
        EXPECT_EQ(run.style, c.style);
        EXPECT_EQ(run.color, c.color);
    }
}

// Two items: one with three runs and a link, and one with neither runs nor link text.
TEST_F(ParseTest, ItemFieldsRunsAndLink) {
    ParseKorvaData(Doc(2, {Item(RunOf("one") + RunOf("two", "<size>-1</size>") + RunOf("three"),
                                "<href>http://a/?x=1&amp;y=2</href>"),
                           Item("", "<href></href>")})
                       .c_str());
    const HeadlineSlot& first = headline_slots[0];
    ASSERT_EQ(first.run_count(), 3);
    EXPECT_EQ(first.runs[1].text, "two");
    // A size of -1 steps this run down from the default 2 to 1.
    EXPECT_EQ(first.runs[1].size, 1);
    EXPECT_EQ(first.runs[2].text, "three");
    EXPECT_EQ(first.href, "http://a/?x=1&amp;y=2");  // links are not decoded
    EXPECT_EQ(first.filled, 1);
    // An item without runs still fills its slot.
    EXPECT_EQ(headline_slots[1].run_count(), 0);
    EXPECT_EQ(headline_slots[1].filled, 1);
    // An item without a notnews element counts as news, even with no runs.
    EXPECT_EQ(headline_slots[1].is_news, 1);
}

// is_news is 1 unless notnews reads a nonzero number, so "0" and "yes" are news while "1" and "-1"
// are not. A not-news item still counts toward news_count when donothide is exactly 1. The second
// item is always not-news without donothide, so only slot 0 can be counted.
TEST_F(ParseTest, NewsCountFollowsNotNewsAndDoNotHide) {
    struct Case {
        const char* extra;
        int is_news;
        int counted;
    } cases[] = {
        {"", 1, 1},
        {"<notnews>0</notnews>", 1, 1},
        {"<notnews>yes</notnews>", 1, 1},  // not a number: reads 0, so news
        {"<notnews>1</notnews>", 0, 0},
        {"<notnews>1</notnews><donothide>1</donothide>", 0, 1},
        {"<notnews>1</notnews><donothide>2</donothide>", 0, 0},
        {"<notnews>-1</notnews>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        ResetDocumentState();
        ParseKorvaData(
            Doc(2, {Item(RunOf("a"), c.extra), Item(RunOf("b"), "<notnews>1</notnews>")}).c_str());
        EXPECT_EQ(headline_slots[0].is_news, c.is_news);
        EXPECT_EQ(news_count, c.counted);
    }
}

// refresh_interval_ms is the timeout in seconds times 1000. A missing, zero or negative timeout
// gives 10000, and 9999999 * 1000, which would overflow int32, is capped at INT32_MAX.
// background_color changes only when bgcolor is present: an empty value gives 0, and FF0000 reads
// 0x0000FF.
TEST_F(ParseTest, TimeoutAndBackground) {
    struct Case {
        const char* doc;
        int32_t interval;
        uint32_t background;
    } cases[] = {
        // No positive timeout: ten seconds, never a request on every turn.
        {"<found>1</found>", 10000, 0x123456},
        {"", 10000, 0x123456},
        {"<timeout>0</timeout>", 10000, 0x123456},
        {"<timeout>60</timeout><bgcolor>FF0000</bgcolor>", 60000, 0x0000FF},
        {"<timeout>5</timeout><bgcolor></bgcolor>", 5000, 0},
        {"<timeout>9999999</timeout>", INT32_MAX, 0x123456},
        {"<timeout>-9999999</timeout>", 10000, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Each case starts from a known color, so a missing bgcolor can be seen to leave it alone.
        background_color = 0x123456;
        ParseKorvaData(c.doc);
        EXPECT_EQ(refresh_interval_ms, c.interval);
        EXPECT_EQ(background_color, c.background);
    }
}

// ApplyAutohide is called once per parse. At that point news_count already holds its final 2, and
// another thread can take the ring's lock.
TEST_F(ParseTest, AutohideRunsOnceAfterTheRingIsReleased) {
    ParseKorvaData(Doc(2, {Item(RunOf("a")), Item(RunOf("b"))}).c_str());
    EXPECT_EQ(platform_.autohide_calls, 1);
    EXPECT_EQ(platform_.news_count_at_autohide, 2);
    EXPECT_TRUE(platform_.lock_free_at_autohide);
}

// Count 2 with one real item leaves slot 1 to the item nested in meta.
TEST_F(ParseTest, TopLevelNamesInsideMetaCountAsItems) {
    // A known trap of the format: an "item" inside "meta" is found as a headline item too.
    ParseKorvaData(Doc(2, {Item(RunOf("a"))}, "<meta>" + Item(RunOf("stray")) + "</meta>").c_str());
    EXPECT_EQ(FirstText(headline_slots[1]), "stray");
}

// A null document behaves like an empty one. The ring keeps its reset size of 10, slots get the
// placeholder (checked here on slot 9), and no news is counted.
TEST_F(ParseTest, NullAndEmptyDocumentsShowThePlaceholder) {
    for (const char* doc : {static_cast<const char*>(nullptr), ""}) {
        ResetDocumentState();
        ParseKorvaData(doc);
        EXPECT_EQ(headline_count, 10);
        EXPECT_EQ(FirstText(headline_slots[9]), GetPlatform().LoadText(16));
        EXPECT_EQ(news_count, 0);
    }
}

}  // namespace

// ---- the parser's own element walks against the markup reader's ordinal look-ups ----

#include <random>

#include "doc/fields.h"
#include "doc/markup.h"
#include "doc/tag_index.h"

namespace {

// Contents GetElement gives for k = 0, 1, ... until the index reports the end.
std::vector<std::string> OrdinalContents(const std::string& text, const char* name) {
    std::vector<std::string> contents;
    for (int32_t k = 0;; ++k) {
        int32_t index = k;
        std::string content = GetElement(text.c_str(), name, &index);
        // GetElement leaves index equal to k when element k exists; any other value ends the list,
        // so a text without the name gives an empty vector.
        if (index != k) return contents;
        contents.push_back(content);
    }
}

// Lists the same contents through FieldList's sequential Next calls, copying each view into an
// owned string.
std::vector<std::string> FieldListContents(const std::string& text, const char* name) {
    std::vector<std::string> contents;
    FieldList list(text, name);
    std::string_view content;
    while (list.Next(&content)) contents.emplace_back(content);
    return contents;
}

// Walks `outer` over the whole text and `inner` inside each outer element, through the index.
std::vector<std::string> TagListContents(const TagRange& range, const char* name) {
    std::vector<std::string> contents;
    // TagList walks only the elements of `name` inside `range`. Each range is copied into a
    // string, so the result does not depend on the index's lifetime.
    TagList list(range, name);
    TagRange content;
    while (list.Next(&content)) contents.emplace_back(content.View());
    return contents;
}

// For the names "a", "ab" and "b", several look-ups must give the same contents as the ordinal
// GetElement look-ups: the sequential walks, the first-element look-ups and the walks nested
// inside each element. Having "ab" next to "a" checks that a name never matches a longer tag that
// shares its prefix.
void ExpectSameWalks(const std::string& text) {
    SCOPED_TRACE(text);
    // One index per text serves every TagList and FirstTagElements call below, so it must outlive
    // them all.
    const TagIndex index(text);
    const char* names[] = {"a", "ab", "b"};
    const std::string_view views[] = {"a", "ab", "b"};
    for (const char* name : names) {
        const std::vector<std::string> expected = OrdinalContents(text, name);
        EXPECT_EQ(FieldListContents(text, name), expected) << name;
        EXPECT_EQ(TagListContents(WholeText(index), name), expected) << name;
        // First elements, alone and several at once.
        std::string_view first;
        const bool present = FirstElement(text, name, &first);
        EXPECT_EQ(present, !expected.empty());
        // The guard keeps an empty expected list from being indexed; a mismatch in presence is
        // already reported by the line above.
        if (present && !expected.empty()) {
            EXPECT_EQ(std::string(first), expected[0]);
        }
        TagRange ranges[3];
        bool found[3];
        // The three names are looked up in one call, and the results are checked after the nested
        // walks against each name's own ordinal list.
        FirstTagElements(WholeText(index), views, 3, ranges, found);
        // Inside each element of this name, the nested walks agree too.
        TagList outer(WholeText(index), name);
        TagRange content;
        for (size_t k = 0; outer.Next(&content); ++k) {
            // The inner walk runs on the outer range within the shared index, while the reference
            // reparses a copied substring, so both must agree on what lies inside.
            const std::string inner_text(content.View());
            for (size_t n = 0; n < 3; ++n) {
                EXPECT_EQ(TagListContents(content, names[n]), OrdinalContents(inner_text, names[n]))
                    << name << " " << k << " " << names[n];
                TagRange inner_first[1];
                bool inner_found[1];
                FirstTagElements(content, &views[n], 1, inner_first, inner_found);
                const std::vector<std::string> inner = OrdinalContents(inner_text, names[n]);
                EXPECT_EQ(inner_found[0], !inner.empty());
                if (inner_found[0] && !inner.empty()) {
                    EXPECT_EQ(std::string(inner_first[0].View()), inner[0]);
                }
            }
        }
        for (size_t n = 0; n < 3; ++n) {
            const std::vector<std::string> all = OrdinalContents(text, names[n]);
            EXPECT_EQ(found[n], !all.empty()) << names[n];
            if (found[n] && !all.empty()) {
                EXPECT_EQ(std::string(ranges[n].View()), all[0]);
            }
        }
    }
}

// Fixed edge cases come first: nested and unclosed elements, attributes, self-closing tags,
// whitespace after a name, stray closing tags, empty text and a byte above 127.
TEST(ParserWalks, AgreeWithOrdinalLookUps) {
    const char* cases[] = {
        "<a>1</a><a>2</a>",
        "<a>x<a>y</a>z</a>",
        "<a>open",
        "<ab>1</ab><a>2</a>",
        "<a class=1>v</a>",
        "<a/><a>k</a>",
        "<a\t>no</a><a >yes</a>",
        "<a>no close</b>",
        "<a <a>>m</a>",
        "<a>1</a><a>unclosed",
        "<a",
        "<a ",
        "</a><a></a>",
        "<b><a>in</a></b><a>o</a>",
        "<a>x</a ><a>y</a>",
        "<<a>>z</a>",
        "",
        "<a>\xE2</a>",
    };
    for (const char* text : cases) ExpectSameWalks(text);

    const char* pieces[] = {"<a>",  "</a>",  "<a ", "<a",   "a>",  ">",    "<",   " ", "x",
                            "<ab>", "</ab>", "<b>", "</b>", "</a", "<a/>", "</b", "b"};
    // A fixed seed makes the 2000 random texts, each built from up to 24 tag fragments, the same
    // on every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        ExpectSameWalks(text);
        // The loop stops at the first failing round, so one bad text does not flood the output.
        if (HasFailure()) break;
    }
}

}  // namespace
