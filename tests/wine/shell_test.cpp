// The application shell's Win32 pieces: the string table against the built-in texts, the message
// slots, the support address in the failure offers, the loaded icons and bitmaps, and which
// addresses the Win32 platform hands to the browser (recorded through Wine's browser setting).
// Everything runs on the main thread.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/platform.h"
#include "app/win_globals.h"
#include "app/win_platform_win.h"
#include "resources/resource.h"
#include "tests/wine/harness.h"

WINE_TEST(ShellStringTableMatchesBuiltinTexts) {
    // The native builds show the same texts; both must stay in step. Under the Latvian locale
    // LoadStringA hands out Windows-1257, as BuiltinText does.
    const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19};
    for (int id : ids) {
        std::string loaded = LoadMessageText(id);
        WINE_EXPECT(!loaded.empty());
        WINE_EXPECT_EQ(loaded, BuiltinText(id));
    }
    WINE_EXPECT_EQ(LoadMessageText(IDS_NO_SERVER_CAPTION), std::string("K\xef\xfb"
                                                                       "da"));
    WINE_EXPECT_EQ(LoadMessageText(15), std::string());  // no such entry
}

WINE_TEST(ShellMessageSlots) {
    std::memset(message_slots[3], 'x', kMessageSlotSize);
    int loaded = LoadMessageText(IDS_TITLE, 3);
    WINE_EXPECT_EQ(loaded, 9);
    WINE_EXPECT_EQ(std::string(message_slots[3]), std::string("Marquella"));
    // The whole slot is cleared, not only the bytes the text needs.
    bool rest_clear = true;
    for (int i = loaded; i < kMessageSlotSize; ++i) rest_clear = rest_clear && !message_slots[3][i];
    WINE_EXPECT(rest_clear);
    WINE_EXPECT_EQ(LoadMessageText(IDS_TITLE, -1), 0);
    WINE_EXPECT_EQ(LoadMessageText(IDS_TITLE, kMessageSlotCount), 0);
}

WINE_TEST(ShellOffersNameTheSupportAddress) {
    const int ids[] = {IDS_NO_SERVER, IDS_NO_CONNECT, IDS_NO_PROXY};
    for (int id : ids) {
        std::string text = FormatMessageText(id, "help@example.lv");
        WINE_EXPECT(text.find("uz help@example.lv. Vai") != std::string::npos);
        WINE_EXPECT(text.find('%') == std::string::npos);
    }
    // An address with a conversion in it is copied, never interpreted.
    WINE_EXPECT(FormatMessageText(IDS_NO_SERVER, "%s%n@x").find("uz %s%n@x.") != std::string::npos);
    WINE_EXPECT(FormatMessageText(IDS_NO_PROXY, "a").rfind("Nav iesp", 0) == 0);
}

WINE_TEST(ShellWindowResources) {
    WINE_EXPECT(LoadWindowResources(GetModuleHandleA(nullptr)));
    WINE_EXPECT(icon_app != nullptr);
    WINE_EXPECT(icon_tray != nullptr);
    WINE_EXPECT(bitmap_mark_on != nullptr);
    WINE_EXPECT(bitmap_mark_off != nullptr);
    WINE_EXPECT_EQ(logo_size.cx, 109);
    WINE_EXPECT_EQ(logo_size.cy, 13);
    WINE_EXPECT_EQ(separator_size.cx, 34);
    WINE_EXPECT_EQ(separator_size.cy, 13);
    WINE_EXPECT(bitmap_106_size.cx > 0 && bitmap_106_size.cy > 0);
    ICONINFO info = {};
    if (icon_app && GetIconInfo(icon_app, &info)) {
        BITMAP mask = {};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        WINE_EXPECT_EQ(mask.bmWidth, 16);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    FreeWindowResources();
    WINE_EXPECT(bitmap_logo == nullptr);
    WINE_EXPECT(icon_app == nullptr);
}

namespace {

// Points Wine's browser and mail settings at a recorder script for one case and restores them.
class BrowserRecorder {
   public:
    BrowserRecorder() {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        dos_dir_ = std::string(temp) + "marquella-open-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dos_dir_.c_str(), nullptr);
        record_ = dos_dir_ + "\\opened.txt";
        DeleteFileA(record_.c_str());
        unix_dir_ = UnixPath(dos_dir_);
        std::string script = "#!/bin/sh\necho \"$*\" >> '" + unix_dir_ + "/opened.txt'\n";
        WriteWholeFile(dos_dir_ + "\\record.sh", script);
        // Made executable by running it through /bin/sh, which needs no mode bits.
        std::string command = "/bin/sh " + unix_dir_ + "/record.sh";
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
        Save("Browsers", &old_browsers_, &had_browsers_);
        Save("Mailers", &old_mailers_, &had_mailers_);
        Set("Browsers", command);
        Set("Mailers", command);
    }
    ~BrowserRecorder() {
        Restore("Browsers", old_browsers_, had_browsers_);
        Restore("Mailers", old_mailers_, had_mailers_);
        if (key_) RegCloseKey(key_);
        DeleteFileA(record_.c_str());
        DeleteFileA((dos_dir_ + "\\record.sh").c_str());
        RemoveDirectoryA(dos_dir_.c_str());
    }
    bool ready() const { return key_ != nullptr && !unix_dir_.empty(); }

    // Waits up to `limit_ms` for the record to hold at least `lines` lines; returns its text.
    std::string WaitForLines(int lines, int limit_ms) {
        std::string text;
        for (int waited = 0; waited <= limit_ms; waited += 100) {
            text = ReadWholeFile(record_);
            int count = 0;
            for (char c : text) count += c == '\n';
            if (count >= lines) break;
            Sleep(100);
        }
        return text;
    }

   private:
    static std::string UnixPath(const std::string& dos) {
        typedef char*(CDECL * ToUnix)(LPCWSTR);
        FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        ToUnix to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found));
        if (!to_unix) return std::string();
        WCHAR wide[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, dos.c_str(), -1, wide, MAX_PATH);
        char* unix = to_unix(wide);
        if (!unix) return std::string();
        std::string path = unix;
        HeapFree(GetProcessHeap(), 0, unix);
        return path;
    }
    static void WriteWholeFile(const std::string& path, const std::string& text) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    static std::string ReadWholeFile(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::string();
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
            text.append(buffer, got);
        CloseHandle(file);
        return text;
    }
    void Save(const char* name, std::string* value, bool* had) {
        char buffer[1024] = {};
        DWORD size = sizeof buffer - 1;
        *had = key_ && RegQueryValueExA(key_, name, nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        *value = buffer;
    }
    void Set(const char* name, const std::string& value) {
        if (key_)
            RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
    }
    void Restore(const char* name, const std::string& value, bool had) {
        if (!key_) return;
        if (had)
            Set(name, value);
        else
            RegDeleteValueA(key_, name);
    }

    HKEY key_ = nullptr;
    std::string dos_dir_, unix_dir_, record_;
    std::string old_browsers_, old_mailers_;
    bool had_browsers_ = false, had_mailers_ = false;
};

}  // namespace

WINE_TEST(ShellOpenLinkOnlyWebAddresses) {
    BrowserRecorder recorder;
    WINE_EXPECT(recorder.ready());
    if (!recorder.ready()) return;
    Win32Platform& platform = TheWin32Platform();
    // Refused first: had any of these gone out, it would be recorded before the web addresses.
    const char* refused[] = {"mailto:someone@example.lv", "ftp://files.example.lv/a",
                             "file:///etc/hostname", " http://leading.blank/"};
    for (const char* address : refused) platform.OpenLink(address);
    platform.OpenLink("http://news.example.lv/a?b=1");
    platform.OpenLink("HTTPS://News.Example.lv/");
    std::string opened = recorder.WaitForLines(2, 20000);
    WINE_EXPECT(opened.find("http://news.example.lv/a?b=1") != std::string::npos);
    // The shell may normalise the scheme and host's letter case on the way.
    std::string lower = opened;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    WINE_EXPECT(lower.find("https://news.example.lv/") != std::string::npos);
    if (lower.find("https://news.example.lv/") == std::string::npos)
        std::printf("recorded: %s\n", opened.c_str());
    WINE_EXPECT(opened.find("mailto") == std::string::npos);
    WINE_EXPECT(opened.find("ftp") == std::string::npos);
    WINE_EXPECT(opened.find("hostname") == std::string::npos);
    WINE_EXPECT(opened.find("leading") == std::string::npos);
}
