#pragma once

#include "frontend/path_store.h"

#include <string>

namespace tarnwick::win32 {

// The two paths in the registry, where QSettings keeps them for organisation and application
// "Tarnwick": values ProfilerXML and ExportFolder (REG_SZ) under
// HKEY_CURRENT_USER\Software\Tarnwick\Tarnwick\Settings. Each text goes in and comes back exactly,
// blanks, backslashes and all; the empty text is stored as an empty value.
class RegistryPathStore final : public frontend::PathStore
{
public:
    static constexpr const wchar_t* kSettingsKey = L"Software\\Tarnwick\\Tarnwick\\Settings";

    // `settingsKey` below HKEY_CURRENT_USER; tests give one of their own.
    explicit RegistryPathStore(std::wstring settingsKey = kSettingsKey);

    std::string profilerXml() override;
    std::string exportFolder() override;
    std::string store(const std::string& profilerXml, const std::string& exportFolder) override;

    // The key as the user finds it in the registry editor.
    std::string location() const;

private:
    std::string read(const wchar_t* name) const;

    std::wstring settingsKey_;
};

} // namespace tarnwick::win32
