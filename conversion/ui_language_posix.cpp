#include "conversion/ui_language.h"

#include <cstdlib>
#include <string_view>

namespace tarnwick {

namespace {

std::string_view variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view{value} : std::string_view{};
}

} // namespace

std::vector<std::string> preferredUiLanguages()
{
    // The locale of messages is the first of LC_ALL, LC_MESSAGES and LANG that is set.
    auto locale = variable("LC_ALL");
    if (locale.empty())
        locale = variable("LC_MESSAGES");
    if (locale.empty())
        locale = variable("LANG");
    // A program in the "C" locale speaks English, whatever LANGUAGE says: scripts rely on that.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return {};

    std::vector<std::string> languages;
    auto list = variable("LANGUAGE");
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto name = list.substr(0, colon);
        if (!name.empty())
            languages.emplace_back(name);
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    languages.emplace_back(locale);
    return languages;
}

} // namespace tarnwick
