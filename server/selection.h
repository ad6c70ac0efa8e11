// Reading a news request: the query and the form body into the selection the document is
// built from, and the form decoding shared with the registration. Pure functions; any thread.
#pragma once
#include <string>
#include <utility>
#include <vector>

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=2" at '&' and the first '=' and percent-decodes names and values ('+' is a
// blank). Empty pieces ("&&") are skipped. Returns false on a broken escape ("%", "%4", "%zz").
bool ParseForm(const std::string& text, FormFields* fields);

// One selected source or channel: "id,count,time,color", or the older "id" alone.
struct SourcePick {
    std::string id;
    int count = 0, time = 0, color = 0;
    bool older_form = false;  // "id" alone: count from onpage_r, no age limit, colour 0
};

struct NewsSelection {
    std::string version, uid, win, pass;
    bool startup = false, encrypt = false, compress = false;
    int clicks = 0;
    FormFields menu_values;           // every other query field (the menu choices)
    std::vector<SourcePick> sources;  // in request order, first pick of an id kept
    std::vector<SourcePick> channels;
    int rss = -1;    // "&rss=N"; -1 when absent
    int onpage = 0;  // "onpage_r=N" of a first start; 0 when absent
};

// Which body names carry news sources and which carry channels (the configured groups'
// and categories' param_name values).
struct SelectionNames {
    std::vector<std::string> source_params;
    std::vector<std::string> channel_params;
};

// Reads the query (after '?') and the body. Returns false with a reason for a request that
// is malformed: broken percent-encoding, a missing or overlong "version", "uid", "win" or
// "pass", a pick whose numbers do not read.
bool ReadNewsSelection(const std::string& query, const std::string& body,
                       const SelectionNames& names, NewsSelection* selection, std::string* reason);
