// The settings store over the registry: REG_SZ text values under one key of the current user
// (HKCU "Software\Norvale IT\Marquella" for the ticker). Every call opens and closes the key by
// itself and keeps no state, so any thread may use the store without a lock.
#pragma once
#include <string>

#include "app/settings.h"

// The ticker's settings key below HKEY_CURRENT_USER.
extern const char kSettingsKeyPath[];

class RegistrySettingsStore : public SettingsStore {
   public:
    explicit RegistrySettingsStore(const std::string& key_path = kSettingsKeyPath);
    bool Read(const std::string& name, std::string* text) override;
    bool Exists(const std::string& name) override;
    void Write(const std::string& name, const std::string& text) override;

   private:
    std::string key_path_;
};
