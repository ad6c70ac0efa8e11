// Start-up arithmetic (see startup_rules.h). Main thread only.
#include "app/startup_rules.h"

#include <ctime>

int32_t UtcCorrection() {
    // Ten to the ninth seconds after 1970 is an arbitrary fixed instant, so the correction
    // reflects that instant's offset rather than today's; e.g. in a UTC+2 zone without daylight
    // saving, as_local is t0 - 7200 and the result is 7200.
    std::time_t t0 = 1000000000;
    std::tm* utc = std::gmtime(&t0);
    if (!utc) return 0;
    // gmtime returns a static buffer that mktime may reuse, so the fields are copied before mktime
    // runs.
    std::tm fields = *utc;
    fields.tm_isdst = 0;
    std::time_t as_local = std::mktime(&fields);
    // mktime returns -1 on failure, and the correction then falls back to 0.
    if (as_local == static_cast<std::time_t>(-1)) return 0;
    int32_t correction = static_cast<int32_t>(t0 - as_local);
    // mktime writes back whether the instant falls in daylight saving, so tm_isdst is read here
    // after the call.
    if (fields.tm_isdst > 0) correction -= 3600;
    return correction;
}

std::string OsDescriptor(uint32_t platform_id, uint32_t major, uint32_t minor) {
    const char* code = "??";
    switch (platform_id) {
        case 0:
            code = "31";
            break;
        case 1:
            code = "9X";
            break;
        case 2:
            code = "NT";
            break;
    }
    return std::string(code) + "," + std::to_string(major) + "," + std::to_string(minor);
}

int ProxyMode(bool exists, int32_t stored) {
    // C++ % keeps the sign, so 5 gives 2 (own proxy) and -4 gives -1, which matches no mode.
    return exists ? stored % 3 : kProxySystem;
}

std::string ProxyFromServerList(const std::string& list) {
    size_t at = list.find("http=");
    if (at == std::string::npos) return list;
    // 5 is the length of "http=", so "http=a:80;ftp=b" yields "a:80", and an entry with no ';'
    // runs to the end of the list.
    size_t begin = at + 5;
    size_t end = list.find(';', begin);
    return list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int32_t BaseFontSize(bool exists, int32_t stored) {
    if (!exists) return 10;
    // Clamp before doubling so that a huge stored value cannot overflow.
    if (stored < 4) return 8;
    if (stored > 6) return 12;
    // Only 4..6 reach here, giving 8, 10 or 12.
    return stored * 2;
}

int32_t SpeedSetting(bool exists, int32_t stored) {
    if (!exists) return 2;
    // For example, 0 becomes 1 and 7 becomes 3.
    return stored < 1 ? 1 : stored > 3 ? 3 : stored;
}

void StepForStartupSpeed(int32_t speed, int32_t* interval_ms, int32_t* size_pixels) {
    *interval_ms = 20;
    *size_pixels = 1;
    // Any speed other than 1, 2 or 3 keeps 20 ms and 1 pixel.
    if (speed == 1) *size_pixels = 2;
    if (speed == 2) *interval_ms = 40;
    if (speed == 3) *interval_ms = 80;
}

int32_t ChannelRefreshIndex(int32_t stored) {
    return stored < 0 ? 0 : stored > 6 ? 6 : stored;
}

int32_t AutohideSetting(int32_t stored) {
    return stored == 1 ? 1 : 0;
}

StripGeometry DefaultStripGeometry(int32_t desktop_right, int32_t desktop_bottom,
                                   int32_t strip_height, StoredValue width, StoredValue xpos,
                                   StoredValue ypos) {
    StripGeometry geometry;
    geometry.width = width.exists ? width.value : desktop_right;
    geometry.x = xpos.exists ? xpos.value : 0;
    // For example, desktop bottom 768 and strip height 20 give y = 768 - 40 - 25 = 703.
    geometry.y = ypos.exists ? ypos.value : desktop_bottom - 2 * strip_height - 25;
    geometry.height = strip_height;
    return geometry;
}
