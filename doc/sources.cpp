// The sources and user-channel step of the parser: the news-source groups of the meta
// section's "sources" become source_groups once per run, numbered from 40200, with the user's
// stored choices applied from the settings. Runs on the news fetch thread or the RSS thread
// under parse_lock (two parses never overlap), after the menu step; source_groups is read and
// filled under meta_lock, which the settings reads here happen under too.
#include "doc/sources.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/parser.h"
#include "doc/records.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

// A blocked value is fixed at 0: the user may not choose it, and neither a stored choice from
// before the server blocked it nor the five-headline default may bring it back.
void ZeroBlocked(SourceEntry* entry) {
    if (entry->blocked & 1) entry->count = 0;
    if (entry->blocked & 2) entry->time = 0;
    if (entry->blocked & 4) entry->color = 0;
}

// The groups of a "sources" content, numbered but without the stored choices.
std::vector<SourceGroup> BuildSourceGroups(std::string_view sources) {
    std::vector<SourceGroup> groups;
    int32_t next_id = kFirstSourceId;
    FieldList list(sources, "source");
    std::string_view group_text;
    while (list.Next(&group_text)) {
        SourceGroup group;
        group.index = static_cast<int32_t>(groups.size());
        group.param_name = FirstElementText(group_text, "param_name");
        group.title = FirstElementText(group_text, "title");
        group.menu_disabled = FirstElementIsYes(group_text, "menu_disabled");
        group.menu_separator = FirstElementIsYes(group_text, "menu_separator");
        group.first_id = next_id;
        FieldList options(group_text, "option");
        std::string_view option_text;
        while (options.Next(&option_text)) {
            SourceEntry entry;
            entry.param_value = FirstElementText(option_text, "param_value");
            entry.title = FirstElementText(option_text, "title");
            entry.disabled = FirstElementIsYes(option_text, "disabled");
            entry.separator = FirstElementIsYes(option_text, "separator");
            entry.color = FirstElementInt(option_text, "color");
            entry.count = FirstElementInt(option_text, "count");
            entry.time = FirstElementInt(option_text, "time");
            std::string_view blocked;
            FirstElement(option_text, "blocked", &blocked);
            if (blocked.find("count") != kNone) entry.blocked |= 1;
            if (blocked.find("time") != kNone) entry.blocked |= 2;
            if (blocked.find("color") != kNone) entry.blocked |= 4;
            ZeroBlocked(&entry);
            entry.command_id = next_id++;
            group.entries.push_back(std::move(entry));
        }
        // An empty group ends one before it starts, so the next group starts at the same number.
        group.last_id = next_id - 1;
        groups.push_back(std::move(group));
    }
    return groups;
}

// Sources are fixed by the first document that lists any: the user's choices and the
// organizer's rows refer to them for the rest of the run.
void ParseNewsSources(std::string_view meta) {
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    if (!source_groups.empty()) return;
    std::string_view sources;
    if (!FirstElement(meta, "sources", &sources) || sources.empty()) return;
    std::vector<SourceGroup> groups = BuildSourceGroups(sources);
    for (SourceGroup& group : groups) {
        ApplyStoredEntries(&group, ReadSettingString("[" + group.param_name + "]"), true);
    }
    source_groups.swap(groups);
}

// The field of a record that starts at `from` and ends before the next comma or the record's
// end; *from moves past the comma, or to npos after the last field.
std::string_view NextField(std::string_view record, size_t* from) {
    if (*from == kNone || *from > record.size()) {
        *from = kNone;
        return std::string_view();
    }
    const size_t comma = record.find(',', *from);
    const size_t end = comma == kNone ? record.size() : comma;
    const std::string_view field = record.substr(*from, end - *from);
    *from = comma == kNone ? kNone : comma + 1;
    return field;
}

}  // namespace

bool FindStoredEntry(std::string_view stored, std::string_view param_value, StoredEntry* entry) {
    std::string prefix;
    prefix.reserve(param_value.size() + 2);
    prefix += '[';
    prefix += param_value;
    prefix += ',';
    const size_t at = stored.find(prefix);
    if (at == kNone) return false;
    const size_t begin = at + prefix.size();
    const size_t close = stored.find(']', begin);
    const std::string_view record =
        stored.substr(begin, (close == kNone ? stored.size() : close) - begin);
    StoredEntry read;
    size_t from = 0;
    read.count = ReadInt(NextField(record, &from));
    read.time = ReadInt(NextField(record, &from));
    read.color = ReadInt(NextField(record, &from));
    // The enabled field runs to the record's end, so commas after it are part of it.
    if (from != kNone) read.enabled = ReadInt(record.substr(from));
    *entry = read;
    return true;
}

int32_t OlderCountChoice(std::string_view onpage) {
    // The value is "[N]": a leading '0' in place of the bracket lets atoi read N.
    std::string text(onpage);
    if (!text.empty()) text[0] = '0';
    switch (ReadInt(text)) {
        case 1:
            return 1;
        case 3:
            return 2;
        case 5:
            return 3;
        case 10:
            return 4;
        case 15:
            return 5;
        default:
            return 0;
    }
}

int32_t ApplyStoredEntries(SourceGroup* group, std::string_view stored, bool news_sources) {
    int32_t enabled_count = 0;
    for (SourceEntry& entry : group->entries) {
        StoredEntry record;
        if (FindStoredEntry(stored, entry.param_value, &record)) {
            entry.configured = 1;
            entry.count = record.count;
            entry.time = record.time;
            entry.color = record.color;
            entry.enabled = record.enabled;
        } else if (news_sources && stored.find("[" + entry.param_value + "]") != kNone) {
            // A source selected in the older settings, when the count was one menu for all.
            entry.configured = 1;
            entry.enabled = 1;
            entry.time = 0;
            entry.color = 0;
            entry.count = OlderCountChoice(ReadSettingString("[onpage_r]"));
        }
        if (entry.disabled) entry.enabled = 0;
        if (!entry.configured) entry.count = 3;
        ZeroBlocked(&entry);
        if (entry.configured && entry.enabled) ++enabled_count;
    }
    return enabled_count;
}

void ParseSourcesAndChannels(const char* meta_text) {
    const std::string_view meta = meta_text ? meta_text : "";

    // Channel categories and the user's own channels belong here, before the news sources:
    // the "rss" categories and suggested channels go through AddChannel under meta_lock on every
    // parse, and at the first parse that finds channel_groups empty the user's channels
    // ("rss_count", "rss_%d_*") are merged, their stored records applied with
    // ApplyStoredEntries(group, value, false), channels_current cleared and
    // enabled_channel_count set. That needs the channel table and AddChannel, which do not
    // exist yet; until they do a parse leaves channel_groups, channels_current and
    // enabled_channel_count as they are.

    ParseNewsSources(meta);
}
