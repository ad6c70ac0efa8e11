// The meta steps of the parser: server menus (identifiers, stored settings, the exclusive and
// required rules, the digest-guarded rebuild that carries the user's choices) and the notice
// with the new-version offer.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "doc/parser.h"
#include "parse_fixture.h"

namespace {

// Builds one option element; its title is the value with a T in front, so value "2" gives title
// "T2". Any extra markup goes after the value, inside the option.
std::string Option(const std::string& value, const std::string& extra = "") {
    return "<option><title>T" + value + "</title><param_value>" + value + "</param_value>" + extra +
           "</option>";
}
// Builds a menu whose title is the name with an M in front. The extra flags go before the options,
// which is where the parser reads them.
std::string Menu(const std::string& name, const std::string& extra,
                 const std::vector<std::string>& options) {
    std::string menu =
        "<menu><title>M" + name + "</title><param_name>" + name + "</param_name>" + extra;
    for (const std::string& option : options) menu += option;
    return menu + "</menu>";
}
// Wraps the menus in the meta section of an otherwise minimal document: a 60 s timeout, found 1
// and one empty item.
std::string MetaDoc(const std::vector<std::string>& menus) {
    std::string doc = "<timeout>60</timeout><found>1</found><item></item><meta>";
    for (const std::string& menu : menus) doc += menu;
    return doc + "</meta>";
}
// "1" or "0" per option of the menu, in order.
std::string Checks(const ServerMenu& menu) {
    std::string marks;
    for (const MenuOption& option : menu.options) marks += option.checked ? '1' : '0';
    return marks;
}
// Searches by param_name and returns nullptr when no menu has that name. The pointer goes stale
// after the next parse replaces server_menus.
const ServerMenu* FindMenu(const std::string& name) {
    for (const ServerMenu& menu : server_menus) {
        if (menu.param_name == name) return &menu;
    }
    return nullptr;
}

// These are the lowercase spellings the parser recognises. The capitalised forms in
// MenuFlagsAndTitleAfterOptions are not taken.
const char* kExclusive = "<type>exclusive</type>";
const char* kRequired = "<required>yes</required>";
const char* kChecked = "<checked>yes</checked>";

using MenuTest = ParseTest;

// A menu is hidden only by a lowercase "no". Menu b's "No" leaves it visible, so three of the four
// menus remain.
TEST_F(MenuTest, IdentifiersRunAcrossVisibleMenusOnly) {
    ParseKorvaData(
        MetaDoc({Menu("a", "", {Option("1"), Option("2"), Option("3")}),
                 Menu("hidden", "<visible>no</visible>", {Option("x"), Option("y")}),
                 Menu("b", "<visible>No</visible>", {}), Menu("c", "", {Option("4"), Option("5")})})
            .c_str());
    ASSERT_EQ(server_menus.size(), 3u);
    struct Expect {
        const char* name;
        int first_id, last_id, count;
    } expected[] = {{"a", 40040, 40042, 3}, {"b", 0, 0, 0}, {"c", 40043, 40044, 2}};
    for (size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(expected[m].name);
        const ServerMenu& menu = server_menus[m];
        EXPECT_EQ(menu.param_name, expected[m].name);
        EXPECT_EQ(menu.first_id, expected[m].first_id);
        EXPECT_EQ(menu.last_id, expected[m].last_id);
        ASSERT_EQ(menu.option_count(), expected[m].count);
        for (int i = 0; i < menu.option_count(); ++i) {
            EXPECT_EQ(menu.options[i].command_id, expected[m].first_id + i);
        }
    }
    EXPECT_EQ(server_menus[0].title, "Ma");
    EXPECT_EQ(server_menus[0].options[1].title, "T2");
    EXPECT_EQ(server_menus[0].options[1].param_value, "2");
}

// Menu p gives the title after its options, and all four flags in lowercase. Menu q spells its
// flags with capitals, so they stay 0.
TEST_F(MenuTest, MenuFlagsAndTitleAfterOptions) {
    ParseKorvaData(MetaDoc({"<menu><param_name>p</param_name><type>exclusive</type>"
                            "<required>yes</required><menu_disabled>yes</menu_disabled>"
                            "<menu_separator>yes</menu_separator>" +
                                Option("v") + "<title>late</title></menu>",
                            Menu("q", "<type>Exclusive</type><required>Yes</required>", {})})
                       .c_str());
    ASSERT_EQ(server_menus.size(), 2u);
    const ServerMenu& p = server_menus[0];
    EXPECT_EQ(p.title, "Tv");  // a title after the options takes the first option's
    EXPECT_EQ(p.exclusive, 1);
    EXPECT_EQ(p.required, 1);
    EXPECT_EQ(p.menu_disabled, 1);
    EXPECT_EQ(p.menu_separator, 1);
    EXPECT_EQ(server_menus[1].exclusive, 0);
    EXPECT_EQ(server_menus[1].required, 0);
}

// The stored value is a list of bracketed values. When one is stored, it replaces the document's
// checked flags before the exclusive and required rules run.
TEST_F(MenuTest, FirstCycleTakesStoredSettingsThenTheRules) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no stored value
        std::string extra;
        std::vector<std::string> options;
        const char* checks;
    } cases[] = {
        {"no stored value keeps the document's flags",
         nullptr,
         "",
         {Option("lv"), Option("en", kChecked), Option("ru"), Option("de", kChecked)},
         "0101"},
        {"exclusive keeps the last checked",
         nullptr,
         kExclusive,
         {Option("lv"), Option("en", kChecked), Option("ru"), Option("de", kChecked)},
         "0001"},
        {"stored value replaces the flags",
         "[lv][en]",
         "",
         {Option("lv"), Option("en"), Option("ru", kChecked)},
         "110"},
        {"stored value, exclusive keeps the later",
         "[lv][en]",
         kExclusive,
         {Option("lv"), Option("en"), Option("ru", kChecked)},
         "010"},
        {"stored value must match whole values", "[lv2]", "", {Option("lv"), Option("lv2")}, "01"},
        {"empty stored value, required checks the first",
         "",
         kRequired,
         {Option("lv", kChecked), Option("en")},
         "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets make each case a fresh first cycle. Clearing the store leaves only this
        // case's "[lang]" entry, the menu's name in brackets.
        ResetSharedState();
        ResetDocumentState();
        store_.Clear();
        if (c.stored) store_.Write("[lang]", c.stored);
        ParseKorvaData(MetaDoc({Menu("lang", c.extra, c.options)}).c_str());
        ASSERT_EQ(server_menus.size(), 1u);
        EXPECT_EQ(Checks(server_menus[0]), c.checks);
    }
}

// Disabled options and separators are never left checked. The required rule checks the first
// option that is neither. The exclusive rule only weighs options that can be checked, so in the
// fourth case the disabled b is dropped and a stays.
TEST_F(MenuTest, NormaliseExclusiveRequiredDisabledSeparator) {
    const std::string disabled = "<disabled>yes</disabled>";
    const std::string separator = "<separator>yes</separator>";
    struct Case {
        const char* name;
        std::string extra;
        std::vector<std::string> options;
        const char* checks;
    } cases[] = {
        {"exclusive required, first disabled",
         std::string(kExclusive) + kRequired,
         {Option("a", disabled), Option("b"), Option("c")},
         "010"},
        {"required, first a separator",
         kRequired,
         {Option("a", separator), Option("b"), Option("c")},
         "010"},
        {"checked separator and disabled end unchecked",
         "",
         {Option("a", separator + kChecked), Option("b", disabled + kChecked), Option("c")},
         "000"},
        {"exclusive, a checked disabled one does not win",
         kExclusive,
         {Option("a", kChecked), Option("b", disabled + kChecked)},
         "10"},
        {"required, nothing selectable",
         kRequired,
         {Option("a", disabled), Option("b", separator)},
         "00"},
        {"required with a choice keeps it", kRequired, {Option("a"), Option("b", kChecked)}, "01"},
        {"not required may stay empty", kExclusive, {Option("a"), Option("b")}, "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the parsed menus so each case starts from no menus, without reusing the previous
        // case's options.
        ResetDocumentState();
        ParseKorvaData(MetaDoc({Menu("m", c.extra, c.options)}).c_str());
        ASSERT_EQ(server_menus.size(), 1u);
        EXPECT_EQ(Checks(server_menus[0]), c.checks);
    }
}

// Until LaterCycle is called, each parse rebuilds the menus from the document. The manual uncheck
// of option a is lost and the document's flag returns, giving "10".
TEST_F(MenuTest, FirstCycleRebuildsEvenForTheSameMeta) {
    const std::string doc = MetaDoc({Menu("m", "", {Option("a", kChecked), Option("b")})});
    ParseKorvaData(doc.c_str());
    server_menus[0].options[0].checked = 0;
    ParseKorvaData(doc.c_str());
    EXPECT_EQ(Checks(server_menus[0]), "10");
}

// After LaterCycle, a changed meta section rebuilds the menus, but each option takes the user's
// choice for the same menu and value instead of the document's flag.
TEST_F(MenuTest, LaterRebuildCarriesTheUserChoices) {
    ParseKorvaData(MetaDoc({Menu("lang", kExclusive, {Option("lv", kChecked), Option("en")}),
                            Menu("cat", "", {Option("1"), Option("2"), Option("3")}),
                            Menu("subcat", "", {Option("2")})})
                       .c_str());
    // The parses after this one count as later cycles.
    LaterCycle();
    // The user's picks from the tray menu.
    server_menus[0].options[0].checked = 0;
    server_menus[0].options[1].checked = 1;
    server_menus[1].options[0].checked = 1;
    server_menus[1].options[2].checked = 1;
    server_menus[2].options[0].checked = 1;

    // The new meta puts a new menu first, gives cat two more values with the document checking 2
    // and 4, and drops subcat.
    ParseKorvaData(MetaDoc({Menu("new", "", {Option("z")}),
                            Menu("cat", "",
                                 {Option("0"), Option("1"), Option("2", kChecked), Option("3"),
                                  Option("4", kChecked)}),
                            Menu("lang", kExclusive, {Option("lv", kChecked), Option("en")})})
                       .c_str());
    ASSERT_EQ(server_menus.size(), 3u);
    ASSERT_NE(FindMenu("cat"), nullptr);
    ASSERT_NE(FindMenu("lang"), nullptr);
    EXPECT_EQ(FindMenu("subcat"), nullptr);        // gone from the meta section, gone from the menu
    // The user had picked 1 and 3. Those are positions 1 and 3 of 0..4, while the document's own
    // checks on 2 and 4 are dropped.
    EXPECT_EQ(Checks(*FindMenu("cat")), "01010");  // "subcat=2" does not check "cat=2"
    // The user's pick of en wins over the document's checked lv.
    EXPECT_EQ(Checks(*FindMenu("lang")), "01");
    EXPECT_EQ(Checks(*FindMenu("new")), "0");
    // The menu "new" comes first and takes 40040 for its one option, so cat starts at 40041.
    EXPECT_EQ(FindMenu("cat")->first_id, 40041);  // renumbered from the start
}

// In a later cycle, three documents leave the menus untouched: the same meta, a meta section
// without menus, and no meta section at all.
TEST_F(MenuTest, LaterSameOrShortMetaKeepsEverything) {
    const std::string doc = MetaDoc({Menu("m", "", {Option("a", kChecked), Option("b")})});
    ParseKorvaData(doc.c_str());
    LaterCycle();
    server_menus[0].options[0].checked = 0;
    server_menus[0].options[1].checked = 1;
    int marker = 0;
    // The marker's address shows that the menu record itself was kept, not rebuilt with equal
    // contents.
    server_menus[0].submenu = &marker;
    for (const std::string& later : {doc, std::string("<found>1</found><meta><a>x</a></meta>"),
                                     std::string("<found>1</found>")}) {
        SCOPED_TRACE(later);
        ParseKorvaData(later.c_str());
        ASSERT_EQ(server_menus.size(), 1u);
        EXPECT_EQ(Checks(server_menus[0]), "01");
        EXPECT_EQ(server_menus[0].submenu, &marker);
    }
}

using NoticeTest = ParseTest;

// Builds a document with one empty item and the given application markup.
std::string AppDoc(const std::string& application) {
    return "<found>1</found><item></item><application>" + application + "</application>";
}

// The offer is weighed against the last announced version, which starts at 1.0.0.5.
TEST_F(NoticeTest, VersionOfferIsRaisedOncePerNewerVersion) {
    const uint16_t own[4] = {1, 0, 0, 5};
    std::copy(own, own + 4, announced_version);
    struct Step {
        const char* version;
        int pending;
        const char* announced;
    } steps[] = {
        {"1.0.0.6", 1, "1.0.0.6"}, {"1.0.0.6", 0, "1.0.0.6"}, {"1.0", 0, "1.0.0.6"},
        {"1.0.0.4", 0, "1.0.0.4"}, {"1.0.0.5", 1, "1.0.0.5"}, {"2.0.0.0", 1, "2.0.0.0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.version);
        new_version_pending = 0;  // the painter clears it when it shows the offer
        ParseKorvaData(
            AppDoc(std::string("<url>http://v/</url><version>") + s.version + "</version>")
                .c_str());
        EXPECT_EQ(new_version_pending, s.pending);
        // Four 16-bit parts need at most 5 digits each plus 3 dots and the terminator, which is 24
        // bytes.
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", announced_version[0], announced_version[1],
                      announced_version[2], announced_version[3]);
        EXPECT_STREQ(text, s.announced);
    }
}

// The first document fills the URL, text and title. It has no version, so no offer is raised.
TEST_F(NoticeTest, TextsReplacedOnlyByALongEnoughApplication) {
    ParseKorvaData(AppDoc("<url>http://u/</url><msg_text>Teksts</msg_text>"
                          "<msg_title>Virsraksts</msg_title>")
                       .c_str());
    EXPECT_TRUE(notice_present);
    EXPECT_EQ(notice_url, "http://u/");
    EXPECT_EQ(notice_text, "Teksts");
    EXPECT_EQ(notice_title, "Virsraksts");
    EXPECT_EQ(new_version_pending, 0);

    ParseKorvaData(AppDoc("<url>x</url>").c_str());  // 12 characters: taken
    EXPECT_EQ(notice_url, "x");
    // A taken application replaces all three fields, so the missing text and title become empty.
    EXPECT_EQ(notice_text, "");
    EXPECT_EQ(notice_title, "");

    notice_url = "kept";
    // Applications of 8, 10 and 0 characters are all too short and leave the URL alone.
    for (const char* short_one : {"<u>x</u>", "1234567890", ""}) {
        SCOPED_TRACE(short_one);
        ParseKorvaData(AppDoc(short_one).c_str());
        EXPECT_EQ(notice_url, "kept");
    }
    // A document with no application at all leaves the notice untouched.
    ParseKorvaData("<found>1</found>");
    EXPECT_EQ(notice_url, "kept");
}

}  // namespace
