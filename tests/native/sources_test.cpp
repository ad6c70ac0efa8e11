// The news-source step of the parser: the groups and entries of "sources", their command
// identifiers, the stored choices and their older form, blocked values, the list fixed by the
// first document that has one, and the first-start selection reaching the news request.
#include <string>
#include <vector>

#include "app/first_start.h"
#include "doc/parser.h"
#include "doc/sources.h"
#include "net/news_request.h"
#include "parse_fixture.h"

namespace {

// Builds one <option> whose title is "S" plus the value, so the title can be checked apart from
// param_value; extra lands inside the element, after param_value, for flags such as disabled,
// count or blocked.
std::string SourceOption(const std::string& value, const std::string& extra = "") {
    return "<option><title>S" + value + "</title><param_value>" + value + "</param_value>" + extra +
           "</option>";
}
// Builds a <source> group: title "G" plus the name, then param_name, then the group-level extra
// tags, then the options in order.
std::string Source(const std::string& name, const std::string& extra,
                   const std::vector<std::string>& options) {
    std::string source =
        "<source><title>G" + name + "</title><param_name>" + name + "</param_name>" + extra;
    for (const std::string& option : options) source += option;
    return source + "</source>";
}
// Wraps the groups in the smallest document these tests give ParseKorvaData: a timeout, found set
// to 1, one empty item, and the groups under meta/sources.
std::string SourcesDoc(const std::vector<std::string>& sources) {
    std::string doc = "<timeout>60</timeout><found>1</found><item></item><meta><sources>";
    for (const std::string& source : sources) doc += source;
    return doc + "</sources></meta>";
}

using SourcesTest = ParseTest;

// Command identifiers run on from 40200 through every entry of every group, in document order. An
// empty group still gets the next free number as first_id and one less as last_id, giving zero
// entries: "empty" is 40202..40201, and "b" starts at the same 40202.
TEST_F(SourcesTest, EntriesAreNumberedAcrossGroupsFrom40200) {
    ParseKorvaData(
        SourcesDoc({Source("a", "", {SourceOption("1"), SourceOption("2")}),
                    Source("empty", "", {}),
                    Source("b", "", {SourceOption("3"), SourceOption("4"), SourceOption("5")})})
            .c_str());
    ASSERT_EQ(source_groups.size(), 3u);
    struct Expect {
        const char* name;
        int first_id, last_id, count;
    } expected[] = {{"a", 40200, 40201, 2}, {"empty", 40202, 40201, 0}, {"b", 40202, 40204, 3}};
    for (size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(expected[g].name);
        const SourceGroup& group = source_groups[g];
        EXPECT_EQ(group.param_name, expected[g].name);
        EXPECT_EQ(group.index, static_cast<int>(g));
        EXPECT_EQ(group.first_id, expected[g].first_id);
        EXPECT_EQ(group.last_id, expected[g].last_id);
        ASSERT_EQ(group.entry_count(), expected[g].count);
        for (int i = 0; i < group.entry_count(); ++i) {
            EXPECT_EQ(group.entries[i].command_id, expected[g].first_id + i);
        }
    }
}

// Only the exact lowercase "yes" sets a flag. The second entry's "Yes" and "1" leave disabled and
// separator at 0, and so does "no" on group h.
TEST_F(SourcesTest, GroupAndEntryFieldsComeFromTheDocument) {
    ParseKorvaData(
        SourcesDoc({Source("g",
                           "<menu_disabled>yes</menu_disabled>"
                           "<menu_separator>yes</menu_separator>",
                           {SourceOption("7",
                                         "<disabled>yes</disabled><separator>yes</separator>"
                                         "<count>2</count><time>4</time><color>5</color>"),
                            SourceOption("8", "<disabled>Yes</disabled><separator>1</separator>")}),
                    Source("h", "<menu_disabled>no</menu_disabled>", {})})
            .c_str());
    ASSERT_EQ(source_groups.size(), 2u);
    const SourceGroup& g = source_groups[0];
    EXPECT_EQ(g.title, "Gg");
    EXPECT_EQ(g.menu_disabled, 1);
    EXPECT_EQ(g.menu_separator, 1);
    EXPECT_EQ(source_groups[1].menu_disabled, 0);
    EXPECT_EQ(source_groups[1].menu_separator, 0);
    ASSERT_EQ(g.entry_count(), 2);
    const SourceEntry& e = g.entries[0];
    EXPECT_EQ(e.title, "S7");
    EXPECT_EQ(e.param_value, "7");
    EXPECT_EQ(e.disabled, 1);
    EXPECT_EQ(e.separator, 1);
    // Nothing stored: the document's time and colour stand, the count becomes five headlines.
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.time, 4);
    EXPECT_EQ(e.color, 5);
    // With nothing stored, the entry starts neither enabled nor configured.
    EXPECT_EQ(e.enabled, 0);
    EXPECT_EQ(e.configured, 0);
    EXPECT_EQ(g.entries[1].disabled, 0);
    EXPECT_EQ(g.entries[1].separator, 0);
}

// One entry "17" (time 6, colour 2 in the document) in a group "grp" with the stored value
// below and, when onpage is set, the older count menu's value.
TEST_F(SourcesTest, StoredChoicesApplyToTheEntry) {
    // Stored values sit under the group name in brackets as records
    // [id,count,time,colour,enabled], or in the older form [id], which switches the entry on,
    // zeroes time and colour and takes its count from [onpage_r]. The rows show the rules: a
    // record without an enabled field counts as enabled; a disabled entry takes the record's
    // numbers but stays off; only an exact id matches; a record beats the older form wherever it
    // stands.
    struct Case {
        const char* name;
        const char* stored;  // null: no value
        const char* onpage;  // null: no value
        bool disabled;
        int count, time, color, enabled, configured;
    } cases[] = {
        {"full record", "[17,3,2,5,0]", nullptr, false, 3, 2, 5, 0, 1},
        {"no enabled field", "[17,3,2,5]", nullptr, false, 3, 2, 5, 1, 1},
        {"record on disabled entry", "[17,3,2,5]", nullptr, true, 3, 2, 5, 0, 1},
        {"among others", "[9,1,1,1,1][17,4,0,1,1][18,0,0,0,0]", nullptr, false, 4, 0, 1, 1, 1},
        {"only a longer id", "[170,1,1,1]", nullptr, false, 3, 6, 2, 0, 0},
        {"no value", nullptr, nullptr, false, 3, 6, 2, 0, 0},
        {"older form, ten", "[5][17][20]", "[10]", false, 4, 0, 0, 1, 1},
        {"older form, fifteen", "[17]", "[15]", false, 5, 0, 0, 1, 1},
        {"older form, unknown count", "[17]", "[7]", false, 0, 0, 0, 1, 1},
        {"older form, no count value", "[17]", nullptr, false, 0, 0, 0, 1, 1},
        {"older form on disabled entry", "[17]", "[10]", true, 4, 0, 0, 0, 1},
        {"record wins over older form", "[17][17,2,1,0,1]", "[10]", false, 2, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first document with sources fixes the list, so each case must reset the parser state
        // and empty the store. Otherwise every later case would see the first case's entry.
        ResetDocumentState();
        store_.Clear();
        if (c.stored) store_.Write("[grp]", c.stored);
        if (c.onpage) store_.Write("[onpage_r]", c.onpage);
        const std::string extra = std::string("<time>6</time><color>2</color>") +
                                  (c.disabled ? "<disabled>yes</disabled>" : "");
        ParseKorvaData(SourcesDoc({Source("grp", "", {SourceOption("17", extra)})}).c_str());
        ASSERT_EQ(source_groups.size(), 1u);
        ASSERT_EQ(source_groups[0].entry_count(), 1);
        const SourceEntry& e = source_groups[0].entries[0];
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.time, c.time);
        EXPECT_EQ(e.color, c.color);
        EXPECT_EQ(e.enabled, c.enabled);
        EXPECT_EQ(e.configured, c.configured);
    }
}

// Entry "17" with count 2, time 6 and colour 1 in the document.
TEST_F(SourcesTest, BlockedValuesStayZero) {
    // The words count, time and color are looked for as case-sensitive substrings and set bits 1,
    // 2 and 4: "count,color" gives 5, "xcolorx timecount" gives 7, "Count" gives 0. A blocked
    // value is 0 wherever it would have come from, while an unblocked one keeps its usual source,
    // so over [17,4,3,2,1] time is still the stored 3.
    struct Case {
        const char* name;
        const char* blocked;
        const char* stored;  // null: no value
        int blocked_bits, count, time, color;
    } cases[] = {
        {"time, nothing stored", "time", nullptr, 2, 3, 0, 1},
        {"count and colour, nothing stored", "count,color", nullptr, 5, 0, 6, 0},
        {"count and colour over a stored record", "count,color", "[17,4,3,2,1]", 5, 0, 3, 0},
        {"words inside other text", "xcolorx timecount", nullptr, 7, 0, 0, 0},
        {"capitals are other words", "Count", nullptr, 0, 3, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentState();
        store_.Clear();
        if (c.stored) store_.Write("[grp]", c.stored);
        const std::string extra = std::string("<count>2</count><time>6</time><color>1</color>") +
                                  "<blocked>" + c.blocked + "</blocked>";
        ParseKorvaData(SourcesDoc({Source("grp", "", {SourceOption("17", extra)})}).c_str());
        ASSERT_EQ(source_groups.size(), 1u);
        const SourceEntry& e = source_groups[0].entries[0];
        EXPECT_EQ(e.blocked, c.blocked_bits);
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.time, c.time);
        EXPECT_EQ(e.color, c.color);
    }
}

// Once the first document with a group has set the list, a later one with other groups changes
// nothing. A record stored in between never reaches the kept entries, which stay at count 3 and
// unconfigured.
TEST_F(SourcesTest, FirstDocumentWithSourcesFixesTheList) {
    // Documents without a source leave the list to a later one.
    for (const char* meta : {"", "<sources></sources>", "<sources><option>x</option></sources>"}) {
        SCOPED_TRACE(meta);
        ParseKorvaData(
            (std::string("<found>1</found><item></item><meta>") + meta + "</meta>").c_str());
        EXPECT_TRUE(source_groups.empty());
    }
    // A null meta is accepted and also leaves the list empty.
    ParseSourcesAndChannels(nullptr);
    EXPECT_TRUE(source_groups.empty());

    ParseKorvaData(SourcesDoc({Source("a", "", {SourceOption("1"), SourceOption("2")})}).c_str());
    // Written only after the list is built, so stored choices are shown to be read while the list
    // is first filled and not afterwards.
    store_.Write("[a]", "[1,5,5,5,1]");
    ParseKorvaData(
        SourcesDoc({Source("b", "", {SourceOption("3")}), Source("a", "", {SourceOption("1")})})
            .c_str());
    ASSERT_EQ(source_groups.size(), 1u);
    EXPECT_EQ(source_groups[0].param_name, "a");
    ASSERT_EQ(source_groups[0].entry_count(), 2);
    EXPECT_EQ(source_groups[0].entries[0].count, 3);
    EXPECT_EQ(source_groups[0].entries[0].configured, 0);
}

// The first-start values store the five ids in the older form with "[10]" for the count menu.
// Entries 101 to 105 therefore come out enabled, configured and with count 4, while 106 keeps the
// default 3 and stays off. The request body names only the enabled entries, each as
// menu2[]=id,count,time,colour after "&rss=0".
TEST_F(SourcesTest, FirstStartSelectionEnablesItsSourcesForTheRequest) {
    const FirstStartValues defaults = FirstStartDefaults("101,102,103,104,105");
    store_.Write("[menu2[]]", defaults.menu2);
    store_.Write("[onpage_r]", defaults.onpage);
    std::vector<std::string> options;
    for (const char* id : {"101", "102", "103", "104", "105", "106"})
        options.push_back(SourceOption(id));
    ParseKorvaData(SourcesDoc({Source("menu2[]", "", options)}).c_str());
    ASSERT_EQ(source_groups.size(), 1u);
    ASSERT_EQ(source_groups[0].entry_count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(source_groups[0].entries[i].param_value);
        const bool selected = i < 5;
        EXPECT_EQ(source_groups[0].entries[i].enabled, selected ? 1 : 0);
        EXPECT_EQ(source_groups[0].entries[i].configured, selected ? 1 : 0);
        EXPECT_EQ(source_groups[0].entries[i].count, selected ? 4 : 3);
    }
    EXPECT_EQ(BuildNewsBody(false),
              "&rss=0&menu2[]=101,4,0,0&menu2[]=102,4,0,0&menu2[]=103,4,0,0"
              "&menu2[]=104,4,0,0&menu2[]=105,4,0,0");
}

// Records as the settings save never writes them: reading stays inside the record.
TEST(FindStoredEntry, ReadsOnlyInsideTheRecord) {
    // Two hundred zeros before a digit show that a long field is read as one number, not cut at a
    // fixed width.
    const std::string long_zeros(200, '0');
    struct Case {
        const char* name;
        std::string stored;
        bool found;
        int count, time, color, enabled;
    } cases[] = {
        {"well formed", "[17,3,2,5,0]", true, 3, 2, 5, 0},
        {"one field", "[17,3]", true, 3, 0, 0, 1},
        {"one field before another record", "[17,3][18,1,2,3,0]", true, 3, 0, 0, 1},
        {"two fields", "[17,3,2]", true, 3, 2, 0, 1},
        {"no closing bracket", "[17,3,2,5,0", true, 3, 2, 5, 0},
        {"cut after the prefix", "[17,", true, 0, 0, 0, 1},
        {"empty fields", "[17,,,,]", true, 0, 0, 0, 0},
        {"extra fields", "[17,1,2,3,1,0]", true, 1, 2, 3, 1},
        {"long field", "[17," + long_zeros + "4," + long_zeros + "1,2,1]", true, 4, 1, 2, 1},
        {"huge numbers", "[17,99999999999,-99999999999,7,1]", true, 2147483647, -2147483647 - 1, 7,
         1},
        {"first of two", "[17,1,1,1,1][17,2,2,2,0]", true, 1, 1, 1, 1},
        {"longer id only", "[170,1,1,1]", false, 0, 0, 0, 1},
        {"older form only", "[17]", false, 0, 0, 0, 1},
        {"no bracket", "17,1,2,3]", false, 0, 0, 0, 1},
        {"empty", "", false, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh StoredEntry holds count, time and colour 0 and enabled 1. A record that is not
        // found leaves these as they are, and so does any field a found record lacks, while an
        // empty field gives 0, even for enabled.
        StoredEntry entry;
        // Reading stops at the record's ']', so [18,...] cannot fill 17's missing fields. Numbers
        // beyond the int range are held at its limits, and of two records for 17 the first wins.
        ASSERT_EQ(FindStoredEntry(c.stored, "17", &entry), c.found);
        EXPECT_EQ(entry.count, c.count);
        EXPECT_EQ(entry.time, c.time);
        EXPECT_EQ(entry.color, c.color);
        EXPECT_EQ(entry.enabled, c.enabled);
    }
}

// The old menu's 1, 3, 5, 10 and 15 become choices 1 to 5. Any other number, and an empty or
// malformed text, gives 0.
TEST(OlderCountChoice, MapsTheOldMenuValues) {
    struct Case {
        const char* onpage;
        int choice;
    } cases[] = {{"[1]", 1}, {"[3]", 2}, {"[5]", 3}, {"[10]", 4}, {"[15]", 5}, {"[7]", 0},
                 {"[0]", 0}, {"", 0},    {"[", 0},   {"[x]", 0},  {"[-1]", 0}, {"[100]", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onpage);
        EXPECT_EQ(OlderCountChoice(c.onpage), c.choice);
    }
}

// ApplyStoredEntries returns how many entries end enabled. Entry 2's record turns it off, and
// entry 4's record asks for on but its disabled flag wins, so only entry 1 counts.
TEST(ApplyStoredEntries, CountsEntriesThatEndEnabled) {
    SourceGroup group;
    for (const char* value : {"1", "2", "3", "4", "5"}) {
        SourceEntry entry;
        entry.param_value = value;
        entry.disabled = value[0] == '4';
        group.entries.push_back(entry);
    }
    // 1 enabled, 2 stored off, 3 older form (not read for channels), 4 disabled, 5 nothing.
    EXPECT_EQ(ApplyStoredEntries(&group, "[1,0,0,0,1][2,0,0,0,0][3][4,0,0,0,1]", false), 1);
    // With false as the third argument, "[3]" neither configures entry 3 nor switches it on.
    EXPECT_EQ(group.entries[2].configured, 0);
    EXPECT_EQ(group.entries[3].enabled, 0);
}

}  // namespace
