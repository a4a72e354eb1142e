#include "conversion/ui_language.h"
#include "conversion/windows_text.h"

#include <windows.h>

namespace tarnwick {

std::vector<std::string> preferredUiLanguages()
{
    // The language of the user's Windows (Settings, Time & language), not of the region's formats.
    const auto language = GetUserDefaultUILanguage();
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0)
        return {};
    return {windows::fromWide(name)};
}

} // namespace tarnwick
