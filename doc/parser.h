// The parser of the merged headline document: fills the ring of headline slots (under
// headline_lock), applies autohide through the platform, then reads the meta section (server
// menus under meta_lock) and the notice. Called only by PrepareAndParseKorvaData, which holds
// parse_lock, so two parses never overlap; the steps below are exposed for tests and tools and
// need the same serialisation.
#pragma once
#include <cstdint>
#include <string>

// Most slots a document may ask for. "found" above it is read as this many: a ring of a few
// thousand headlines already takes hours to scroll, and an unchecked count from the network
// would let one reply exhaust memory.
constexpr int32_t kMaxHeadlineSlots = 10000;

// First command identifier of the server menus' options; numbering restarts here at each build.
constexpr int32_t kFirstServerMenuId = 40040;

void ParseKorvaData(const char* document);

// Steps of ParseKorvaData, in the order it runs them.
void ParseSlots(const char* document);           // takes headline_lock
void ParseMenus(const char* meta);               // meta: content of "meta"; takes meta_lock
void ParseSourcesAndChannels(const char* meta);  // filled in by the channel subsystem
void ParseNotice(const char* document);          // takes meta_lock while it replaces the texts

// Tray tip for a ring of `found` slots: string 17 + " (N ziņa)" or " (N ziņas)", Windows-1257.
std::string TrayTipText(unsigned found);
