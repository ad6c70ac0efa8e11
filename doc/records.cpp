/*
 * Storage and start-up values of the shared document records declared in records.h;
 * ResetDocumentState writes those same values back, so both places must change together.
 */
#include "doc/records.h"

std::vector<HeadlineSlot> headline_slots(10);
// Must equal headline_slots.size(): ParseSlotsOf indexes headline_slots by every k below
// headline_count.
int32_t headline_count = 10;
int32_t first_slot_index = 0;
int32_t scroll_offset = 0;
uint32_t background_color = 0x00FFFFFF;

std::vector<ServerMenu> server_menus;
std::string meta_digest;
std::vector<SourceGroup> source_groups;
std::vector<SourceGroup> channel_groups;
std::string new_channel_url;

bool notice_present = false;
std::string notice_url, notice_text, notice_title;
uint16_t announced_version[4] = {0, 0, 0, 0};

bool server_document_present = false;
std::string server_document;
bool channel_markup_present = false;
std::string channel_markup;

// No lock is taken here. With source_groups emptied, the next ParseNewsSources builds the groups
// again, since it returns while any exist.
void ResetDocumentState() {
    headline_slots.assign(10, HeadlineSlot());
    headline_count = 10;
    first_slot_index = 0;
    scroll_offset = 0;
    background_color = 0x00FFFFFF;
    server_menus.clear();
    meta_digest.clear();
    source_groups.clear();
    channel_groups.clear();
    new_channel_url.clear();
    notice_present = false;
    notice_url.clear();
    notice_text.clear();
    notice_title.clear();
    for (auto& w : announced_version) w = 0;
    server_document_present = false;
    server_document.clear();
    channel_markup_present = false;
    channel_markup.clear();
}
