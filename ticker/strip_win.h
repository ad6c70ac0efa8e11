// The strip window: window procedure, scroll thread, painting and the font table.
// Start-up (app/winmain_win.cpp) registers the class with StripWindowProc, builds the font
// table before creating the strip, starts ScrollThread after showing it, and releases the font
// table at shutdown.
#pragma once
#include <windows.h>

LRESULT CALLBACK StripWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
DWORD WINAPI ScrollThread(LPVOID strip);
void BuildFontTable();
void ReleaseFontTable();
// Applies the autohide rule at the end of a parse (called through the platform).
void ApplyAutohideAfterParse();

constexpr UINT WM_TRAY_CALLBACK = WM_APP + 1;
constexpr UINT WM_CLOSE_REQUEST = WM_APP + 2;
