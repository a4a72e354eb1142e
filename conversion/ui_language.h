#pragma once

#include <string>
#include <vector>

namespace tarnwick {

// The languages that the user asked the system for, most wanted first, as the system names them
// ("de_DE.UTF-8", "fr-CA"). On Linux they come from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext
// reads them: LANGUAGE's list counts only when the locale is not "C"; on Windows from the user's UI
// language. Empty when the user asked for none.
std::vector<std::string> preferredUiLanguages();

} // namespace tarnwick
