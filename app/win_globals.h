// Win32 handles and values that start-up establishes and the window code reads. Written by
// the main thread before the worker threads start; read-only afterwards unless noted.
#pragma once
#include <windows.h>

#include <string>

extern HINSTANCE app_instance;
extern HWND strip_window;         // the strip
extern HICON icon_app;            // icon 100, window class icon
extern HICON icon_tray;           // icon 101
extern HBITMAP bitmap_logo;       // bitmap 105, 109 x 13
extern HBITMAP bitmap_106;        // bitmap 106
extern HBITMAP bitmap_separator;  // bitmap 109, 34 x 13
extern HBITMAP bitmap_mark_on;    // bitmap 113, 16 x 16
extern HBITMAP bitmap_mark_off;   // bitmap 114, 16 x 16
extern SIZE logo_size, bitmap_106_size, separator_size;
extern int logpixelsy;           // vertical pixels per logical inch of the display
extern RECT cached_window_rect;  // refreshed by the window procedure (window thread)
extern HBRUSH white_brush;
extern HANDLE scroll_thread_handle;

// Loads string-table entry `id` (at most 1023 characters) in the ANSI code page.
std::string LoadMessageText(int id);

// ---- added by start-up ----

// The ten shared message text slots: slot 0 conventionally a message text (or the class name),
// slot 1 its caption (or the window title). Used by the window thread and the dialog threads;
// each user fills and reads its slots without a lock, as messages are shown one at a time.
constexpr int kMessageSlotCount = 10;
constexpr int kMessageSlotSize = 1024;
extern char message_slots[kMessageSlotCount][kMessageSlotSize];
// Clears slot `slot` and loads string `id` into it (at most 1023 characters); returns the number
// of characters loaded, 0 for a slot outside 0..9.
int LoadMessageText(int id, int slot);
// String `id` with its one "%s" replaced by `argument` (strings 5, 9 and 18 name the support
// e-mail address this way); a "%%" stays a "%".
std::string FormatMessageText(int id, const std::string& argument);

extern HANDLE news_thread_handle;  // held by start-up, waited for at shutdown

// Loads icons 100 and 101 and bitmaps 105, 106, 109, 113 and 114 from `instance` into the
// handles above and records the bitmaps' sizes. Returns false when any is missing (those
// handles stay null). Start-up calls it once; helper programs that host the strip may too.
bool LoadWindowResources(HINSTANCE instance);
// Deletes the five bitmaps and destroys the two icons (shutdown).
void FreeWindowResources();
