// Win32 implementation of Platform (see win_platform_win.h). The tray tip is guarded by its
// own mutex because the parser (news or RSS thread) writes it while the window thread reads it.
#include "app/win_platform_win.h"

#include <windows.h>
#include <shellapi.h>

#include <ctime>

#include "app/web_link.h"
#include "app/win_globals.h"
#include "ticker/strip_win.h"

std::string Win32Platform::LoadText(int id) {
    return LoadMessageText(id);
}

void Win32Platform::SetTrayTip(const std::string& tip) {
    std::lock_guard<std::mutex> lock(tip_mutex_);
    tray_tip_ = tip;
}

std::string Win32Platform::TrayTip() {
    std::lock_guard<std::mutex> lock(tip_mutex_);
    return tray_tip_;
}

void Win32Platform::ApplyAutohide() {
    ApplyAutohideAfterParse();
}

void Win32Platform::OpenLink(const std::string& url) {
    if (!IsWebLink(url)) return;
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

uint32_t Win32Platform::Now() {
    return static_cast<uint32_t>(std::time(nullptr));
}

void Win32Platform::Sleep(int milliseconds) {
    ::Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

Win32Platform& TheWin32Platform() {
    static Win32Platform platform;
    return platform;
}
