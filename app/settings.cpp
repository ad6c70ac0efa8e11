/*
 * Implements the in-memory store, each operation under the store's own mutex, and the process-wide
 * pointer to the installed store. The access helpers look up the store through GetSettingsStore on
 * every call, so a SetSettingsStore swap applies from the next access on. Numbers are written as
 * decimal text and read back with atoi.
 */
#include "app/settings.h"

#include <atomic>
#include <cstdlib>

namespace {
MemorySettingsStore g_default_store;
std::atomic<SettingsStore*> g_store{&g_default_store};
}  // namespace

bool MemorySettingsStore::Read(const std::string& name, std::string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    *text = it->second;
    return true;
}

bool MemorySettingsStore::Exists(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.count(name) != 0;
}

void MemorySettingsStore::Write(const std::string& name, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[name] = text;
}

void MemorySettingsStore::Remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(name);
}

void MemorySettingsStore::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
}

std::map<std::string, std::string> MemorySettingsStore::Values() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so callers never see the map while another thread
    // changes it.
    return values_;
}

SettingsStore& GetSettingsStore() { return *g_store.load(); }

// Null reinstalls the process-wide memory store.
void SetSettingsStore(SettingsStore* store) { g_store.store(store ? store : &g_default_store); }

std::string ReadSettingString(const std::string& name) {
    std::string text;
    if (!GetSettingsStore().Read(name, &text)) return std::string();
    // Any stored value longer than 1023 characters reads as empty, whichever store holds it.
    if (text.size() > kMaxSettingText) return std::string();
    // A stored zero ends the text, as it ends a REG_SZ value.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

// atoi reads the leading number: "12abc" gives 12; a missing or non-numeric value gives 0.
int ReadSettingInt(const std::string& name) { return std::atoi(ReadSettingString(name).c_str()); }

int SettingExists(const std::string& name) { return GetSettingsStore().Exists(name) ? 1 : 0; }

void WriteSettingString(const std::string& name, const std::string& text) {
    GetSettingsStore().Write(name, text);
}

void WriteSettingInt(const std::string& name, int number) {
    WriteSettingString(name, std::to_string(number));
}
