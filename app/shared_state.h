// Process-wide integers that one thread writes and others poll, and the four locks.
// Owners: quit/close/visible/click counter - the strip window; first_request_sent and
// elapsed_ms - the news fetch thread; strip_cycled, news_count, refresh_interval_ms and
// refill_all - the parser; channels_* and channel_item_count - the document merge and the
// RSS thread; menu_open/organizer_open - the tray menu and the organizer.
//
// Lock order: parse_lock, then document_lock (released before the parse starts), then inside
// the parse headline_lock and, after it is released, meta_lock. meta_lock is recursive.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

extern std::atomic<int32_t> quit_flag;
extern std::atomic<int32_t> close_flag;
extern std::atomic<int32_t> first_request_sent;
extern std::atomic<int32_t> visible_flag;
extern std::atomic<int32_t> strip_cycled;        // starts at 1
extern std::atomic<int32_t> menu_open;
extern std::atomic<int32_t> organizer_open;
extern std::atomic<int32_t> elapsed_ms;          // refresh cycle; negative only in the first pass
extern std::atomic<int32_t> refresh_interval_ms; // starts at 3000
extern std::atomic<int32_t> news_count;
extern std::atomic<int32_t> refill_all;
extern std::atomic<int32_t> channels_current;    // starts at 1
extern std::atomic<int32_t> channels_seen;
extern std::atomic<int32_t> enabled_channel_count;  // starts at -1
extern std::atomic<int32_t> channel_item_count;
extern std::atomic<int32_t> click_counter;
extern std::atomic<int32_t> new_version_pending;

extern std::recursive_mutex headline_lock;
extern std::recursive_mutex meta_lock;
extern std::recursive_mutex parse_lock;
extern std::recursive_mutex document_lock;

// Puts every value above back to its start-up value (tests).
void ResetSharedState();
