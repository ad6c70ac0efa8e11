// Composes the news request from the start-up values (app/config.h), the settings store and
// the server's meta lists. Runs on the news fetch thread; takes meta_lock while it walks
// server_menus, channel_groups and source_groups, which the parser and the dialogs change.
#include "net/news_request.h"

#include <cstdio>
#include <mutex>

#include "app/config.h"
#include "app/md5hex.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/records.h"
#include "net/http.h"

namespace {

// "&name=value,count,time,color" for each enabled entry with a value of each group with a
// name; returns how many were written.
int AppendSelections(const std::vector<SourceGroup>& groups, std::string* body) {
    int written = 0;
    char numbers[48];
    for (const SourceGroup& group : groups) {
        if (group.param_name.empty()) continue;
        for (const SourceEntry& entry : group.entries) {
            if (entry.enabled != 1 || entry.param_value.empty()) continue;
            std::snprintf(numbers, sizeof numbers, ",%u,%u,%u",
                          static_cast<unsigned>(entry.count), static_cast<unsigned>(entry.time),
                          static_cast<unsigned>(entry.color));
            *body += "&" + group.param_name + "=" + entry.param_value + numbers;
            ++written;
        }
    }
    return written;
}

}  // namespace

std::string ComposeTokenText(const std::string& word, const std::string& separator,
                             const std::string& version_text, const std::string& uid) {
    std::string tail = uid.size() > 16 ? uid.substr(16) : std::string();
    return separator + word + separator + version_text + separator + tail + separator;
}

std::string TokenText(const std::string& version_text, const std::string& uid) {
    std::string word = SettingExists("token_word") ? ReadSettingString("token_word")
                                                   : std::string(kTokenWord);
    std::string separator = SettingExists("token_separator")
                                ? ReadSettingString("token_separator")
                                : std::string(kTokenSeparator);
    return ComposeTokenText(word, separator, version_text, uid);
}

std::string BuildNewsQuery(bool first_request, const std::string& pass_token) {
    std::string query = "?version=" + VersionText();
    if (first_request) query += "&startup=yes";
    query += "&uid=" + uid;
    query += "&win=" + os_descriptor;
    query += "&pass=" + pass_token;
    query += "&encrypt=yes&compress=yes";
    {
        std::lock_guard<std::recursive_mutex> lock(meta_lock);
        for (const ServerMenu& menu : server_menus)
            for (const MenuOption& option : menu.options)
                if (option.checked == 1)
                    query += "&" + menu.param_name + "=" + option.param_value;
    }
    // Clicks made while this request is on its way count for the next one.
    query += "&clicks=" + std::to_string(click_counter.exchange(0));
    return query;
}

std::string BuildNewsBody(bool first_request) {
    std::string body;
    if (first_request) body = ReadSettingString("firstcmd");
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    int channels = AppendSelections(channel_groups, &body);
    if (!first_request) body += "&rss=" + std::to_string(channels);
    AppendSelections(source_groups, &body);
    return body;
}

NewsRequest BuildNewsRequest(bool first_request) {
    NewsRequest request;
    request.token_text = TokenText(VersionText(), uid);
    request.pass_token = Md5Hex(request.token_text);
    std::string query = BuildNewsQuery(first_request, request.pass_token);
    std::string body = BuildNewsBody(first_request);
    std::string target = proxy_flag == 1 ? "http://" + server_address + server_path + query
                                         : server_path + query;
    request.text = BuildPostRequest(target, server_address, body);
    return request;
}
