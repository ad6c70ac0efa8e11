// The slot part of the parser: the ring of headline slots is resized when the document
// announces another count, and every slot that may change is refilled from its item. Runs under
// parse_lock and takes headline_lock for its whole run, so painting, scrolling and the font
// rebuild see either the old ring or the new one. The tray tip is changed inside the lock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/config.h"
#include "app/log.h"
#include "app/platform.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/parser.h"
#include "doc/parser_steps.h"
#include "doc/tag_index.h"
#include "doc/records.h"
#include "doc/text_decode.h"

namespace {

constexpr int kTrayTipTextId = 17;
constexpr int kNoNewsTextId = 16;

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, low), high));
}

// The fields of a run and of an item, each found in one pass over the member's text.
constexpr std::string_view kRunFields[] = {"content", "color",     "font",      "size",
                                           "bold",    "underline", "strikeout", "italic"};
enum RunField { kContent, kColor, kFont, kSize, kBold, kUnderline, kStrikeout, kItalic };
constexpr std::string_view kItemFields[] = {"href", "notnews", "donothide"};
enum ItemField { kHref, kNotNews, kDoNotHide };

template <size_t N>
struct Fields {
    explicit Fields(const TagRange& range, const std::string_view (&names)[N]) {
        TagRange ranges[N];
        FirstTagElements(range, names, N, ranges, present);
        for (size_t i = 0; i < N; ++i) content[i] = ranges[i].View();
    }
    bool Yes(size_t i) const { return present[i] && content[i] == "yes"; }
    int32_t Int(size_t i) const { return ReadInt(content[i]); }
    std::string_view content[N];
    bool present[N];
};

void FillRun(const TagRange& run_text, TextRun* run) {
    const Fields<8> f(run_text, kRunFields);
    if (f.present[kContent]) {
        run->text.assign(f.content[kContent].data(), f.content[kContent].size());
        // Most runs hold no reference at all.
        if (run->text.find('&') != std::string::npos) DecodeText(&run->text, 0, 1, 0);
    }
    const std::string color(f.content[kColor]);
    run->color = ParseColor(color.c_str());
    run->font = Clamp(f.Int(kFont), 0, 8);
    run->size = Clamp(int64_t{f.Int(kSize)} + 2, 0, 4);
    run->style = (f.Yes(kBold) ? 1 : 0) | (f.Yes(kUnderline) ? 2 : 0) |
                 (f.Yes(kStrikeout) ? 8 : 0) | (f.Yes(kItalic) ? 4 : 0);
}

// Returns whether the slot keeps the strip visible under autohide.
bool FillSlot(const TagRange& item, HeadlineSlot* slot) {
    *slot = HeadlineSlot();
    TagList runs(item, "text");
    TagRange run_text;
    while (runs.Next(&run_text)) {
        slot->runs.emplace_back();
        FillRun(run_text, &slot->runs.back());
    }
    const Fields<3> f(item, kItemFields);
    slot->filled = 1;
    slot->href.assign(f.content[kHref].data(), f.content[kHref].size());
    slot->measured = 0;
    slot->is_news = f.Int(kNotNews) == 0 ? 1 : 0;
    return slot->is_news || f.Int(kDoNotHide) == 1;
}

void FillPlaceholder(HeadlineSlot* slot) {
    *slot = HeadlineSlot();
    TextRun run;
    run.text = GetPlatform().LoadText(kNoNewsTextId);
    run.size = 2;
    slot->runs.push_back(run);
    slot->filled = 1;
    slot->href = vendor_site;
}

void Reallocate(int32_t found) {
    WriteLogLine("headlines realloc begin");
    first_slot_index = 0;
    scroll_offset = 0;
    headline_slots.clear();
    headline_slots.resize(static_cast<size_t>(found));
    headline_count = found;
    strip_cycled = 0;
    GetPlatform().SetTrayTip(TrayTipText(static_cast<unsigned>(found)));
    WriteLogLine("headlines realloc end");
}

// Interval used when a document names none: the ten seconds of the fallback document.
constexpr int32_t kDefaultTimeoutSeconds = 10;

// Timeout in seconds to milliseconds. A document without a positive timeout (an empty merged
// document after a failed exchange among them) would otherwise make the fetch thread ask the
// server again on every 11 ms turn; it takes the fallback's ten seconds instead. A product that
// leaves the int32 range takes the top end instead of wrapping into a nonsense interval.
int32_t TimeoutToMs(int32_t seconds) {
    if (seconds <= 0) seconds = kDefaultTimeoutSeconds;
    return Clamp(int64_t{seconds} * 1000, INT32_MIN, INT32_MAX);
}

}  // namespace

std::string TrayTipText(unsigned found) {
    // Latvian takes the singular after numbers ending in 1, except those ending in 11.
    const bool singular = found % 10 == 1 && found % 100 != 11;
    char count[48];
    // "ziņa" / "ziņas" in Windows-1257 (ņ is 0xF2).
    std::snprintf(count, sizeof count,
                  singular ? " (%u zi\xF2"
                             "a)"
                           : " (%u zi\xF2"
                             "as)",
                  found);
    return GetPlatform().LoadText(kTrayTipTextId) + count;
}

void ParseSlotsOf(const TagIndex& index, const DocumentTop& top) {
    std::lock_guard<std::recursive_mutex> lock(headline_lock);

    int32_t found = ReadInt(top.found);
    if (found > kMaxHeadlineSlots) found = kMaxHeadlineSlots;
    if (found > 0 && found != headline_count) Reallocate(found);

    refresh_interval_ms = TimeoutToMs(ReadInt(top.timeout));
    if (top.has_bgcolor) background_color = ParseColor(std::string(top.bgcolor).c_str());

    const bool first_cycle = elapsed_ms < 0;
    const bool all = refill_all != 0;
    int32_t visible_count = 0;
    TagList items(WholeText(index), "item");
    bool items_left = true;
    for (int32_t k = 0; k < headline_count; ++k) {
        TagRange item;
        const bool exists = items_left && items.Next(&item);
        if (!exists) items_left = false;
        HeadlineSlot& slot = headline_slots[static_cast<size_t>(k)];
        // What the user is reading is never rewritten under them. Such a slot is news still on
        // the strip, so it keeps the strip visible like a refilled one.
        if (slot.on_screen && slot.is_news && !all) {
            ++visible_count;
            continue;
        }
        if (exists) {
            if (FillSlot(item, &slot)) ++visible_count;
        } else if (first_cycle) {
            FillPlaceholder(&slot);
        }
    }
    news_count = visible_count;
    refill_all = 0;
}
