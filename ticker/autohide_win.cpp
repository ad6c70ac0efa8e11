// Autohide and the strip's visibility: the rule applied after every parse (on the parser's
// worker thread, under parse_lock but no other lock), at start-up (window thread), and the
// show/hide helper that keeps the visible flag in step. The hide path waits for the hover
// pause to let go of the scroll engine first.
#include <windows.h>

#include "app/config.h"
#include "app/shared_state.h"
#include "app/win_globals.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

void SetStripVisible(HWND strip, bool show) {
    visible_flag = show ? 1 : 0;
    const int command = show ? SW_SHOW : SW_HIDE;
    // A worker must not wait for the window thread: during start-up that thread pumps no
    // messages yet, and it may itself wait for the parse the worker is running.
    if (GetWindowThreadProcessId(strip, nullptr) == GetCurrentThreadId()) {
        ShowWindow(strip, command);
    } else {
        ShowWindowAsync(strip, command);
    }
}

void ApplyAutohideAfterParse() {
    HWND strip = strip_window;
    if (!strip || !autohide_setting) return;
    if (news_count == 0 && visible_flag) {
        while (!scroll_running && !quit_flag) Sleep(10);
        SetStripVisible(strip, false);
    } else if (news_count > 0 && !visible_flag) {
        SetStripVisible(strip, true);
    }
}

void ShowStripAtStartup(HWND strip) {
    if (news_count == 0 && autohide_setting) {
        visible_flag = 0;
        return;
    }
    ShowWindow(strip, SW_SHOWNORMAL);
    UpdateWindow(strip);
    visible_flag = 1;
}
