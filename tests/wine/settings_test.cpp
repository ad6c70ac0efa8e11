// Registry settings store against the real (Wine) registry. The cases use a key of their own
// below HKCU, removed before and after each case, so the ticker's settings stay untouched.
#include <windows.h>

#include <string>

#include "app/registry_settings_win.h"
#include "app/settings.h"
#include "tests/wine/harness.h"

namespace {

const char kTestKey[] = "Software\\Norvale IT\\Marquella Tests";

// Installs a registry store over a fresh test key for one case and removes both afterwards.
class ScopedRegistryStore {
   public:
    ScopedRegistryStore() : store_(kTestKey) {
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
        SetSettingsStore(&store_);
    }
    ~ScopedRegistryStore() {
        SetSettingsStore(nullptr);
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    }

   private:
    RegistrySettingsStore store_;
};

// Writes a value behind the store's back, with the type and bytes given.
void RawWrite(const char* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

DWORD RawType(const char* name) {
    HKEY key = nullptr;
    DWORD type = REG_NONE;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return type;
    RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return type;
}

}  // namespace

WINE_TEST(SettingsMissingKeyReadsEmpty) {
    ScopedRegistryStore store;
    WINE_EXPECT_EQ(ReadSettingString("speed"), std::string());
    WINE_EXPECT_EQ(ReadSettingInt("speed"), 0);
    WINE_EXPECT_EQ(SettingExists("speed"), 0);
}

WINE_TEST(SettingsRoundTripAsRegSz) {
    ScopedRegistryStore store;
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        {"firstcmd", "&onpage_r=10&menu2[]=101"},
        {"[menu2[]]", "[101][102]"},
        {"empty", ""},
        {"latvian",
         "Zi\xc6"
         "as"},  // Windows-1257 bytes pass unchanged
        {"longest", std::string(1023, 'x')},
    };
    for (const Row& row : rows) {
        WriteSettingString(row.name, row.text);
        WINE_EXPECT_EQ(SettingExists(row.name), 1);
        WINE_EXPECT_EQ(ReadSettingString(row.name), row.text);
        WINE_EXPECT_EQ(RawType(row.name), static_cast<DWORD>(REG_SZ));
    }
    WriteSettingString("firstcmd", "replaced");
    WINE_EXPECT_EQ(ReadSettingString("firstcmd"), std::string("replaced"));
}

WINE_TEST(SettingsIntegersAreDecimalText) {
    ScopedRegistryStore store;
    const int numbers[] = {0, 7, -3, 2147483647, -2147483647 - 1};
    for (int number : numbers) {
        WriteSettingInt("n", number);
        WINE_EXPECT_EQ(ReadSettingString("n"), std::to_string(number));
        WINE_EXPECT_EQ(ReadSettingInt("n"), number);
    }
    WriteSettingString("n", "12abc");
    WINE_EXPECT_EQ(ReadSettingInt("n"), 12);
    WriteSettingString("n", "abc");
    WINE_EXPECT_EQ(ReadSettingInt("n"), 0);
    WINE_EXPECT_EQ(SettingExists("n"), 1);  // a stored 0 is told apart from a missing value
}

WINE_TEST(SettingsTooLongValueReadsEmpty) {
    ScopedRegistryStore store;
    WriteSettingString("long", std::string(1024, 'y'));
    WINE_EXPECT_EQ(SettingExists("long"), 1);
    WINE_EXPECT_EQ(ReadSettingString("long"), std::string());
    WINE_EXPECT_EQ(ReadSettingInt("long"), 0);
}

WINE_TEST(SettingsValueWithoutTerminatorOrOtherType) {
    ScopedRegistryStore store;
    // Written by another program: no terminating zero, and a REG_BINARY value. The type is not
    // examined; the text ends at the data's end or its first zero.
    RawWrite("bare", REG_SZ, "12345", 5);
    WINE_EXPECT_EQ(ReadSettingString("bare"), std::string("12345"));
    RawWrite("full", REG_SZ, std::string(1023, 'z').data(), 1023);
    WINE_EXPECT_EQ(ReadSettingString("full"), std::string(1023, 'z'));
    RawWrite("binary", REG_BINARY, "42\0junk", 7);
    WINE_EXPECT_EQ(ReadSettingInt("binary"), 42);
}
