// The strip window: window procedure, scroll thread, painting and the font table, hover pause,
// dragging and autohide.
// Start-up (app/winmain_win.cpp) registers the class with StripWindowProc, builds the font
// table before creating the strip, shows the strip under the autohide rule (ShowStripAtStartup),
// starts ScrollThread after that, and releases the font table at shutdown.
// Threads: the window procedure, painting and the font table run on the window thread; the
// scroll, hover-pause and drag threads are created here with CreateThread; autohide after a
// parse runs on the parser's worker thread.
#pragma once
#include <windows.h>

#include <cstdint>

LRESULT CALLBACK StripWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
DWORD WINAPI ScrollThread(LPVOID strip);
void BuildFontTable();
void ReleaseFontTable();
// Applies the autohide rule at the end of a parse (called through the platform).
void ApplyAutohideAfterParse();

constexpr UINT WM_TRAY_CALLBACK = WM_APP + 1;
constexpr UINT WM_CLOSE_REQUEST = WM_APP + 2;

// ---- start-up ----
// Shows the strip (SW_SHOWNORMAL, updated) unless autohide is on and there is no news, and
// keeps the visible flag in step. Window thread.
void ShowStripAtStartup(HWND strip);

// ---- painting (window thread, takes headline_lock) ----
void PaintStrip(HWND strip);
// Copies the whole bitmap opaquely with its top-left corner at (x, y).
void DrawBitmap(HDC target, HBITMAP bitmap, int x, int y);
// Frees the memory context and bitmaps painting keeps between paints (WM_DESTROY).
void ReleasePaintCache();
// Font of a run; null when that font could not be created. Caller holds headline_lock.
HFONT StripFont(int32_t face, int32_t size_step, int32_t style);

// ---- hover pause, dragging, visibility ----
// Starts the hover-pause thread unless a pause already holds the scroll engine.
void StartHoverPause(HWND strip);
// Starts the drag thread from the cursor position `origin` unless a drag runs already; a
// running drag continues from `origin`.
void StartDragging(HWND strip, POINT origin);
// Shows or hides the strip and keeps the visible flag in step; from another thread than the
// window's the change is queued to the window thread, so a worker never waits for it.
void SetStripVisible(HWND strip, bool show);

// Runs save-all for the strip (end of a drag, WM_DESTROY). Empty until the settings' save-all
// exists; the change that adds SaveAllSettings calls it from here.
void SaveAllFromStrip();
