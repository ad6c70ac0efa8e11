// Win32 handles and values that start-up establishes and the window code reads. Written by
// the main thread before the worker threads start; read-only afterwards unless noted.
#pragma once
#include <windows.h>

#include <string>

extern HINSTANCE app_instance;
extern HWND strip_window;            // the strip
extern HICON icon_app;               // icon 100, window class icon
extern HICON icon_tray;              // icon 101
extern HBITMAP bitmap_logo;          // bitmap 105, 109 x 13
extern HBITMAP bitmap_106;           // bitmap 106
extern HBITMAP bitmap_separator;     // bitmap 109, 34 x 13
extern HBITMAP bitmap_mark_on;       // bitmap 113, 16 x 16
extern HBITMAP bitmap_mark_off;      // bitmap 114, 16 x 16
extern SIZE logo_size, bitmap_106_size, separator_size;
extern int logpixelsy;               // vertical pixels per logical inch of the display
extern RECT cached_window_rect;      // refreshed by the window procedure (window thread)
extern HBRUSH white_brush;
extern HANDLE scroll_thread_handle;

// Loads string-table entry `id` (at most 1023 characters) in the ANSI code page.
std::string LoadMessageText(int id);
