// The selection values written at the very first start (no "[menu2[]]" and no "firstcmd" yet):
// the news server's five default sources and ten headlines per page. Start-up writes them on
// the main thread before any worker exists; the settings store is safe from any thread anyway.
#pragma once
#include <string>

struct FirstStartValues {
    std::string menu2;     // "[menu2[]]": "[101][102]..."
    std::string onpage;    // "[onpage_r]": "[10]"
    std::string firstcmd;  // "firstcmd": "&onpage_r=10&menu2[]=101&menu2[]=102..."
};

// The values for a comma-separated list of source identifiers (blanks around them ignored).
FirstStartValues FirstStartDefaults(const std::string& identifiers);

// Writes the build's defaults (DefaultSourceIdentifiers()) when neither "[menu2[]]" nor
// "firstcmd" exists; returns true when it wrote them.
bool WriteFirstStartDefaults();
