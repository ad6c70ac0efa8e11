// The Win32 Platform: string-table texts, the tray tip, autohide after a parse, opening web
// addresses in the user's browser, the clock and Sleep. Start-up installs it with SetPlatform
// before anything else runs; every member may be called from any thread.
#pragma once
#include <mutex>
#include <string>

#include "app/platform.h"

class Win32Platform : public Platform {
   public:
    std::string LoadText(int id) override;
    // Kept for the tray icon, which reads it with TrayTip() when it adds or modifies the icon.
    void SetTrayTip(const std::string& tip) override;
    std::string TrayTip();
    void ApplyAutohide() override;
    // Opens only "http://" and "https://" addresses (any letter case); anything else is ignored,
    // so an address from the network can never start a program or another protocol handler.
    void OpenLink(const std::string& url) override;
    uint32_t Now() override;
    void Sleep(int milliseconds) override;

   private:
    std::mutex tip_mutex_;
    std::string tray_tip_;
};

// The process's one Win32 platform object.
Win32Platform& TheWin32Platform();
