// Reading the user's stored choices for the entries of a source group (a news-source group or a
// channel category) from the group's settings value "[param_name]". The parser's sources step
// calls these on the news fetch thread or the RSS thread under parse_lock and meta_lock; the
// functions themselves touch no shared state except the "[onpage_r]" settings read, and the
// group passed in must be guarded by the caller (meta_lock for the live lists).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "doc/records.h"

// First command identifier of the news sources; the entries of all source groups, in list
// order, take consecutive numbers from here.
constexpr int32_t kFirstSourceId = 40200;

// The numbers of one stored record "[value,count,time,color,enabled]".
struct StoredEntry {
    int32_t count = 0;
    int32_t time = 0;
    int32_t color = 0;
    int32_t enabled = 1;  // a record without its last field reads as enabled
};

// Finds the record of `param_value` in a stored group value by searching "[" + param_value +
// ","; returns false when there is none. The record ends at the first ']' after that prefix,
// or at the end of the value when no ']' follows (a value cut short by the settings' length
// limit keeps what it has). Fields are read only inside the record: a missing count, time or
// colour reads 0, a missing enabled field 1; a field of any length reads with atoi rules,
// saturating at the 32-bit limits; a fifth field runs to the ']' and so swallows any extra
// commas.
bool FindStoredEntry(std::string_view stored, std::string_view param_value, StoredEntry* entry);

// The headline-count choice index for the older menu's stored "[onpage_r]" text, such as
// "[15]": 1->1, 3->2, 5->3, 10->4, 15->5, anything else (an empty text too) 0.
int32_t OlderCountChoice(std::string_view onpage);

// Applies the stored records of `stored` to the entries of `group`. With `news_sources`, an
// entry without a record but with the older form "[" + param_value + "]" is taken as a selected
// source whose count comes from "[onpage_r]". A disabled entry never ends enabled, an entry
// left unconfigured gets count 3 (five headlines), and a value the server blocked stays 0.
// Returns how many entries had a record (or older form) and end enabled.
int32_t ApplyStoredEntries(SourceGroup* group, std::string_view stored, bool news_sources);
