/*
 * Defines the shared atomics and the four recursive mutexes with their start-up values.
 * ResetSharedState stores those values again, one atomic at a time, so the reset is not a single
 * step while other threads run. The mutexes are left as they are.
 */
#include "app/shared_state.h"

std::atomic<int32_t> quit_flag{0};
std::atomic<int32_t> close_flag{0};
std::atomic<int32_t> first_request_sent{0};
std::atomic<int32_t> visible_flag{1};
std::atomic<int32_t> strip_cycled{1};
std::atomic<int32_t> menu_open{0};
std::atomic<int32_t> organizer_open{0};
// -1 marks the first pass of the refresh cycle.
std::atomic<int32_t> elapsed_ms{-1};
std::atomic<int32_t> refresh_interval_ms{3000};
std::atomic<int32_t> news_count{0};
std::atomic<int32_t> refill_all{0};
std::atomic<int32_t> channels_current{1};
std::atomic<int32_t> channels_seen{0};
// -1 until the channel count is known.
std::atomic<int32_t> enabled_channel_count{-1};
std::atomic<int32_t> channel_item_count{0};
std::atomic<int32_t> click_counter{0};
std::atomic<int32_t> new_version_pending{0};

std::recursive_mutex headline_lock;
std::recursive_mutex meta_lock;
std::recursive_mutex parse_lock;
std::recursive_mutex document_lock;

void ResetSharedState() {
    quit_flag = 0;
    close_flag = 0;
    first_request_sent = 0;
    visible_flag = 1;
    strip_cycled = 1;
    menu_open = 0;
    organizer_open = 0;
    elapsed_ms = -1;
    refresh_interval_ms = 3000;
    news_count = 0;
    refill_all = 0;
    channels_current = 1;
    channels_seen = 0;
    enabled_channel_count = -1;
    channel_item_count = 0;
    click_counter = 0;
    new_version_pending = 0;
}
