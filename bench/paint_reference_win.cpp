// The yardstick of the paint benchmark: the least a Win32 program can do to repaint a strip
// at the scroll rate. A window of the strip's class styles and size is invalidated (no erase)
// by a CreateThread worker on the scroll thread's timing (a step every 2 sleeps of 11 ms, as at
// fast speed), and each WM_PAINT copies an empty memory bitmap, made once, with one BitBlt.
//
//   paint_reference_win.exe [-width=N] [-height=N] [-x=N] [-y=N]
//
// The main thread runs the window; the worker only calls InvalidateRect. Ends on WM_CLOSE or
// the close request message, like the strip.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> quit{0};
HDC memory_dc;
HBITMAP memory_bitmap;
int width = 1280, height = 33;

int Option(const char* command_line, const char* name, int fallback) {
    const char* at = std::strstr(command_line, name);
    return at ? std::atoi(at + std::strlen(name)) : fallback;
}

DWORD WINAPI Invalidator(LPVOID param) {
    HWND window = static_cast<HWND>(param);
    int elapsed = -1;
    while (!quit) {
        if (elapsed > 20 || elapsed < 0) {
            elapsed = 0;
            InvalidateRect(window, nullptr, FALSE);
        }
        Sleep(11);
        elapsed += 11;
    }
    return 0;
}

LRESULT CALLBACK ReferenceProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            if (!memory_dc) {
                memory_dc = CreateCompatibleDC(dc);
                memory_bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
                SelectObject(memory_dc, memory_bitmap);
            }
            BitBlt(dc, 0, 0, client.right, client.bottom, memory_dc, 0, 0, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_APP + 2:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            quit = 1;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    width = Option(command_line, "-width=", width);
    height = Option(command_line, "-height=", height);
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ReferenceProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "MarquellaPaintReference";
    if (!RegisterClassA(&wc)) return 1;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName,
                                  "Marquella paint reference", WS_POPUP | WS_BORDER | WS_THICKFRAME,
                                  Option(command_line, "-x=", 0), Option(command_line, "-y=", 200),
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    HANDLE worker = CreateThread(nullptr, 0, Invalidator, window, CREATE_SUSPENDED, nullptr);
    if (worker) {
        SetThreadPriority(worker, THREAD_PRIORITY_BELOW_NORMAL);
        ResumeThread(worker);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    quit = 1;
    if (worker) {
        WaitForSingleObject(worker, 2000);
        CloseHandle(worker);
    }
    if (memory_dc) DeleteDC(memory_dc);
    if (memory_bitmap) DeleteObject(memory_bitmap);
    return 0;
}
