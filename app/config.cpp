/*
 * Defines the process-wide configuration values with their start-up defaults; the server and
 * vendor texts come from MARQUELLA_DEFAULT_* build macros. The Default* functions return the same
 * texts these variables start with.
 */
#include "app/config.h"

#include <cstdio>

std::string server_address = MARQUELLA_DEFAULT_SERVER;
std::string server_path = "/";
std::string vendor_site = MARQUELLA_DEFAULT_VENDOR;
std::string support_email = "atbalsts@norvale.lv";
std::string local_charset = "windows-1257";
std::string os_descriptor;
std::string uid;
std::string restart_command_line;
uint16_t own_version[4] = {0, 0, 0, 0};
int32_t utc_correction = 0;
int32_t proxy_flag = 0;
std::string proxy_address;
Endpoint first_hop;

int32_t autohide_setting = 0;
int32_t channel_refresh_index = 0;
int32_t base_font_size = 10;
int32_t speed_setting = 2;
int32_t step_interval_ms = 20;
int32_t step_size = 1;
int32_t strip_height = 30;

const char* DefaultServerAddress() { return MARQUELLA_DEFAULT_SERVER; }
const char* DefaultVendorSite() { return MARQUELLA_DEFAULT_VENDOR; }
const char* DefaultSupportEmail() { return "atbalsts@norvale.lv"; }
const char* DefaultSourceIdentifiers() { return MARQUELLA_DEFAULT_SOURCES; }

// 32 bytes is enough: four 16-bit parts of at most five digits each, plus three dots, make at most
// 23 characters ("65535.65535.65535.65535").
std::string VersionText() {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", own_version[0], own_version[1],
                  own_version[2], own_version[3]);
    return text;
}
