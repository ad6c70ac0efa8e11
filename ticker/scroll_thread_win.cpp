// The scroll thread: one step of the scroll position per step interval, then a repaint request
// without erase. Created once by start-up with CreateThread at below-normal priority; takes
// headline_lock for each step only. Between steps it honours the hover pause's holds and
// forwards a close flag raised by another thread to the window, which ends even a hidden strip.
// While the strip is hidden it makes no steps and turns ten times slower.
#include <windows.h>

#include <mutex>

#include "app/config.h"
#include "app/shared_state.h"
#include "doc/records.h"
#include "ticker/scroll_math.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

namespace {
// Turn length while the strip is hidden: ten ordinary turns.
constexpr DWORD kHiddenTurnMs = 10 * kScrollTurnMs;
}  // namespace

DWORD WINAPI ScrollThread(LPVOID param) {
    HWND strip = static_cast<HWND>(param);
    int32_t elapsed = -1;
    if (scroll_holds == 0) scroll_running = 1;
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        scroll_offset = 0;
    }
    bool close_forwarded = false;
    while (!quit_flag) {
        // The paint that acts on the close flag never comes to a hidden strip; the window
        // procedure handles the request whether the strip is shown or not.
        if (close_flag && !close_forwarded) {
            close_forwarded = PostMessageA(strip, WM_CLOSE_REQUEST, 0, 0) != 0;
        }
        if (!visible_flag) {
            // Hidden, the strip stands still and wakes seldom: it costs next to nothing and
            // resumes where it stopped. Nothing is shown, so nothing holds new headlines back:
            // a ring rebuilt while hidden is never measured and could otherwise never cycle,
            // and autohide would never see the news that shows the strip again.
            strip_cycled = 1;
            Sleep(kHiddenTurnMs);
            elapsed = -1;
            continue;
        }
        if (scroll_holds == 0 && StepDue(&elapsed, step_interval_ms)) {
            bool cycled;
            {
                std::lock_guard<std::recursive_mutex> lock(headline_lock);
                cycled =
                    AdvanceScroll(headline_slots, step_size, &first_slot_index, &scroll_offset);
            }
            if (cycled) strip_cycled = 1;
            InvalidateRect(strip, nullptr, FALSE);
        }
        Sleep(kScrollTurnMs);
        elapsed += kScrollTurnMs;
    }
    return 0;
}
