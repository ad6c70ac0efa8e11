// Registry-backed SettingsStore. Values are REG_SZ; a read takes at most 1023 characters and
// its terminating zero, so a longer value fails to read and the caller sees an empty text.
// The value's type is not examined on reading, as older installations may hold other types.
// Stateless: each operation opens and closes the key, so any thread may call it unlocked.
#include "app/registry_settings_win.h"

#include <windows.h>

#include <cstring>

const char kSettingsKeyPath[] = "Software\\Norvale IT\\Marquella";

namespace {

// Closes the key on every path out of a function.
class KeyHolder {
   public:
    KeyHolder() = default;
    ~KeyHolder() {
        if (key_) RegCloseKey(key_);
    }
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

   private:
    HKEY key_ = nullptr;
};

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(const std::string& key_path) : key_path_(key_path) {}

bool RegistrySettingsStore::Read(const std::string& name, std::string* text) {
    text->clear();
    KeyHolder key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_READ, key.Out()) !=
        ERROR_SUCCESS)
        return false;
    char buffer[kMaxSettingText + 1] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return false;
    // A value stored without its terminating zero may fill the buffer exactly; never read past it.
    buffer[kMaxSettingText] = '\0';
    size_t length = 0;
    while (length < size && length < kMaxSettingText && buffer[length] != '\0') ++length;
    text->assign(buffer, length);
    return true;
}

bool RegistrySettingsStore::Exists(const std::string& name) {
    KeyHolder key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_QUERY_VALUE, key.Out()) !=
        ERROR_SUCCESS)
        return false;
    return RegQueryValueExA(key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void RegistrySettingsStore::Write(const std::string& name, const std::string& text) {
    KeyHolder key;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.Out(), &disposition) != ERROR_SUCCESS)
        return;  // a failed write is dropped, as every settings failure is silent
    // A text with an embedded zero is stored up to it: REG_SZ cannot hold more.
    const char* data = text.c_str();
    DWORD bytes = static_cast<DWORD>(strlen(data) + 1);
    RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
}
