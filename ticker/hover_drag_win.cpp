// The hover pause and the drag: two short-lived threads (CreateThread, below-normal priority)
// started by the window procedure on the window thread. Neither takes a lock; they use only
// thread-safe window calls (GetWindowRect, GetCursorPos, SetWindowPos) and the strip's atomic
// flags. The hover pause holds the scroll engine through a counted hold that the scroll thread
// checks between steps, never inside its locked section.
#include <windows.h>

#include <atomic>

#include "app/shared_state.h"
#include "ticker/click_math.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

namespace {

constexpr DWORD kPollMs = 11;

// Last cursor position the drag has followed, x in the high half; written by the window thread
// at every press and by the drag thread at every move.
std::atomic<uint64_t> drag_origin{0};

uint64_t Pack(POINT p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) | static_cast<uint32_t>(p.y);
}
POINT Unpack(uint64_t v) {
    return POINT{static_cast<LONG>(static_cast<int32_t>(v >> 32)),
                 static_cast<LONG>(static_cast<int32_t>(v & 0xffffffffu))};
}

// Whether the (logical) left button is still down. The drag thread has no input state of its
// own to ask with GetKeyState, which under Wine reads as never pressed there; the
// asynchronous state is global but physical, so swapped buttons are mapped back.
bool LeftButtonDown() {
    const int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

void ReleaseHold() {
    if (scroll_holds.fetch_sub(1) == 1) scroll_running = 1;
}

DWORD WINAPI HoverPauseThread(LPVOID param) {
    HWND strip = static_cast<HWND>(param);
    for (;;) {
        Sleep(kPollMs);
        RECT r;
        POINT p;
        if (quit_flag || !GetWindowRect(strip, &r) || !GetCursorPos(&p)) break;
        if (!PointerInside(StripRect{r.left, r.top, r.right, r.bottom}, StripPoint{p.x, p.y})) {
            break;
        }
    }
    ReleaseHold();
    return 0;
}

DWORD WINAPI DragThread(LPVOID param) {
    HWND strip = static_cast<HWND>(param);
    while (!quit_flag && LeftButtonDown()) {
        Sleep(kPollMs);
        POINT p;
        RECT r;
        if (!GetCursorPos(&p) || !GetWindowRect(strip, &r)) break;
        const POINT origin = Unpack(drag_origin.exchange(Pack(p)));
        if (p.x != origin.x || p.y != origin.y) {
            SetWindowPos(strip, nullptr, r.left + (p.x - origin.x), r.top + (p.y - origin.y), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!drag_flag) break;
    }
    drag_flag = 0;
    SaveAllFromStrip();
    return 0;
}

HANDLE StartBelowNormal(LPTHREAD_START_ROUTINE body, HWND strip) {
    HANDLE thread = CreateThread(nullptr, 0, body, strip, CREATE_SUSPENDED, nullptr);
    if (!thread) return nullptr;
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    CloseHandle(thread);
    return thread;
}

}  // namespace

void StartHoverPause(HWND strip) {
    // Taking the flag here, on the window thread, means a burst of mouse moves starts one
    // pause, not one per message.
    int32_t running = 1;
    if (!scroll_running.compare_exchange_strong(running, 0)) return;
    ++scroll_holds;
    if (!StartBelowNormal(HoverPauseThread, strip)) ReleaseHold();
}

void StartDragging(HWND strip, POINT origin) {
    drag_origin = Pack(origin);
    int32_t dragging = 0;
    if (!drag_flag.compare_exchange_strong(dragging, 1)) return;
    if (!StartBelowNormal(DragThread, strip)) drag_flag = 0;
}
