// The headline document of a news request; see document.h.
#include "server/document.h"

#include <algorithm>
#include <ctime>

namespace {

const char* Flag(bool on) {
    return on ? "yes" : "no";
}

// Appends "<name>value</name>" with the value inserted exactly as given, so callers pass text
// already in the form the document needs.
void Element(std::string* out, const char* name, const std::string& value) {
    *out += '<';
    *out += name;
    *out += '>';
    *out += value;
    *out += "</";
    *out += name;
    *out += '>';
}

std::string Absolute(const std::string& base, const std::string& link) {
    if (!link.empty() && link[0] == '/') return base + link;
    return link;
}

// The value a menu has in this request: the checked options sent, or, when the ticker sent
// none for it (a first start), the options the configuration marks checked.
std::vector<std::string> MenuChoice(const MenuConfig& menu, const NewsSelection& selection) {
    // Sent values keep their request order, and repeats are kept. The configured defaults are used
    // only when nothing was sent for this menu's param_name, and they skip disabled and separator
    // options.
    std::vector<std::string> values;
    for (const auto& f : selection.menu_values)
        if (f.first == menu.param_name) values.push_back(f.second);
    if (values.empty())
        for (const auto& o : menu.options)
            if (o.checked && !o.disabled && !o.separator) values.push_back(o.param_value);
    return values;
}

// One headline picked for output. `item` points into the snapshot's item vectors and is valid only
// while the caller holds that snapshot. `source` is the flat index used to look up the title
// markup, and `color` is the string printed as-is.
struct Chosen {
    const FeedItem* item;
    int source;
    const char* color;
};

}  // namespace

// Index 0 gives -1 (no limit) and index 3 gives 5 items. Any index outside 0..5 gives 0, which
// makes BuildNewsDocument skip the source.
int CountLimit(int index) {
    static const int limits[] = {-1, 1, 3, 5, 10, 15};
    return index >= 0 && index < 6 ? limits[index] : 0;
}

// Index 0 gives -1 (no age limit) and index 2 gives 3600 seconds. Any index outside 0..8 gives 0,
// which again skips the source.
int64_t AgeLimit(int index) {
    static const int64_t limits[] = {-1, 1800, 3600, 10800, 36000, 43200, 86400, 172800, 259200};
    return index >= 0 && index < 9 ? limits[index] : 0;
}

// Indices 1..9 pick a fixed string from the table. Index 0 and anything out of range fall back to
// default_color, which BuildNewsDocument passes as the source's configured color.
const char* ColorOfChoice(int index, const char* default_color) {
    static const char* const colors[] = {nullptr,  "000000", "CCCCCC", "33CC33", "0000FF",
                                         "FF0000", "FF99CC", "FFFF00", "CC0099", "993300"};
    return index >= 1 && index < 10 ? colors[index] : default_color;
}

std::string TimeLabel(uint32_t time) {
    const time_t t = static_cast<time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    // The format ends in a space so the source's title markup, appended right after it in
    // BuildNewsDocument, stays apart from the time. The 32-byte buffer holds "dd.mm.yyyy hh:mm "
    // with room to spare.
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M ", &tm);
    return buf;
}

// The result depends only on config and base, which is why callers build it once. Optional flags
// produce elements only when set, while "required" is always written as yes or no. The rss block
// appears only when categories exist, and the sources block only when groups exist.
std::string BuildMeta(const ServerConfig& config, const std::string& base) {
    std::string m = "<meta>\n";
    for (const auto& menu : config.menus) {
        m += "<menu>";
        if (!menu.visible) Element(&m, "visible", "no");
        Element(&m, "title", menu.title);
        Element(&m, "param_name", menu.param_name);
        if (menu.exclusive) Element(&m, "type", "exclusive");
        Element(&m, "required", Flag(menu.required));
        if (menu.menu_disabled) Element(&m, "menu_disabled", "yes");
        if (menu.menu_separator) Element(&m, "menu_separator", "yes");
        for (const auto& o : menu.options) {
            m += "<option>";
            Element(&m, "title", o.title);
            Element(&m, "param_value", o.param_value);
            if (o.checked) Element(&m, "checked", "yes");
            if (o.disabled) Element(&m, "disabled", "yes");
            if (o.separator) Element(&m, "separator", "yes");
            m += "</option>";
        }
        m += "</menu>\n";
    }
    if (!config.categories.empty()) {
        m += "<rss>";
        // newurl is always base plus the register path, joined directly, whereas channel links go
        // through Absolute and may already be full addresses.
        Element(&m, "newurl", base + config.register_path);
        m += '\n';
        for (const auto& c : config.categories) {
            m += "<category>";
            Element(&m, "title", c.title);
            Element(&m, "param_name", c.param_name);
            for (const auto& ch : c.channels) {
                m += "<option>";
                Element(&m, "title", ch.title);
                Element(&m, "link", Absolute(base, ch.link));
                Element(&m, "param_value", ch.param_value);
                m += "</option>";
            }
            m += "</category>\n";
        }
        m += "</rss>\n";
    }
    if (!config.groups.empty()) {
        m += "<sources>";
        for (const auto& g : config.groups) {
            m += "<source>";
            Element(&m, "title", g.title);
            Element(&m, "param_name", g.param_name);
            if (g.menu_disabled) Element(&m, "menu_disabled", "yes");
            if (g.menu_separator) Element(&m, "menu_separator", "yes");
            for (const auto& s : g.sources) {
                m += "<option>";
                Element(&m, "title", s.title);
                Element(&m, "param_value", s.id);
                // count, time and color are sent as the organizer's choice indices, the same
                // indices CountLimit, AgeLimit and ColorOfChoice read, not as item counts, seconds
                // or colors.
                Element(&m, "count", std::to_string(s.count));
                Element(&m, "time", std::to_string(s.time));
                Element(&m, "color", std::to_string(s.color_index));
                if (!s.blocked.empty()) Element(&m, "blocked", s.blocked);
                if (s.disabled) Element(&m, "disabled", "yes");
                if (s.separator) Element(&m, "separator", "yes");
                m += "</option>";
            }
            m += "</source>\n";
        }
        m += "</sources>\n";
    }
    m += "</meta>\n";
    return m;
}

std::string BuildApplication(const ServerConfig& config, const std::string& base) {
    std::string a = "<application>";
    Element(&a, "url", Absolute(base, config.application.url));
    Element(&a, "msg_text", config.application.msg_text);
    Element(&a, "msg_title", config.application.msg_title);
    Element(&a, "version", config.application.version);
    a += "</application>\n";
    return a;
}

// Sources are taken in the request's order. Each contributes up to its limit from the front of its
// item list, which ParseFeed leaves newest first. All picks are then merged by time and cut to
// max_items.
std::string BuildNewsDocument(const ServerConfig& config, const Catalog& catalog,
                              const CatalogSnapshot& snapshot, const NewsSelection& selection,
                              const std::string& meta, const std::string& application,
                              uint32_t now) {
    // Filters the menus choose: languages (none or "all": every language) and topics (none:
    // every topic).
    std::vector<std::string> languages, topics;
    for (const auto& menu : config.menus) {
        if (menu.role == MenuRole::kLanguage) {
            // "all" is dropped, so a choice holding only "all" leaves the list empty, and
            // wanted_language then accepts every language.
            for (const auto& v : MenuChoice(menu, selection))
                if (v != "all") languages.push_back(v);
            if (languages.empty()) languages.clear();
        } else if (menu.role == MenuRole::kTopic) {
            // Topic values are compared exactly as chosen. Item topics are lower-cased by the feed
            // parser, so only lower-case values can match.
            for (const auto& v : MenuChoice(menu, selection)) topics.push_back(v);
        }
    }
    auto wanted_language = [&](const std::string& lang) {
        return languages.empty() ||
               std::find(languages.begin(), languages.end(), lang) != languages.end();
    };
    auto wanted_topic = [&](const FeedItem& item) {
        if (topics.empty()) return true;
        for (const auto& t : item.topics)
            if (std::find(topics.begin(), topics.end(), t) != topics.end()) return true;
        return false;
    };

    std::vector<Chosen> chosen;
    for (const SourcePick& pick : selection.sources) {
        const int index = catalog.SourceIndex(pick.id);
        // Unknown ids, and indices beyond the snapshot's slot count, are skipped without a trace
        // in the document.
        if (index < 0 || static_cast<size_t>(index) >= snapshot.items.size()) continue;
        const NewsSourceConfig& src = catalog.Source(index);
        if (src.disabled || src.separator || !wanted_language(src.language)) continue;
        // The organizer keeps blocked choices at 0; a request may not lift them.
        int count = src.blocked.find("count") != std::string::npos ? 0 : pick.count;
        // A blocked choice becomes index 0. For count that means CountLimit -1 (no limit), for age
        // AgeLimit -1, and for color the source's own color.
        int age = src.blocked.find("time") != std::string::npos ? 0 : pick.time;
        int color = src.blocked.find("color") != std::string::npos ? 0 : pick.color;
        int limit;
        // Older-form picks ignore count, age and color. The limit comes from onpage, capped at 100
        // (onpage 250 gives 100, onpage 0 gives no limit). Age 0 means no age limit, and color 0
        // means the source default.
        if (pick.older_form) {
            limit = selection.onpage > 0 ? std::min(selection.onpage, 100) : -1;
            age = 0, color = 0;
        } else {
            limit = CountLimit(count);
        }
        const int64_t max_age = AgeLimit(age);
        // A 0 here comes only from an out-of-range choice index, and the source then adds nothing.
        if (limit == 0 || max_age == 0) continue;
        const char* rgb = ColorOfChoice(color, src.color.c_str());
        int taken = 0;
        for (const FeedItem& item : snapshot.items[index]) {
            // The limit counts only items that pass the age and topic tests, and a too-old item is
            // skipped rather than ending the loop. Example: with now 10000, max_age 3600 and item
            // time 6400, the age is 3600, which is not below 3600, so the item is skipped.
            if (limit > 0 && taken >= limit) break;
            if (max_age > 0 && int64_t(now) - int64_t(item.time) >= max_age) continue;
            if (!wanted_topic(item)) continue;
            chosen.push_back({&item, index, rgb});
            ++taken;
        }
    }
    // A stable sort keeps, for equal times, the order in which sources were requested. Truncating
    // only after the merge keeps the newest items over all sources, not per source.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Chosen& a, const Chosen& b) { return a.item->time > b.item->time; });
    if (chosen.size() > static_cast<size_t>(config.max_items)) chosen.resize(config.max_items);

    std::string d;
    d.reserve(256 + chosen.size() * 300 + meta.size() + application.size());
    d += "<timeout>" + std::to_string(config.timeout) + "</timeout>\n";
    // found is the count after truncation, so it always equals the number of item elements that
    // follow.
    d += "<found>" + std::to_string(chosen.size()) + "</found>\n";
    for (const Chosen& c : chosen) {
        d += "<item>\n<text>\n<content>";
        d += c.item->title;
        d += "</content>\n<color>";
        d += c.color;
        d += "</color>\n<bold>yes</bold>\n</text>\n<text>\n<content>";
        d += TimeLabel(c.item->time);
        // The title markup follows the time label's trailing space directly, in the same content
        // element.
        d += catalog.Source(c.source).title_markup;
        d += "</content>\n<color>555555</color>\n<size>-1</size>\n</text>\n<href>";
        d += c.item->link;
        d += "</href>\n</item>\n";
    }
    d += meta;
    d += application;
    return d;
}
