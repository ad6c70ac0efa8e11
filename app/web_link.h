// Which addresses the ticker hands to the user's browser. Headline links, the notice's address
// and the vendor's pages come from the network or the settings; only web addresses may reach
// ShellExecute, never a program path or another protocol handler. Pure; any thread.
#pragma once
#include <string>

// True when the address begins with "http://" or "https://" in any letter case.
bool IsWebLink(const std::string& address);
