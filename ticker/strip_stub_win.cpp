// Temporary stand-in for the strip until the window code lands: a window that only honours the
// close request. Delete this file when ticker/*_win.cpp define the real functions.
#include "ticker/strip_win.h"

#include "app/shared_state.h"

LRESULT CALLBACK StripWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE_REQUEST:
            close_flag = 1;
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            quit_flag = 1;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

DWORD WINAPI ScrollThread(LPVOID) { return 0; }
void BuildFontTable() {}
void ReleaseFontTable() {}
void ApplyAutohideAfterParse() {}
