// Linux only for now: the cases are POSIX paths and file:// URLs of POSIX paths.
#include "user_path.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(UserPath, ResolvesHomeAndFileUrlsAndLeavesEverythingElse)
{
    struct Case
    {
        const char* text;
        const char* home;
        const char* resolved;
    };
    const Case cases[] = {
        {"~", "/home/ann", "/home/ann"},
        {"~/", "/home/ann", "/home/ann/"},
        {"~/tildeout", "/home/ann", "/home/ann/tildeout"},
        {"~/x", "/", "/x"},
        {"~/x", "/home/ann/", "/home/ann/x"},
        {"~", "", "~"},                    // no home known
        {"~ann/x", "/home/ann", "~ann/x"}, // another user's home is not looked up
        {"a/~/b", "/home/ann", "a/~/b"},
        {" ~/x", "/home/ann", " ~/x"}, // nothing is trimmed
        {"file:///media/films/export", "/h", "/media/films/export"},
        {"FILE:///media/x", "/h", "/media/x"},
        {"file://localhost/media/x", "/h", "/media/x"},
        {"file:///media/My%20Films/Am%C3%A9lie", "/h", "/media/My Films/Amélie"},
        {"file:///a%2", "/h", "/a%2"}, // an incomplete escape stays
        {"file:///a%zz", "/h", "/a%zz"},
        {"file:///a%00b", "/h", "file:///a%00b"}, // a NUL is no path
        {"file://server/share/x", "/h", "file://server/share/x"},
        {"file://", "/h", "file://"},
        {"file:relative", "/h", "file:relative"},
        {"/plain/path", "/h", "/plain/path"},
        {"relative/path", "/h", "relative/path"},
        {"", "/h", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveUserPath(c.text, c.home), c.resolved) << c.text << " with home " << c.home;
}

TEST(UserPath, UsesTheHomeOfTheUserWhoRunsTheProgram)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        GTEST_SKIP() << "HOME is not set";
    EXPECT_EQ(resolveUserPath("~/x"), resolveUserPath("~/x", home));
    EXPECT_NE(resolveUserPath("~/x"), "~/x");
}

} // namespace
} // namespace tarnwick
