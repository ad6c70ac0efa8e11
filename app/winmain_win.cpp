// The ticker's entry point: start-up in its fixed order, the message loop and shutdown.
// Everything here runs on the main thread, which becomes the window thread once the message
// loop starts. Start-up writes the process-wide values of app/config.h and app/win_globals.h
// before the first worker thread exists; shutdown frees the shared records only after the
// worker threads whose handles it holds have ended, taking each record's lock as it does.
// winsock2.h must come before windows.h, which would bring in the older winsock.h.
#define NOMINMAX  // windows.h must not turn std::min/std::max into macros
#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/config.h"
#include "app/first_start.h"
#include "app/install_id.h"
#include "app/log.h"
#include "app/registry_settings_win.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/startup_rules.h"
#include "app/win_globals.h"
#include "app/win_platform_win.h"
#include "doc/records.h"
#include "net/endpoint.h"
#include "net/news_fetch_win.h"
#include "resources/resource.h"
#include "ticker/strip_win.h"

namespace {

constexpr char kBeginBanner[] = "========================== BEGIN ==========================";
constexpr char kEndBanner[] = "=========================== END ===========================";

// Longest path the version and restart steps read.
constexpr DWORD kMaxPath = 1024;

// Workers poll the quit flag every 11 ms; this only bounds a worker stuck in a network call.
constexpr DWORD kWorkerEndWaitMs = 30000;

// The host settings override the build's defaults when they exist; "-server=" still wins.
void ReadHostSettings() {
    server_address = DefaultServerAddress();
    if (SettingExists("server")) {
        std::string server = ReadSettingString("server");
        if (!server.empty()) server_address = server;
    }
    if (SettingExists("vendor_site")) vendor_site = ReadSettingString("vendor_site");
    if (SettingExists("support_email")) support_email = ReadSettingString("support_email");
}

HWND FindStrip() {
    LoadMessageText(IDS_CLASS_NAME, 0);
    LoadMessageText(IDS_TITLE, 1);
    return FindWindowA(message_slots[0], message_slots[1]);
}

// "-close": ask the running strip to close, once a second, until it is gone.
void CloseRunningInstance() {
    for (HWND strip = FindStrip(); strip; strip = FindStrip()) {
        SendMessageA(strip, WM_CLOSE_REQUEST, 0, 0);
        Sleep(1000);
    }
}

std::string ModulePath() {
    char path[kMaxPath] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, kMaxPath - 1);
    return std::string(path, length < kMaxPath ? length : 0);
}

// Code page numbers of the system default locale; empty when the read fails.
std::string SystemCodePage(LCTYPE which) {
    char text[256] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, which, text, sizeof text) <= 0) return std::string();
    return text;
}

// Returns false when the user declines to run with other regional settings.
bool RegionalCheckPasses() {
    std::string oem = SystemCodePage(LOCALE_IDEFAULTCODEPAGE);
    if (oem.empty() || oem == "775") return true;
    LoadMessageText(IDS_REGIONAL_WARNING, 0);
    LoadMessageText(IDS_REGIONAL_CAPTION, 1);
    return MessageBoxA(nullptr, message_slots[0], message_slots[1], MB_YESNO | MB_ICONWARNING) !=
           IDNO;
}

std::string BuildOsDescriptor() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return OsDescriptor(~0u, 0, 0);
    return OsDescriptor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

// Proxy flag and address from the proxy mode ("proxy", mode 1 when absent).
void ChooseProxy() {
    proxy_flag = 0;
    proxy_address.clear();
    int mode = ProxyMode(SettingExists("proxy") != 0, ReadSettingInt("proxy"));
    if (mode == kProxySystem) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                          KEY_READ, &key) != ERROR_SUCCESS)
            return;
        DWORD enable = 0, size = sizeof enable, type = 0;
        if (RegQueryValueExA(key, "ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable),
                             &size) == ERROR_SUCCESS)
            proxy_flag = enable != 0;
        if (proxy_flag) {
            char list[kMaxPath] = {};
            size = kMaxPath - 1;  // one byte stays zero: the value may lack its terminator
            if (RegQueryValueExA(key, "ProxyServer", nullptr, &type, reinterpret_cast<BYTE*>(list),
                                 &size) == ERROR_SUCCESS)
                proxy_address = ProxyFromServerList(list);
            if (proxy_address.empty()) proxy_flag = 0;
        }
        RegCloseKey(key);
    } else if (mode == kProxyOwn) {
        proxy_address = ReadSettingString("proxy_address");
        proxy_flag = 1;
    }
}

// The offer shown when the first hop cannot be resolved. The proxy settings dialog is not part
// of the program yet, so either answer ends the program.
void OfferProxySettings() {
    int text = proxy_flag ? IDS_NO_PROXY : IDS_NO_SERVER;
    int caption = proxy_flag ? IDS_NO_PROXY_CAPTION : IDS_NO_SERVER_CAPTION;
    std::string message = FormatMessageText(text, support_email);
    LoadMessageText(caption, 1);
    MessageBoxA(nullptr, message.c_str(), message_slots[1], MB_YESNO | MB_ICONERROR);
}

// Own version from the version resource's root block; all 0 without one.
void ReadOwnVersion() {
    for (uint16_t& word : own_version) word = 0;
    std::vector<char> block;
    std::string path = ModulePath();
    DWORD handle = 0;
    DWORD size = path.empty() ? 0 : GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size) {
        block.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) block.clear();
    }
    if (block.empty()) {
        // A winelib executable's file is not a PE image; its resources are read in memory.
        HRSRC found = FindResourceA(app_instance, MAKEINTRESOURCEA(VS_VERSION_INFO),
                                    reinterpret_cast<LPCSTR>(RT_VERSION));
        HGLOBAL loaded = found ? LoadResource(app_instance, found) : nullptr;
        const void* data = loaded ? LockResource(loaded) : nullptr;
        DWORD length = found ? SizeofResource(app_instance, found) : 0;
        if (data && length)
            block.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    if (block.empty() ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size) ||
        !fixed || fixed_size < sizeof(VS_FIXEDFILEINFO))
        return;
    own_version[0] = HIWORD(fixed->dwFileVersionMS);
    own_version[1] = LOWORD(fixed->dwFileVersionMS);
    own_version[2] = HIWORD(fixed->dwFileVersionLS);
    own_version[3] = LOWORD(fixed->dwFileVersionLS);
}

void ReadInstallationId() {
    if (SettingExists("id")) {
        uid = ReadSettingString("id");
        return;
    }
    uid = GenerateInstallId(std::time(nullptr));
    WriteSettingString("id", uid);
}

int ReadLogPixelsY() {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return 96;
    int value = GetDeviceCaps(display, LOGPIXELSY);
    DeleteDC(display);
    return value > 0 ? value : 96;
}

StoredValue Stored(const char* name) {
    StoredValue value;
    value.exists = SettingExists(name) != 0;
    value.value = value.exists ? ReadSettingInt(name) : 0;
    return value;
}

DWORD WINAPI StartupTimerThread(LPVOID) {
    Sleep(3000);
    channels_seen = 1;
    return 0;
}

HANDLE StartWorker(LPTHREAD_START_ROUTINE body, HWND strip, int priority) {
    HANDLE thread = CreateThread(nullptr, 0, body, strip, 0, nullptr);
    if (thread && priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(thread, priority);
    return thread;
}

bool ThreadEnded(HANDLE thread) {
    return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Waits until the held worker threads have ended; false when one is still running after the
// limit (it is then left alone and the records it may use are not freed).
bool EndWorkers() {
    quit_flag = 1;
    bool ended = true;
    HANDLE* threads[] = {&news_thread_handle, &scroll_thread_handle};
    for (HANDLE* thread : threads) {
        if (!*thread) continue;
        // A hover pause may have suspended the scroll thread; it cannot see the flag then.
        DWORD previous;
        do {
            previous = ResumeThread(*thread);
        } while (previous != static_cast<DWORD>(-1) && previous > 1);
        if (WaitForSingleObject(*thread, kWorkerEndWaitMs) == WAIT_OBJECT_0) {
            CloseHandle(*thread);
            *thread = nullptr;
        } else {
            ended = false;
        }
    }
    return ended;
}

void FreeSharedRecords() {
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        std::vector<HeadlineSlot>().swap(headline_slots);
        headline_count = 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(document_lock);
        server_document_present = false;
        std::string().swap(server_document);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(meta_lock);
        std::vector<SourceGroup>().swap(channel_groups);
        std::string().swap(new_channel_url);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(document_lock);
        channel_markup_present = false;
        std::string().swap(channel_markup);
    }
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    std::vector<SourceGroup>().swap(source_groups);
}

void FreeNoticeAndMenus() {
    {
        std::lock_guard<std::recursive_mutex> lock(parse_lock);
        notice_present = false;
        std::string().swap(notice_url);
        std::string().swap(notice_text);
        std::string().swap(notice_title);
    }
    ReleaseFontTable();
    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    std::vector<ServerMenu>().swap(server_menus);
}

// Undoes what an early return after Winsock has started would leave behind.
int StopEarly(bool winsock_started) {
    FreeWindowResources();
    if (winsock_started) {
        ClearEndpointCache();
        WSACleanup();
    }
    if (white_brush) DeleteObject(white_brush);
    white_brush = nullptr;
    return 0;
}

// Frees what start-up built, in its fixed order; returns the exit code.
int Shutdown(int exit_code) {
    bool workers_ended = EndWorkers();
    // A worker still inside a network call keeps the records; the process end frees them.
    if (workers_ended) FreeSharedRecords();
    FreeWindowResources();
    ClearEndpointCache();
    WSACleanup();
    if (workers_ended) FreeNoticeAndMenus();
    uid.clear();
    restart_command_line.clear();
    if (white_brush) DeleteObject(white_brush);
    white_brush = nullptr;
    WriteLogLine(kEndBanner);
    return exit_code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line_text, int) {
    SetSettingsStore(new RegistrySettingsStore());  // lives until the process ends
    SetPlatform(&TheWin32Platform());
    app_instance = instance;
    white_brush = CreateSolidBrush(RGB(255, 255, 255));
    const std::string command_line = command_line_text ? command_line_text : "";
    CommandLineOptions options = ParseCommandLine(command_line);

    // 1. Default news server and path.
    ReadHostSettings();
    server_path = "/";

    // 2. "-close" ends the running instance and nothing else.
    if (options.close) {
        CloseRunningInstance();
        return StopEarly(false);
    }
    // 3. One instance at a time unless asked otherwise.
    if (!options.multi && FindStrip()) return StopEarly(false);

    // 4. Options with values, then debugging.
    if (options.has_server) server_address = options.server;
    if (options.has_path) server_path = options.path;
    SetDebugEnabled(options.debug);
    // 5.
    WriteLogLine(kBeginBanner);
    // 6.
    WriteFirstStartDefaults();
    // 7.
    utc_correction = UtcCorrection();
    // 8. The proxy dialog restarts the program with this line.
    std::string path = ModulePath();
    if (path.size() > kMaxPath - 1) path.resize(kMaxPath - 1);
    restart_command_line = path + " " + command_line;
    // 9. Before any network activity.
    if (!RegionalCheckPasses()) return StopEarly(false);
    // 10.
    std::string ansi = SystemCodePage(LOCALE_IDEFAULTANSICODEPAGE);
    if (!ansi.empty()) local_charset = "windows-" + ansi;
    // 11.
    os_descriptor = BuildOsDescriptor();
    // 12.
    WSADATA wsa = {};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        LoadMessageText(IDS_NO_WINSOCK, 0);
        LoadMessageText(IDS_NO_WINSOCK_CAPTION, 1);
        MessageBoxA(nullptr, message_slots[0], message_slots[1], MB_OK | MB_ICONERROR);
        return StopEarly(false);
    }
    // 13. Named explicitly: the Winsock look-up is the one this program resolves with.
    ClearEndpointCache();
    SetHostLookup(DefaultHostLookup);
    // 14.
    ChooseProxy();
    // 15.
    if (!ResolveEndpoint(proxy_flag ? proxy_address : server_address, &first_hop)) {
        OfferProxySettings();
        return StopEarly(true);
    }
    // 16. - 18.
    ReadOwnVersion();
    std::memcpy(announced_version, own_version, sizeof announced_version);
    ReadInstallationId();
    autohide_setting = AutohideSetting(ReadSettingInt("autohide"));
    channel_refresh_index = ChannelRefreshIndex(ReadSettingInt("rsstimeout"));
    // 19. - 21.
    LoadWindowResources(instance);
    logpixelsy = ReadLogPixelsY();
    StoredValue size = Stored("size");
    base_font_size = BaseFontSize(size.exists, size.value);
    // 22. The locks exist from the process start; the ring starts with ten empty slots.
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        headline_slots.assign(10, HeadlineSlot());
        headline_count = 10;
    }
    BuildFontTable();
    // 23.
    LoadMessageText(IDS_CLASS_NAME, 0);
    WNDCLASSA window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = StripWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = icon_app;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = message_slots[0];
    if (!RegisterClassA(&window_class)) {
        ReleaseFontTable();
        return StopEarly(true);
    }
    // 24. - 25.
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    StripGeometry geometry = DefaultStripGeometry(desktop.right, desktop.bottom, strip_height,
                                                  Stored("width"), Stored("xpos"), Stored("ypos"));
    LoadMessageText(IDS_CLASS_NAME, 0);
    LoadMessageText(IDS_TITLE, 1);
    strip_window =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, message_slots[0], message_slots[1],
                        WS_POPUP | WS_BORDER | WS_THICKFRAME, geometry.x, geometry.y,
                        geometry.width, geometry.height, nullptr, nullptr, instance, nullptr);
    if (!strip_window) {
        ReleaseFontTable();
        return StopEarly(true);
    }
    // 26.
    StoredValue speed = Stored("speed");
    speed_setting = SpeedSetting(speed.exists, speed.value);
    StepForStartupSpeed(speed_setting, &step_interval_ms, &step_size);

    // 27. - 28. The first exchange: the strip exists but stays hidden meanwhile.
    news_thread_handle = StartWorker(NewsFetchThread, strip_window, THREAD_PRIORITY_BELOW_NORMAL);
    while (!first_request_sent && !close_flag && !ThreadEnded(news_thread_handle)) Sleep(500);

    // 29. The RSS thread starts here, before the timer, once it exists.
    HANDLE timer = StartWorker(StartupTimerThread, nullptr, THREAD_PRIORITY_NORMAL);
    if (timer) {
        CloseHandle(timer);
    } else {
        channels_seen = 1;  // no timer to end the wait below
    }
    // 30. The first channel pass, or three seconds, or no channels at all.
    while (!channel_item_count && !channels_seen && enabled_channel_count != 0) Sleep(11);

    // 31. - 32.
    ShowStripAtStartup(strip_window);
    GetWindowRect(strip_window, &cached_window_rect);
    scroll_thread_handle = StartWorker(ScrollThread, strip_window, THREAD_PRIORITY_BELOW_NORMAL);

    // 33.
    MSG message = {};
    int exit_code = 0;
    for (;;) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            exit_code = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return Shutdown(exit_code);
}
