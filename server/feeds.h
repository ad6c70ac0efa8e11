// Reading news feeds (RSS 2.0, RSS 1.0 and Atom) with pugixml into headline items, fetching
// remote feeds with libcurl, and moving the demo feeds' dates up to the present. Stateless;
// called by the catalog's loader (start-up and the poll thread), no lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FeedItem {
    std::string title;                // Windows-1257, escaped for a headline run
    std::string link;                 // SafeLink form, possibly empty
    uint32_t time = 0;                // seconds since 1970 UTC
    std::vector<std::string> topics;  // the item's categories, lower-case
};

// Parses a feed in any character set its XML declaration names. Items without a title are
// left out; an item without a usable date takes `now`. Returns false when the text is not a
// feed (no rss/RDF/feed root, or not well-formed).
bool ParseFeed(const std::string& bytes, uint32_t now, std::vector<FeedItem>* items);

// "Mon, 05 Apr 2004 13:03:02 +0300" style dates and RFC 3339 ones ("2004-04-05T13:03:02Z");
// 0 when neither reads.
uint32_t ParseFeedDate(const std::string& text);

// The demo feed with every date moved by one offset so that its newest date lies `lead`
// seconds before `now`; the result is UTF-8 XML. Returns the input unchanged when it does not
// parse.
std::string ShiftFeedDates(const std::string& bytes, uint32_t now, uint32_t lead = 300);

// GET of an http(s) address: at most `max_bytes`, `timeout_s` seconds in all, at most three
// redirects, only http and https. Returns false on any failure or a status other than 2xx.
bool FetchFeed(const std::string& url, std::string* body, size_t max_bytes = 4u << 20,
               long timeout_s = 15);
