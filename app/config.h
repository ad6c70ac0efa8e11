// Process-wide values that start-up establishes before the worker threads start and that the
// other subsystems only read afterwards (the proxy dialog changes them only through a restart).
#pragma once
#include <cstdint>
#include <string>

#include "net/endpoint.h"

extern std::string server_address;   // host[:port]; "-server=" replaces it
extern std::string server_path;      // "/"; "-path=" replaces it
extern std::string vendor_site;      // vendor web-site address, e.g. "http://host:port"
extern std::string support_email;    // named in the connection failure messages
extern std::string local_charset;    // "windows-" + ANSI code page
extern std::string os_descriptor;    // "NT,6,1"
extern std::string uid;              // installation identifier
extern std::string restart_command_line;
extern uint16_t own_version[4];      // from the version resource; all 0 without one
extern int32_t utc_correction;       // seconds
extern int32_t proxy_flag;
extern std::string proxy_address;
extern Endpoint first_hop;

extern int32_t autohide_setting;     // 0/1
extern int32_t channel_refresh_index;  // 0..6
extern int32_t base_font_size;       // 8, 10 or 12
extern int32_t speed_setting;        // 1 fast, 2 normal, 3 slow
extern int32_t step_interval_ms;     // 20, 40 or 80
extern int32_t step_size;            // 1 or 2 pixels
extern int32_t strip_height;         // 30 until the first paint

// Defaults chosen at build time (see CMakeLists.txt).
const char* DefaultServerAddress();
const char* DefaultVendorSite();
const char* DefaultSupportEmail();
// The five first-start source identifiers.
const char* DefaultSourceIdentifiers();  // "101,102,103,104,105"

// "%u.%u.%u.%u" of own_version.
std::string VersionText();
