#include "win32/registry_path_store.h"

#include "conversion/translation.h"
#include "conversion/windows_text.h"

#include <windows.h>

namespace tarnwick::win32 {

namespace {

constexpr const wchar_t* kProfilerXml = L"ProfilerXML";
constexpr const wchar_t* kExportFolder = L"ExportFolder";

class OpenKey
{
public:
    OpenKey() = default;
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey()
    {
        if (key != nullptr)
            RegCloseKey(key);
    }
    HKEY key = nullptr;
};

LSTATUS writeText(HKEY key, const wchar_t* name, const std::string& text)
{
    const auto wide = windows::toWide(text);
    // The terminating NUL belongs to a REG_SZ value.
    const auto bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
}

} // namespace

RegistryPathStore::RegistryPathStore(std::wstring settingsKey) : settingsKey_(std::move(settingsKey))
{}

std::string RegistryPathStore::profilerXml()
{
    return read(kProfilerXml);
}

std::string RegistryPathStore::exportFolder()
{
    return read(kExportFolder);
}

std::string RegistryPathStore::location() const
{
    return "HKEY_CURRENT_USER\\" + windows::fromWide(settingsKey_);
}

std::string RegistryPathStore::read(const wchar_t* name) const
{
    // A value that is missing, or that is no text, reads as the empty text (as QSettings reads it).
    OpenKey settings;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKey_.c_str(), 0, KEY_QUERY_VALUE, &settings.key) !=
        ERROR_SUCCESS)
        return {};
    std::wstring value;
    for (;;) {
        DWORD type = 0;
        auto bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        const auto status = RegQueryValueExW(settings.key, name, nullptr, &type,
                                             reinterpret_cast<BYTE*>(value.data()), &bytes);
        if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && value.empty() && bytes > 0)) {
            // The value may grow between two calls: ask again with the size it has now.
            value.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS || type != REG_SZ)
            return {};
        value.resize(bytes / sizeof(wchar_t));
        break;
    }
    // A REG_SZ value normally ends with its NUL; one written by another program may not.
    if (const auto end = value.find(L'\0'); end != std::wstring::npos)
        value.resize(end);
    return windows::fromWide(value);
}

std::string RegistryPathStore::store(const std::string& profilerXml, const std::string& exportFolder)
{
    OpenKey settings;
    auto status = RegCreateKeyExW(HKEY_CURRENT_USER, settingsKey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &settings.key, nullptr);
    if (status == ERROR_SUCCESS)
        status = writeText(settings.key, kProfilerXml, profilerXml);
    // When the collection path could not be written, the export folder is not touched.
    if (status == ERROR_SUCCESS)
        status = writeText(settings.key, kExportFolder, exportFolder);
    if (status == ERROR_SUCCESS)
        status = RegFlushKey(settings.key);
    if (status == ERROR_SUCCESS)
        return {};
    return i18n::format(i18n::tr("Could not save the paths to \"%1\": %2"),
                        {location(), windows::systemReason(static_cast<unsigned long>(status))});
}

} // namespace tarnwick::win32
