#pragma once

#include "conversion/translation.h"

#include <array>
#include <string_view>

// The installer's own texts (packaging/tarnwick.nsi), written here so that they are translated in the
// same catalogues as the programs' texts. NSIS's own texts (its buttons and pages) come from its
// language files. At build time packaging/nsis_lang_strings.cpp makes each one a LangString of every
// shipped language, in which %1 to %4 stand for `values` in NSIS's own notation (defines such as
// ${PRODUCT}, or variables that the installer fills as it runs).
namespace tarnwick::installer {

struct InstallerText
{
    std::string_view name;    // of the LangString, used in the script as $(name)
    std::string_view english; // the text, its translations from the catalogues
    std::array<std::string_view, 4> values{};
};

inline constexpr std::array kInstallerTexts{
    InstallerText{
        "WELCOME_TEXT",
        // Translators: %1 is the program's name, %2 its version, %3 the oldest Windows it runs on
        // ("Windows 7 SP1").
        i18n::translatable("This installs %1 %2 for you alone, without administrator rights.\n\n%1 "
                           "turns the collection file that DVD Profiler exports as XML into disc-ID "
                           "files for media-center software.\n\nIt runs on %3 and later.\n\nAn "
                           "installed older version is replaced; your remembered paths stay."),
        {"${PRODUCT}", "${DISPLAY_VERSION}", "${MINIMUM_WINDOWS}"}},
    InstallerText{"RUNNING",
                  // Translators: %1 is the program's name; "Retry" is the button of Windows' own box.
                  i18n::translatable("%1 is running. Close it and press Retry."),
                  {"${PRODUCT}"}},
    InstallerText{
        "NEEDS_WINDOWS",
        // Translators: %1 is the program's name, %2 the oldest Windows it runs on ("Windows 7 SP1").
        i18n::translatable("%1 needs %2 or later."),
        {"${PRODUCT}", "${MINIMUM_WINDOWS}"}},
    InstallerText{
        "NEEDS_SERVICE_PACK",
        // Translators: %1 is the program's name, %2 the oldest Windows it runs on ("Windows 7 SP1").
        i18n::translatable("%1 needs %2 or later: install Service Pack 1 first."),
        {"${PRODUCT}", "${MINIMUM_WINDOWS}"}},
    InstallerText{
        "NEWER_INSTALLED",
        // Translators: %1 is the program's name, %2 the installed version, %3 the older one that
        // this installer holds.
        i18n::translatable("%1 %2 is installed, which is newer than this %3. Replace it with the older "
                           "version?"),
        {"${PRODUCT}", "$R0", "${DISPLAY_VERSION}"}},
    InstallerText{"NOT_REMOVED",
                  // Translators: %1 is the program's name, %2 the folder it is installed in.
                  i18n::translatable("The installed %1 in %2 could not be removed. Nothing was installed."),
                  {"${PRODUCT}", "$R1"}},
    InstallerText{
        "SHORTCUT_DESCRIPTION",
        // Translators: the tip of the Start menu's shortcut; %1 is the program's name, %2 its version.
        i18n::translatable("%1 %2: disc-ID files from DVD Profiler exports"),
        {"${PRODUCT}", "${DISPLAY_VERSION}"}},
    InstallerText{
        "REMOVE_SETTINGS",
        // Translators: asked by the uninstaller; %1 is the program's name.
        i18n::translatable("Also remove the paths that %1 remembers (the collection file and the export "
                           "folder)?"),
        {"${PRODUCT}"}},
};

} // namespace tarnwick::installer
