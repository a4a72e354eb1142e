#include "tests/support/locale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// glibc keeps the folders that LOCPATH names, and the locales it loaded from them, for the life of the
// process; the leak checker of the sanitized build would report that as a leak of every test that loads
// a locale of its own.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__argz_add_sep\nleak:_nl_find_locale\nleak:_nl_load_locale\n";
}

namespace tarnwick::test {

namespace {

bool available(const std::string& name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (locale == nullptr)
        return false;
    freelocale(locale);
    return true;
}

} // namespace

std::string prepareLocale(const std::string& name, const std::filesystem::path& folder)
{
    if (available(name))
        return {};
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        return "the locale " + name + " names no character set";
    const std::string source = name.substr(0, dot);
    const std::string charset = name.substr(dot + 1);
    const std::string target = (folder / name).string();
    std::vector<std::string> arguments{"localedef", "-i", source, "-f", charset, target};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "localedef", nullptr, nullptr, argv.data(), environ) != 0)
        return "localedef cannot be started (is libc-bin installed?)";
    int status = 0;
    // localedef ends with 1 when it only warns, so the built locale itself tells.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "localedef did not end normally";
    setenv("LOCPATH", folder.c_str(), 1);
    if (!available(name))
        return "localedef could not build " + name + " (is the locales package installed?)";
    return {};
}

} // namespace tarnwick::test
