// The news fetch thread body for the ticker and its Win32 hooks: Sleep, and the message boxes
// of a first pass that cannot reach the server. Runs on the news fetch thread (created by
// start-up with CreateThread); the message boxes have no owner window, as the strip may not be
// shown yet. Takes no lock of its own.
#include "net/news_fetch_win.h"

#include <string>

#include "app/config.h"
#include "app/win_globals.h"
#include "net/news_fetch.h"

namespace {

constexpr int kIdsNoConnection = 9;         // "Nav iespējams pieslēgties ... %s. Vai ..."
constexpr int kIdsNoConnectionCaption = 10;  // "Kļūda"
constexpr int kIdsNoSocket = 11;            // "Nav iespējams inicializēt savienojumu!"
constexpr int kIdsNoSocketCaption = 12;     // "WinSock Kļūda"

// The text's first "%s" becomes `argument`; the argument is a setting and is inserted as it
// stands, never read as a format.
std::string WithArgument(const std::string& text, const std::string& argument) {
    std::string out = text;
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, argument);
    return out;
}

class Win32NewsFetchHooks : public NewsFetchHooks {
public:
    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }

    void ReportSocketFailure() override {
        MessageBoxA(nullptr, LoadMessageText(kIdsNoSocket).c_str(),
                    LoadMessageText(kIdsNoSocketCaption).c_str(), MB_OK | MB_ICONERROR);
    }

    void RemoveTrayIcon() override {
        // The tray icon belongs to the strip window's code; until it offers a way to take the
        // icon down from another thread there is nothing to remove here.
    }

    void OfferProxySettings() override {
        std::string text = WithArgument(LoadMessageText(kIdsNoConnection), support_email);
        int answer = MessageBoxA(nullptr, text.c_str(),
                                 LoadMessageText(kIdsNoConnectionCaption).c_str(),
                                 MB_YESNO | MB_ICONERROR);
        // Yes is to open the proxy settings and wait for them to close; until that dialog
        // exists, Yes closes the program like No.
        (void)answer;
    }
};

}  // namespace

DWORD WINAPI NewsFetchThread(LPVOID) {
    Win32NewsFetchHooks hooks;
    RunNewsFetchLoop(hooks);
    return 0;
}
