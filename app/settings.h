// The settings store: text values under the current user's key
// "Software\Norvale IT\Marquella". The core reaches the store through SettingsStore; the
// Win32 layer installs a registry store at start-up, tests install MemorySettingsStore.
// The access functions take no lock of their own; stores must be safe to call from any thread.
#pragma once
#include <map>
#include <mutex>
#include <string>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Sets *text to the stored value and returns true; false when the key or value is missing.
    virtual bool Read(const std::string& name, std::string* text) = 0;
    virtual bool Exists(const std::string& name) = 0;
    virtual void Write(const std::string& name, const std::string& text) = 0;
};

// An in-memory store for tests and tools.
class MemorySettingsStore : public SettingsStore {
public:
    bool Read(const std::string& name, std::string* text) override;
    bool Exists(const std::string& name) override;
    void Write(const std::string& name, const std::string& text) override;
    void Remove(const std::string& name);
    void Clear();
    std::map<std::string, std::string> Values();

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// The installed store (a process-wide MemorySettingsStore until SetSettingsStore is called).
SettingsStore& GetSettingsStore();
void SetSettingsStore(SettingsStore* store);

// Longest value text that is read; a longer stored value reads as empty.
constexpr size_t kMaxSettingText = 1023;

std::string ReadSettingString(const std::string& name);
int ReadSettingInt(const std::string& name);  // atoi of the text: 0 when missing
int SettingExists(const std::string& name);   // 1 or 0
void WriteSettingString(const std::string& name, const std::string& text);
void WriteSettingInt(const std::string& name, int number);  // "%d"
