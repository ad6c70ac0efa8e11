// The parser of the merged headline document: fills the ring of headline slots (under
// headline_lock), applies autohide through the platform, then reads the meta section (server
// menus under meta_lock) and the notice. Called only by PrepareAndParseKorvaData, which holds
// parse_lock, so two parses never overlap.
#pragma once
#include <string>

void ParseKorvaData(const char* document);

// Steps of ParseKorvaData, in the order it runs them (exposed for tests and tools).
void ParseSlots(const char* document);
void ParseMenus(const char* meta);            // meta: content of "meta"
void ParseSourcesAndChannels(const char* meta);  // filled in by the channel subsystem
void ParseNotice(const char* document);

// Tray tip for a ring of `found` slots: string 17 + " (N ziņa)" or " (N ziņas)".
std::string TrayTipText(unsigned found);
