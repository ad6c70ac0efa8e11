// The news request: the token text shared in secret with the server, its digest (the pass
// token), the query, the form body and the whole POST. Built on the news fetch thread for
// every exchange; the menu and source lists are read under meta_lock, the click counter is
// taken with an atomic exchange. The token text is the reply's cipher key: it is never logged
// or dumped.
#pragma once
#include <string>

// Built-in token constants; the settings values "token_word" and "token_separator" replace
// them when they exist (the server reads the same pair from its configuration).
constexpr char kTokenWord[] = "marqticks";
constexpr char kTokenSeparator[] = "|~";

// separator + word + separator + version + separator + uid from its 17th character +
// separator. A uid of 16 characters or fewer contributes nothing.
std::string ComposeTokenText(const std::string& word, const std::string& separator,
                             const std::string& version_text, const std::string& uid);
// The same with the word and separator of this installation (built-in or from the settings).
std::string TokenText(const std::string& version_text, const std::string& uid);

// "?version=...&clicks=N" for the current state; resets the click counter.
std::string BuildNewsQuery(bool first_request, const std::string& pass_token);
// The form body: "firstcmd" on the first request; channel selections, "&rss=N" and source
// selections on the later ones.
std::string BuildNewsBody(bool first_request);

struct NewsRequest {
    std::string text;        // request line, head, empty line, body
    std::string token_text;  // the reply's key
    std::string pass_token;  // Md5Hex(token_text)
};

// The whole POST to the news server (through the proxy when proxy_flag is 1), from the
// start-up values in app/config.h. The first request of a run is the one made while the
// refresh cycle's elapsed counter is negative.
NewsRequest BuildNewsRequest(bool first_request);
