#ifndef _WIN32
#include "tests/support/child_process.h"
#endif
#include "conversion/service_error.h"
#include "conversion/user_path.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The environment variable that names the home folder, as the messages call it.
constexpr const char* kHomeVariable =
#ifdef _WIN32
    "USERPROFILE";
#else
    "HOME";
#endif

TEST(UserPath, ResolvesHomeAndFileUrlsAndLeavesEverythingElse)
{
    struct Case
    {
        const char* text;
        const char* home;
        const char* resolved;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"~", "C:\\Users\\ann", "C:\\Users\\ann"},
        {"~\\x", "C:\\Users\\ann", "C:\\Users\\ann\\x"},
        {"~/x", "C:\\Users\\ann\\", "C:\\Users\\ann/x"},
        {"file:///C:/Films/Export", "/h", "C:\\Films\\Export"},
        {"file:///c:/My%20Films/Am%C3%A9lie", "/h", "c:\\My Films\\Amélie"},
        {"file://localhost/C:/x", "/h", "C:\\x"},
        {"file://server/share/x", "/h", "\\\\server\\share\\x"},
        {"file://Server/My%20Share/a%2Fb", "/h", "\\\\Server\\My Share\\a\\b"},
        {"file:////server/share/x", "/h", "\\\\server\\share\\x"},
        {"file://server", "/h", "file://server"},
        {"C:\\plain\\path", "/h", "C:\\plain\\path"},
        {"\\\\server\\share", "/h", "\\\\server\\share"},
#else
        {"~", "/home/ann", "/home/ann"},
        {"~/", "/home/ann", "/home/ann/"},
        {"~/tildeout", "/home/ann", "/home/ann/tildeout"},
        {"~/x", "/", "/x"},
        {"~/x", "/home/ann/", "/home/ann/x"},
        {"file:///media/films/export", "/h", "/media/films/export"},
        {"FILE:///media/x", "/h", "/media/x"},
        {"file://localhost/media/x", "/h", "/media/x"},
        {"file:///media/My%20Films/Am%C3%A9lie", "/h", "/media/My Films/Amélie"},
        {"file:///a%2", "/h", "/a%2"}, // an incomplete escape stays
        {"file:///a%zz", "/h", "/a%zz"},
        {"file://server/share/x", "/h", "file://server/share/x"},
        {"/plain/path", "/h", "/plain/path"},
#endif
        {"~ann/x", "/home/ann", "~ann/x"}, // another user's home is not looked up
        {"~ann/x", "", "~ann/x"},          // so it needs no home folder either
        {"a/~/b", "/home/ann", "a/~/b"},
        {" ~/x", "/home/ann", " ~/x"},            // nothing is trimmed
        {"file:///a%00b", "/h", "file:///a%00b"}, // a NUL is no path
        {"file://", "/h", "file://"},
        {"file:relative", "/h", "file:relative"},
        {"relative/path", "/h", "relative/path"},
        {"", "/h", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveUserPath(c.text, c.home), c.resolved) << c.text << " with home " << c.home;
}

// Without a home folder, "~" and "~/out" cannot be resolved; taken as they stand they would make a folder
// named "~" in the working folder, so the reason is told instead.
TEST(UserPath, AHomeFormWithoutAHomeFolderIsRefusedWithAReason)
{
    for (const char* text : {"~", "~/", "~/out"}) {
        try {
            resolveUserPath(text, "");
            ADD_FAILURE() << text << " resolved without a home folder";
        } catch (const ServiceError& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "The path \"" + std::string(text) +
                          "\" starts with \"~\", which stands for the home folder, but no home folder is set "
                          "(" +
                          std::string(kHomeVariable) + " is empty or not set)");
        }
    }
    // Texts that do not stand for the home folder need none.
    for (const char* text : {"out", "/out", "a/~", "~ann", ""})
        EXPECT_EQ(resolveUserPath(text, ""), text);
}

#ifndef _WIN32
// HOME unset or empty, in a child so that the test program keeps its own environment.
TEST(UserPath, TheHomeOfTheRunningProgramMayBeUnsetOrEmpty)
{
    for (const bool unset : {true, false}) {
        const auto output = test::outputOfChild([&] {
            if (unset)
                ::unsetenv("HOME");
            else
                ::setenv("HOME", "", 1);
            try {
                return resolveUserPath("~/out");
            } catch (const ServiceError& failure) {
                return std::string(failure.what());
            }
        });
        EXPECT_EQ(output,
                  "The path \"~/out\" starts with \"~\", which stands for the home folder, but no home "
                  "folder is set (" +
                      std::string(kHomeVariable) + " is empty or not set)")
            << (unset ? "unset" : "empty");
    }
}
#endif

TEST(UserPath, UsesTheHomeOfTheUserWhoRunsTheProgram)
{
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    if (home == nullptr || *home == '\0')
        GTEST_SKIP() << "no home folder is set";
    EXPECT_EQ(resolveUserPath("~/x"), resolveUserPath("~/x", home));
    EXPECT_NE(resolveUserPath("~/x"), "~/x");
}

} // namespace
} // namespace tarnwick
