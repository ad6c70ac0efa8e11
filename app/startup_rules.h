// The arithmetic of start-up that needs no window system: the UTC correction, the OS descriptor,
// the proxy mode and system proxy list rule, the clamps of the stored display settings and the
// strip's default geometry. Start-up calls these once on the main thread; they are pure apart
// from UtcCorrection, which uses the C library's shared gmtime/mktime results.
#pragma once
#include <cstdint>
#include <string>

// Seconds to add to a UTC time to get local time, as start-up has always computed it: 10^9
// seconds since 1970 broken into UTC fields, read back as local time with daylight saving not
// assumed, t0 minus that; a further 3600 off when that local time falls in daylight saving.
int32_t UtcCorrection();

// "NT,6,1": platform code ("31" Win32s = 0, "9X" Windows 95 family = 1, "NT" = 2, "??" other),
// major and minor version in decimal.
std::string OsDescriptor(uint32_t platform_id, uint32_t major, uint32_t minor);

// The proxy mode from the setting "proxy": 1 when absent, else the value's remainder by 3,
// which keeps a negative value's sign (-1 and -2 match no mode and mean no proxy).
constexpr int kProxyNone = 0;
constexpr int kProxySystem = 1;
constexpr int kProxyOwn = 2;
int ProxyMode(bool exists, int32_t stored);

// The proxy address from the system's "ProxyServer" list: the text behind "http=" up to the
// next ";" when the list has an "http=" entry, otherwise the whole list.
std::string ProxyFromServerList(const std::string& list);

// Base font size: twice "size" clamped to 8..12 when it exists, else 10.
int32_t BaseFontSize(bool exists, int32_t stored);
// Speed: "speed" clamped to 1..3 when it exists, else 2.
int32_t SpeedSetting(bool exists, int32_t stored);
// Scroll step for a start-up speed: 1 -> 20 ms and 2 pixels, 2 -> 40 ms and 1 pixel,
// 3 -> 80 ms and 1 pixel.
void StepForStartupSpeed(int32_t speed, int32_t* interval_ms, int32_t* size_pixels);
// Channel refresh index: "rsstimeout" clamped to 0..6.
int32_t ChannelRefreshIndex(int32_t stored);
// Autohide is on only when "autohide" reads exactly 1.
int32_t AutohideSetting(int32_t stored);

struct StoredValue {
    bool exists = false;
    int32_t value = 0;
};
struct StripGeometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// The strip's position and size at creation: the stored "width", "xpos" and "ypos" when they
// exist, else the desktop's right edge, 0, and the desktop's bottom minus twice the strip
// height minus 25; the height is always the strip height.
StripGeometry DefaultStripGeometry(int32_t desktop_right, int32_t desktop_bottom,
                                   int32_t strip_height, StoredValue width, StoredValue xpos,
                                   StoredValue ypos);
