// The strip's window procedure: a dispatcher whose cases each call one handler. Runs on the
// window thread. The click test takes headline_lock; every other handler works on the strip's
// atomic flags and the cached window rectangle, which only this thread writes.
#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/config.h"
#include "app/platform.h"
#include "app/shared_state.h"
#include "app/win_globals.h"
#include "doc/records.h"
#include "ticker/click_math.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

namespace {

POINT left_down_position;
POINT right_down_position;

// A click moves nothing by more than 2 pixels for the right button.
constexpr LONG kRightClickSlack = 2;

void OnLeftButtonDown(HWND window) {
    GetCursorPos(&left_down_position);
    StartDragging(window, left_down_position);
}

void OnLeftButtonUp(HWND window, LPARAM lparam) {
    drag_flag = 0;
    GetWindowRect(window, &cached_window_rect);
    POINT up;
    GetCursorPos(&up);
    const uint32_t now = GetPlatform().Now();
    if (IsClick({left_down_position.x, left_down_position.y}, {up.x, up.y}, now,
                previous_release_time)) {
        ++click_counter;
        // The tray's click waiters send lParam 0: a click at the strip's left edge.
        const int x = static_cast<short>(LOWORD(lparam));
        RECT client;
        GetClientRect(window, &client);
        std::string link;
        {
            std::lock_guard<std::recursive_mutex> lock(headline_lock);
            const ClickTarget target = FindClickTarget(
                headline_slots, first_slot_index, scroll_offset, x, client.right, logo_size.cx);
            if (target.zone == ClickZone::kLogo) link = vendor_site + "/www/";
            if (target.zone == ClickZone::kHeadline) link = headline_slots[target.slot].href;
        }
        // The platform opens web addresses only; anything else is dropped, the click counts.
        if (!link.empty()) GetPlatform().OpenLink(link);
    }
    previous_release_time = now;
}

void OnRightButtonDown() {
    drag_flag = 0;
    GetCursorPos(&right_down_position);
}

void OnRightButtonUp(HWND window) {
    drag_flag = 0;
    POINT up;
    GetCursorPos(&up);
    if (std::labs(up.x - right_down_position.x) > kRightClickSlack ||
        std::labs(up.y - right_down_position.y) > kRightClickSlack) {
        return;
    }
    // Keep the strip still while the menu is open over it. The tray menu is run from here
    // once it exists.
    StartHoverPause(window);
}

void OnSizing(WPARAM edge, LPARAM lparam) {
    RECT* proposed = reinterpret_cast<RECT*>(lparam);
    if (!proposed) return;
    StripRect r{proposed->left, proposed->top, proposed->right, proposed->bottom};
    ApplySizingRule(static_cast<int32_t>(edge), strip_height, &r);
    *proposed = RECT{r.left, r.top, r.right, r.bottom};
}

// The system's minimum tracking size of a framed window is wider than the sizing rule's 100
// pixels and may be taller than a small-font strip; the sizing rule and painting decide the
// size instead, so the system's limit is lowered out of their way.
void OnGetMinMaxInfo(LPARAM lparam) {
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lparam);
    if (!info) return;
    info->ptMinTrackSize.x = 1;
    info->ptMinTrackSize.y = 1;
}

// A hidden strip gets no paint, so it would never act on the flag; end it here instead.
void OnCloseRequest(HWND window) {
    close_flag = 1;
    if (IsWindowVisible(window)) {
        InvalidateRect(window, nullptr, FALSE);  // the paint destroys it
    } else {
        DestroyWindow(window);
    }
}

void OnDestroy() {
    quit_flag = 1;
    // The tray icon is removed here once it exists.
    SaveAllFromStrip();
    ReleasePaintCache();
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK StripWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            return 0;  // the tray icon is added here once it exists
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_SIZE:
            GetWindowRect(window, &cached_window_rect);
            return 0;
        case WM_PAINT:
            PaintStrip(window);
            return 0;
        case WM_MOUSEMOVE:
            StartHoverPause(window);
            return 0;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(window);
            return 0;
        case WM_LBUTTONUP:
            OnLeftButtonUp(window, lparam);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            drag_flag = 0;
            return 0;
        case WM_RBUTTONDOWN:
            OnRightButtonDown();
            return 0;
        case WM_RBUTTONUP:
            OnRightButtonUp(window);
            return 0;
        case WM_SIZING:
            OnSizing(wparam, lparam);
            return TRUE;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(lparam);
            return 0;
        case WM_CLOSE_REQUEST:
            OnCloseRequest(window);
            return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
