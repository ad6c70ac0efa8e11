// Building the headline document a news request is answered with: "timeout", "found", the
// chosen sources' items newest first, the meta section (menus, channel categories, source
// groups) and "application". Pure functions over the configuration and a catalog snapshot;
// any thread, no lock.
#pragma once
#include <cstdint>
#include <string>

#include "server/catalog.h"
#include "server/selection.h"
#include "server/server_config.h"

// The organizer's choice lists, by index (0 first).
int CountLimit(int index);    // -1: no limit; 0: nothing passes
int64_t AgeLimit(int index);  // seconds; -1: no limit; 0: nothing passes
const char* ColorOfChoice(int index, const char* default_color);

// The meta section ("<meta>...</meta>"); `base` is "http://host:port", the address this
// server is reached at, for "newurl" and suggested channels given as paths.
std::string BuildMeta(const ServerConfig& config, const std::string& base);
// The "application" element.
std::string BuildApplication(const ServerConfig& config, const std::string& base);

// The whole document for one selection at time `now`; `meta` and `application` as built by
// the two functions above (they do not change between requests, so callers keep them).
std::string BuildNewsDocument(const ServerConfig& config, const Catalog& catalog,
                              const CatalogSnapshot& snapshot, const NewsSelection& selection,
                              const std::string& meta, const std::string& application,
                              uint32_t now);

// "%d.%m.%Y %H:%M " in the server's time zone.
std::string TimeLabel(uint32_t time);
