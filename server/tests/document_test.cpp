// Every document the server builds is read back with the ticker's own parser and markup
// reader: the slots, their runs and links, the menus, the sources, the channel categories and
// the notice must come out as the feeds and the configuration say.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/markup.h"
#include "doc/parser.h"
#include "doc/records.h"
#include "server/document.h"
#include "server_test_util.h"

namespace {

// Gives the ticker's global parse results a fresh start before each test and clears them again
// after. The settings store is removed only after that reset.
class ParseBack : public ServerFixture {
   protected:
    void SetUp() override {
        ServerFixture::SetUp();
        SetSettingsStore(&settings_);
        ResetDocumentState();
        ResetSharedState();
        elapsed_ms = -1;  // the first request cycle of a run
        // The ticker's own version is set to 1.1.4.1. The notice test then expects the last part
        // of the announced version to become 2, as the configured version says.
        const uint16_t own[4] = {1, 1, 4, 1};
        std::copy(own, own + 4, announced_version);
    }
    void TearDown() override {
        ResetDocumentState();
        ResetSharedState();
        SetSettingsStore(nullptr);
        ServerFixture::TearDown();
    }
    void Parse(const std::string& document) {
        // The ticker's parser writes the global slots, menus and meta that the tests read
        // afterwards under their own locks.
        std::lock_guard<std::recursive_mutex> lock(parse_lock);
        ParseKorvaData(document.c_str());
    }

    MemorySettingsStore settings_;
};

// One expected headline slot: a bold headline run followed by a smaller grey label run of time and
// source.
struct SlotCase {
    const char* headline;  // Windows-1257 text of the first run as the ticker decodes it
    uint32_t color;        // COLORREF of the first run
    const char* label;     // second run
    const char* href;
};

// Three sources are selected by id and their items merge into one list ordered by time, newest
// first. Colours come out as COLORREF (0x00BBGGRR), so the default "0000FF" gives 0x00FF0000. The
// expected 0x00563412 for Avots A comes from its RRGGBB "123456".
TEST_F(ParseBack, FirstStartSelectionFillsSlotsNewestFirst) {
    const std::string doc =
        Document("&onpage_r=3&menu2[]=101&menu2[]=102&menu2[]=103", "&startup=yes");
    Parse(doc);

    const SlotCase expected[] = {
        {"Price \"100 %\"; 1 < 2 & 3 > 2", 0x00FF0000, "20.03.2026 17:55 Source B",
         "http://b.example/q?a=1&b=%22x%22%3Cy%3E"},
        {"injected", 0x00FF0000, "20.03.2026 17:53 Source B", ""},
        {"??????; R\xEEga", 0x00FF0000, "20.03.2026 17:51 Source B", "HTTPS://b.example/ru"},
        {"A00", 0x00563412, "20.03.2026 17:50 Avots A", "http://a.example/0"},
        {"\xD0\xE2"
         "da \xFEi\xF2"
         "a",
         0x00FF0000, "20.03.2026 17:48 Avots C", "http://c.example/1"},
        {"A01", 0x00563412, "20.03.2026 17:20 Avots A", "http://a.example/1"},
        {"A02", 0x00563412, "20.03.2026 16:50 Avots A", "http://a.example/2"},
    };
    std::lock_guard<std::recursive_mutex> lock(headline_lock);
    ASSERT_EQ(headline_count, 7);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const HeadlineSlot& slot = headline_slots[i];
        ASSERT_EQ(slot.run_count(), 2);
        EXPECT_EQ(slot.runs[0].text, expected[i].headline);
        EXPECT_EQ(slot.runs[0].color, expected[i].color);
        // Only bit 1 is checked, so other style bits may be set on the headline run.
        EXPECT_EQ(slot.runs[0].style & 1, 1);  // bold
        EXPECT_EQ(slot.runs[0].size, 2);
        EXPECT_EQ(slot.runs[1].text, expected[i].label);
        EXPECT_EQ(slot.runs[1].color, 0x00555555u);
        EXPECT_EQ(slot.runs[1].size, 1);  // one step smaller
        EXPECT_EQ(slot.runs[1].style, 0);
        EXPECT_EQ(slot.href, expected[i].href);
        EXPECT_EQ(slot.is_news, 1);
    }
    EXPECT_EQ(refresh_interval_ms.load(), 45000);
}

// Menu command ids run on across menus. The language menu takes 40040–40042 for its three options,
// and the topic menu starts at the next id, 40043.
TEST_F(ParseBack, MenusComeOutWithTheirRules) {
    Parse(Document("&menu2[]=101,1,0,0"));
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    ASSERT_EQ(server_menus.size(), 2u);
    const ServerMenu& lang = server_menus[0];
    EXPECT_EQ(lang.title, "Valoda");
    EXPECT_EQ(lang.param_name, "lang");
    EXPECT_EQ(lang.exclusive, 1);
    EXPECT_EQ(lang.required, 1);
    ASSERT_EQ(lang.option_count(), 3);
    EXPECT_EQ(lang.first_id, 40040);
    EXPECT_EQ(lang.last_id, 40042);
    EXPECT_EQ(lang.options[0].param_value, "all");
    EXPECT_EQ(lang.options[0].checked, 1);
    EXPECT_EQ(lang.options[1].title, "Latvie\xF0u");
    EXPECT_EQ(lang.options[1].checked, 0);
    const ServerMenu& topic = server_menus[1];
    EXPECT_EQ(topic.title, "T\xE7mas");
    EXPECT_EQ(topic.exclusive, 0);
    EXPECT_EQ(topic.required, 0);
    EXPECT_EQ(topic.first_id, 40043);
    EXPECT_EQ(topic.last_id, 40044);
}

TEST_F(ParseBack, NoticeAnnouncesTheConfiguredVersion) {
    Parse(Document("&menu2[]=101,1,0,0"));
    EXPECT_EQ(new_version_pending.load(), 1);
    EXPECT_EQ(announced_version[3], 2);
    // The configured "/www/" path is made absolute with this server's address.
    EXPECT_EQ(notice_url, "http://127.0.0.1:8080/www/");
    EXPECT_EQ(notice_title, "Jauna versija");
    EXPECT_EQ(notice_text,
              "Lejupiel\xE2"
              "d\xE7jiet jauno versiju.");
}

// Source command ids also run on across groups. The first group's three sources take 40200–40202,
// so the second group's first source gets 40203. "count,color" in the document becomes the bits
// 1|4.
TEST_F(ParseBack, SourceGroupsComeOutNumberedWithTheirBlockedChoices) {
    Parse(Document("&menu2[]=101,1,0,0"));
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    ASSERT_EQ(source_groups.size(), 2u);
    EXPECT_EQ(source_groups[0].param_name, "menu2[]");
    EXPECT_EQ(source_groups[0].title,
              "Zi\xF2"
              "as");
    ASSERT_EQ(source_groups[0].entry_count(), 3);
    const char* ids[] = {"101", "102", "103"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(source_groups[0].entries[i].param_value, ids[i]);
        EXPECT_EQ(source_groups[0].entries[i].command_id, 40200 + i);
    }
    const SourceEntry& blocked = source_groups[1].entries.at(0);
    EXPECT_EQ(blocked.param_value, "201");
    EXPECT_EQ(blocked.command_id, 40203);
    EXPECT_EQ(blocked.blocked, 1 | 4);  // count and colour
}

// The sources and the channel categories, read the way the ticker reads them: each field from
// the first element of its name inside the member, lists by ordinal.
TEST_F(ParseBack, SourcesAndCategoriesReadByTheMarkupReader) {
    // With an empty selection the metadata is still read here, without any headlines being needed.
    const std::string doc = Document("");
    const std::string meta = GetElementAt(doc.c_str(), "meta", 0);
    const std::string sources = GetElementAt(meta.c_str(), "sources", 0);
    ASSERT_EQ(CountElements(sources, "source"), 2);
    const std::string first = GetElementAt(sources.c_str(), "source", 0);
    EXPECT_EQ(GetElementAt(first.c_str(), "title", 0),
              "Zi\xF2"
              "as");
    EXPECT_EQ(GetElementAt(first.c_str(), "param_name", 0), "menu2[]");
    const char* ids[] = {"101", "102", "103"};
    ASSERT_EQ(CountElements(first, "option"), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string option = GetElementAt(first.c_str(), "option", i);
        EXPECT_EQ(GetElementAt(option.c_str(), "param_value", 0), ids[i]);
        EXPECT_EQ(GetElementIntAt(option.c_str(), "count", 0), 3);
    }
    const std::string blocked =
        GetElementAt(GetElementAt(sources.c_str(), "source", 1).c_str(), "option", 0);
    EXPECT_EQ(GetElementAt(blocked.c_str(), "title", 0),
              "Blo\xED\xE7"
              "tais");
    EXPECT_EQ(GetElementAt(blocked.c_str(), "blocked", 0), "count,color");

    const std::string rss = GetElementAt(meta.c_str(), "rss", 0);
    EXPECT_EQ(GetElementAt(rss.c_str(), "newurl", 0), "http://127.0.0.1:8080/register");
    const std::string category = GetElementAt(rss.c_str(), "category", 0);
    EXPECT_EQ(GetElementAt(category.c_str(), "title", 0),
              "Zin\xE2"
              "tne");
    EXPECT_EQ(GetElementAt(category.c_str(), "param_name", 0), "rss_zin");
    const std::string channel = GetElementAt(category.c_str(), "option", 0);
    EXPECT_EQ(GetElementAt(channel.c_str(), "link", 0), "http://127.0.0.1:8080/demo/feeds/c.xml");
    EXPECT_EQ(GetElementAt(channel.c_str(), "param_value", 0), "501");
    // Only headline items may carry the name "item".
    EXPECT_EQ(CountElements(meta, "item"), 0);
}

TEST_F(ParseBack, EmptySelectionGivesNoHeadlinesButTheMeta) {
    // rss=0 selects nothing, so the reply says zero found and has no items, yet it still carries
    // the meta block.
    const std::string doc = Document("&rss=0");
    EXPECT_EQ(GetElementIntAt(doc.c_str(), "found", 0), 0);
    EXPECT_EQ(CountElements(doc, "item"), 0);
    EXPECT_FALSE(GetElementAt(doc.c_str(), "meta", 0).empty());
}

}  // namespace
