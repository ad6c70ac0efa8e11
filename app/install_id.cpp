// Installation identifier from the ctime text (see install_id.h). Called on the main thread at
// start-up; localtime's shared result is used before any worker thread exists.
#include "app/install_id.h"

#include <cstdio>

#include "app/md5hex.h"

std::string CtimeBytes(const std::tm& t) {
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? days[t.tm_wday] : "???";
    const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? months[t.tm_mon] : "???";
    char text[64];
    int length = std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d\n", day, month,
                               t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    // A year beyond 9999 would lengthen the text; the identifier is made from 26 bytes anyway.
    std::string bytes(text, length > 0 ? static_cast<size_t>(length) : 0);
    bytes.resize(25, '\n');
    bytes.push_back('\0');
    return bytes;
}

std::string InstallIdFromCtime(const std::string& ctime_bytes) {
    if (ctime_bytes.size() != 26) return std::string();
    unsigned char mixed[26];
    RuntimeRand rand;
    for (size_t i = 0; i < 26; ++i) {
        unsigned value = static_cast<unsigned char>(ctime_bytes[i]);
        mixed[i] =
            static_cast<unsigned char>((static_cast<unsigned>(rand.Next()) * value) % 255 + 1);
    }
    return Md5Hex(mixed, sizeof mixed);
}

std::string GenerateInstallId(std::time_t now) {
    std::tm* local = std::localtime(&now);
    std::tm fields = local ? *local : std::tm{};
    return InstallIdFromCtime(CtimeBytes(fields));
}
