#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::test {

// The locales whose letter rules differ from ASCII for "i" and "I": std::toupper('i') is not 'I'.
inline constexpr const char* kDotlessILocales[] = {"tr_TR.UTF-8", "az_AZ.UTF-8"};

// Makes the C library's locale `name` (such as "tr_TR.UTF-8") ready for this process: the system's own
// when it has one, or else one that localedef builds from the system's locale sources into `folder`,
// which LOCPATH then names for this process and the programs it starts. Returns what went wrong, or an
// empty text when the locale is ready.
std::string prepareLocale(const std::string& name, const std::filesystem::path& folder);

} // namespace tarnwick::test
