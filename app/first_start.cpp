// First-start selection values (main thread at start-up; see first_start.h).
#include "app/first_start.h"

#include "app/config.h"
#include "app/settings.h"

// Splits on commas. The loop runs while begin <= size, so the field after the last comma is also
// read. Blank-only or empty fields are dropped. For example, " 101, ,102" gives menu2 "[101][102]"
// and firstcmd "&onpage_r=10&menu2[]=101&menu2[]=102". An empty list leaves menu2 empty.
FirstStartValues FirstStartDefaults(const std::string& identifiers) {
    FirstStartValues values;
    values.onpage = "[10]";
    values.firstcmd = "&onpage_r=10";
    size_t begin = 0;
    while (begin <= identifiers.size()) {
        size_t end = identifiers.find(',', begin);
        if (end == std::string::npos) end = identifiers.size();
        std::string id = identifiers.substr(begin, end - begin);
        size_t first = id.find_first_not_of(" \t");
        size_t last = id.find_last_not_of(" \t");
        id = first == std::string::npos ? std::string() : id.substr(first, last - first + 1);
        if (!id.empty()) {
            values.menu2 += "[" + id + "]";
            values.firstcmd += "&menu2[]=" + id;
        }
        begin = end + 1;
    }
    return values;
}

bool WriteFirstStartDefaults() {
    // Either key already present means an earlier start wrote its selection, so nothing is
    // overwritten.
    if (SettingExists("[menu2[]]") || SettingExists("firstcmd")) return false;
    FirstStartValues values = FirstStartDefaults(DefaultSourceIdentifiers());
    WriteSettingString("[menu2[]]", values.menu2);
    WriteSettingString("[onpage_r]", values.onpage);
    WriteSettingString("firstcmd", values.firstcmd);
    return true;
}
