// The shared records of the headline document and the process-wide lists built from it.
//
// headline_slots, headline_count, first_slot_index and scroll_offset are guarded by
// headline_lock; server_menus, source_groups, channel_groups and new_channel_url by meta_lock;
// server_document, channel_markup by document_lock (app/shared_state.h). The notice texts and
// announced_version are written by the parser under meta_lock and read by painting.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One styled piece of text of a headline.
struct TextRun {
    std::string text;   // Windows-1257 display text
    int32_t font = 0;   // face index 0..8
    uint32_t color = 0; // COLORREF 0x00BBGGRR
    int32_t size = 0;   // size index 0..4 (document size + 2)
    int32_t width = 0;  // painter: pixel width in its font
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0;
    int32_t style = 0;  // bits: 1 bold, 2 underline, 4 italic, 8 strikeout
};

// One entry of the ring of headlines.
struct HeadlineSlot {
    std::vector<TextRun> runs;  // run_count == runs.size()
    std::string href;
    int32_t width = 0;      // painter: 50 + sum of (run width + 10)
    int32_t height = 0;     // painter
    int32_t ascent = 0;     // painter
    int32_t on_screen = 0;  // painter: drawn in the latest paint
    int32_t filled = 0;
    int32_t measured = 0;
    int32_t is_news = 0;
    int32_t run_count() const { return static_cast<int32_t>(runs.size()); }
};

struct MenuOption {
    std::string title;
    std::string param_value;
    int32_t command_id = 0;
    int32_t checked = 0;
    int32_t disabled = 0;
    int32_t separator = 0;
    bool selectable() const { return !disabled && !separator; }
};

struct ServerMenu {
    std::string title;
    std::string param_name;
    int32_t first_id = 0;
    int32_t last_id = 0;
    std::vector<MenuOption> options;  // option_count == options.size()
    int32_t exclusive = 0;
    void* submenu = nullptr;  // owned by the tray menu
    int32_t required = 0;
    int32_t menu_separator = 0;
    int32_t menu_disabled = 0;
    int32_t option_count() const { return static_cast<int32_t>(options.size()); }
};

// One selectable source: a news source or an RSS channel.
struct SourceEntry {
    std::string title;
    std::string param_value;
    int32_t command_id = 0;
    int32_t enabled = 0;
    std::string url;  // channels only
    int32_t disabled = 0;
    int32_t separator = 0;
    int32_t user_added = 0;
    int32_t count = 0;  // 0 all, 1 one, 2 three, 3 five, 4 ten, 5 fifteen
    int32_t time = 0;
    int32_t color = 0;
    int32_t pending_enabled = 0, pending_count = 0, pending_time = 0, pending_color = 0;
    int32_t row_top = 0, row_bottom = 0, row_window = 0;
    int32_t blocked = 0;  // bits: 1 count, 2 time, 4 color
    int32_t configured = 0;
};

// A group of news sources, or a user-channel category.
struct SourceGroup {
    std::string title;
    std::string param_name;
    std::vector<SourceEntry> entries;  // entry_count == entries.size()
    int32_t menu_disabled = 0;
    int32_t menu_separator = 0;
    int32_t first_id = 0;
    int32_t last_id = 0;
    int32_t index = 0;
    int32_t expanded = 0;
    int32_t row_top = 0, row_bottom = 0, row_window = 0;
    int32_t entry_count() const { return static_cast<int32_t>(entries.size()); }
};

// A user's own channel as the settings store it ("rss_%d_uid/tit/url/cat").
struct UserChannel {
    std::string uid;
    std::string title;
    std::string url;
    std::string category;
};

// ---- the ring (headline_lock) ----
extern std::vector<HeadlineSlot> headline_slots;  // 10 zeroed slots at start
extern int32_t headline_count;                    // == headline_slots.size()
extern int32_t first_slot_index;
extern int32_t scroll_offset;
extern uint32_t background_color;                 // 0x00FFFFFF at start

// ---- meta (meta_lock) ----
extern std::vector<ServerMenu> server_menus;
extern std::string meta_digest;
extern std::vector<SourceGroup> source_groups;
extern std::vector<SourceGroup> channel_groups;
extern std::string new_channel_url;

// ---- notice (the parser writes and the painter reads them under meta_lock) ----
extern bool notice_present;  // notice_* hold an "application" element's texts
extern std::string notice_url, notice_text, notice_title;
extern uint16_t announced_version[4];

// ---- producers' texts (document_lock) ----
extern bool server_document_present;
extern std::string server_document;
extern bool channel_markup_present;
extern std::string channel_markup;

// Puts every list above back to its start-up state (tests, shutdown).
void ResetDocumentState();
