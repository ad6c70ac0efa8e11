// The sources and user-channel step of the parser ("rss" and "sources" of the meta section).
// Runs under parse_lock after the menu step; it will fill source_groups, channel_groups and
// new_channel_url under meta_lock.
#include "doc/parser.h"

// Not built yet: the channel subsystem fills this step in. Until then a parse leaves the news
// sources and channel categories as they are.
void ParseSourcesAndChannels(const char* meta) {}
