// What the portable core needs from the system it runs on: message texts, the tray tip,
// showing or hiding the strip after a parse, opening a web page, the clock and sleeping.
// The Win32 layer installs its implementation at start-up (SetPlatform); native tests and
// tools install their own. Any thread may call these; implementations must be thread-safe.
#pragma once
#include <cstdint>
#include <string>

class Platform {
public:
    virtual ~Platform() = default;
    // Text of the string-table entry `id` in the ANSI code page (Windows-1257), at most
    // 1023 characters; empty when there is no such entry.
    virtual std::string LoadText(int id);
    // Replaces the tray icon's tip.
    virtual void SetTrayTip(const std::string& tip) {}
    // Applies the autohide rule after a parse (reads news_count and the autohide setting).
    virtual void ApplyAutohide() {}
    // Opens a web address in the user's browser.
    virtual void OpenLink(const std::string& url) {}
    // Seconds since 1970-01-01 UTC.
    virtual uint32_t Now();
    // Suspends the calling thread.
    virtual void Sleep(int milliseconds);
};

// The installed platform; a built-in default (texts from the built-in table, no window)
// until SetPlatform is called. The platform object must outlive every thread using it.
Platform& GetPlatform();
void SetPlatform(Platform* platform);

// Built-in Latvian texts of the string table, Windows-1257, for builds without resources.
std::string BuiltinText(int id);
