// A stand-in for the ticker's start-up that shows the real strip without the news exchange:
// it sets up what start-up would (in-memory settings, a Win32 platform, bitmaps, fonts, the
// hidden strip), parses a headline document from a file on a worker thread as the fetch thread
// would, shows the strip under the autohide rule, starts the scroll thread and runs the message
// loop. The end-to-end scripts and the paint benchmark drive it with xdotool and screenshots.
//
//   strip_host_win.exe -doc=FILE [-watch=FILE] [-status=FILE] [-speed=N] [-size=N]
//                      [-autohide=1] [-x=N] [-y=N] [-width=N] [-raiseclose=FILE]
//   strip_host_win.exe -close        sends the close request to a running strip
//
// -watch names a file polled every 100 ms: when it appears it is parsed as the next document
// (a later refresh cycle) and deleted. -status names a file rewritten every 100 ms with the
// strip's counters, position and slot widths, one "name=value" per line (CR LF). When the file
// named by -closeflag appears, a worker raises the close flag, as a fatal first exchange does.
// Threads: the main thread is the window thread; the parse/watch thread and the strip's own threads
// are made with CreateThread.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "app/config.h"
#include "app/platform.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/web_link.h"
#include "app/win_globals.h"
#include "doc/parser.h"
#include "doc/records.h"
#include "ticker/scroll_math.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

namespace {

class HostPlatform : public Platform {
   public:
    std::string LoadText(int id) override {
        std::string text = LoadMessageText(id);
        return text.empty() ? BuiltinText(id) : text;
    }
    void ApplyAutohide() override { ApplyAutohideAfterParse(); }
    void OpenLink(const std::string& url) override {
        if (IsWebLink(url))
            ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    uint32_t Now() override { return Platform::Now(); }
    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
};

HostPlatform host_platform;
MemorySettingsStore host_settings;
std::string document_path, watch_path, status_path, close_flag_path;

// Value of "-name=" in the command line, up to the next blank; empty when absent.
std::string Option(const char* command_line, const char* name) {
    const char* at = std::strstr(command_line, name);
    if (!at) return std::string();
    at += std::strlen(name);
    const char* end = at;
    while (*end && *end != ' ') ++end;
    return std::string(at, end);
}

bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

void Parse(const std::string& document) {
    std::lock_guard<std::recursive_mutex> lock(parse_lock);
    ParseKorvaData(document.c_str());
}

void WriteStatus() {
    char text[512];
    POINT client{0, 0};
    ClientToScreen(strip_window, &client);
    RECT outer{0, 0, 0, 0};
    GetWindowRect(strip_window, &outer);
    std::string widths;
    int first, offset;
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        for (const HeadlineSlot& slot : headline_slots) {
            if (!widths.empty()) widths += ',';
            widths += std::to_string(slot.width);
        }
        first = first_slot_index;
        offset = scroll_offset;
    }
    std::snprintf(text, sizeof text,
                  "clicks=%d\r\nvisible=%d\r\nfirst=%d\r\noffset=%d\r\nheight=%d\r\n"
                  "cycled=%d\r\nholds=%d\r\nnews=%d\r\nclient_x=%ld\r\nclient_y=%ld\r\n"
                  "window=%ld,%ld,%ld,%ld\r\n",
                  static_cast<int>(click_counter), static_cast<int>(visible_flag), first, offset,
                  strip_height, static_cast<int>(strip_cycled), static_cast<int>(scroll_holds),
                  static_cast<int>(news_count), static_cast<long>(client.x),
                  static_cast<long>(client.y), static_cast<long>(outer.left),
                  static_cast<long>(outer.top), static_cast<long>(outer.right),
                  static_cast<long>(outer.bottom));
    const std::string temporary = status_path + ".tmp";
    if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
        std::fputs(text, f);
        std::fputs(("widths=" + widths + "\r\n").c_str(), f);
        std::fclose(f);
        MoveFileExA(temporary.c_str(), status_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

DWORD WINAPI FirstParseThread(LPVOID) {
    std::string document;
    if (ReadFile(document_path, &document)) Parse(document);
    elapsed_ms = 0;  // later documents belong to later refresh cycles
    return 0;
}

DWORD WINAPI WatchThread(LPVOID) {
    while (!quit_flag) {
        std::string document;
        if (!watch_path.empty() && ReadFile(watch_path, &document)) {
            DeleteFileA(watch_path.c_str());
            Parse(document);
        }
        if (!close_flag_path.empty() &&
            GetFileAttributesA(close_flag_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            close_flag = 1;
        }
        if (!status_path.empty()) WriteStatus();
        Sleep(100);
    }
    return 0;
}

HBITMAP LoadOrDrawBitmap(int id, int width, int height, SIZE* size) {
    HBITMAP bitmap = LoadBitmapA(app_instance, MAKEINTRESOURCEA(id));
    if (!bitmap) {
        // A build without the artwork still gets a visible mark of the right size.
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const RECT bar{width / 3, 0, width * 2 / 3, height};
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    BITMAP info;
    if (bitmap && GetObjectA(bitmap, sizeof info, &info)) *size = SIZE{info.bmWidth, info.bmHeight};
    return bitmap;
}

int SendCloseRequest() {
    while (HWND strip = FindWindowA("Marquella", "Marquella")) {
        SendMessageA(strip, WM_CLOSE_REQUEST, 0, 0);
        Sleep(1000);
    }
    return 0;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE body, int priority) {
    HANDLE thread = CreateThread(nullptr, 0, body, strip_window, CREATE_SUSPENDED, nullptr);
    if (thread) {
        SetThreadPriority(thread, priority);
        ResumeThread(thread);
    }
    return thread;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    if (std::strstr(command_line, "-close")) return SendCloseRequest();
    SetSettingsStore(&host_settings);
    SetPlatform(&host_platform);
    app_instance = instance;
    document_path = Option(command_line, "-doc=");
    watch_path = Option(command_line, "-watch=");
    status_path = Option(command_line, "-status=");
    close_flag_path = Option(command_line, "-raiseclose=");
    const std::string speed = Option(command_line, "-speed=");
    const SpeedValues v = StartupSpeed(!speed.empty(), std::atoi(speed.c_str()));
    speed_setting = v.speed;
    step_interval_ms = v.interval_ms;
    step_size = v.step_px;
    const std::string size = Option(command_line, "-size=");
    if (!size.empty()) {
        base_font_size = 2 * std::atoi(size.c_str());
        if (base_font_size < 8) base_font_size = 8;
        if (base_font_size > 12) base_font_size = 12;
    }
    autohide_setting = Option(command_line, "-autohide=") == "1" ? 1 : 0;

    bitmap_logo = LoadOrDrawBitmap(105, 109, 13, &logo_size);
    bitmap_separator = LoadOrDrawBitmap(109, 34, 13, &separator_size);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display) {
        logpixelsy = GetDeviceCaps(display, LOGPIXELSY);
        DeleteDC(display);
    }
    BuildFontTable();

    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StripWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Marquella";
    if (!RegisterClassA(&wc)) return 1;
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    const std::string x = Option(command_line, "-x="), y = Option(command_line, "-y="),
                      width = Option(command_line, "-width=");
    strip_window =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Marquella", "Marquella",
                        WS_POPUP | WS_BORDER | WS_THICKFRAME, x.empty() ? 0 : std::atoi(x.c_str()),
                        y.empty() ? desktop.bottom - 2 * strip_height - 25 : std::atoi(y.c_str()),
                        width.empty() ? desktop.right : std::atoi(width.c_str()), strip_height,
                        nullptr, nullptr, instance, nullptr);
    if (!strip_window) return 1;

    HANDLE first = StartThread(FirstParseThread, THREAD_PRIORITY_BELOW_NORMAL);
    if (first) {
        WaitForSingleObject(first, INFINITE);
        CloseHandle(first);
    }
    first_request_sent = 1;
    ShowStripAtStartup(strip_window);
    GetWindowRect(strip_window, &cached_window_rect);
    scroll_thread_handle = StartThread(ScrollThread, THREAD_PRIORITY_BELOW_NORMAL);
    HANDLE watcher = nullptr;
    if (!watch_path.empty() || !status_path.empty() || !close_flag_path.empty()) {
        watcher = StartThread(WatchThread, THREAD_PRIORITY_NORMAL);
    }

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    quit_flag = 1;
    for (HANDLE thread : {scroll_thread_handle, watcher}) {
        if (!thread) continue;
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
    }
    ReleaseFontTable();
    return static_cast<int>(msg.wParam);
}
