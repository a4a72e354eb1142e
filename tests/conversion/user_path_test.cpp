#ifndef _WIN32
#include "tests/support/child_process.h"
#endif
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/user_path.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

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

#ifndef _WIN32
// A URL of another host names no path here; taken as a relative path it would make "./file:" folders.
TEST(UserPath, AFileUrlOfAnotherHostIsRefusedAsAnotherComputer)
{
    try {
        resolveUserPath("file://otherhost/x", "/h");
        ADD_FAILURE() << "resolved";
    } catch (const ServiceError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "The path \"file://otherhost/x\" is no path on this computer: the URL names another "
                  "computer (\"otherhost\"), and no path on this one leads to its files");
    }
}
#endif

// The surroundings of the cases below: a home, a working folder and two environment variables.
PathSurroundings testSurroundings()
{
#ifdef _WIN32
    return {"C:\\Users\\ann", "D:\\work\\here", [](const std::string& name) -> std::optional<std::string> {
                static const std::map<std::string, std::string> variables{
                    {"USERPROFILE", "C:\\Users\\ann"}, {"FILMS", "E:\\Films \xC3\xA9"}, {"EMPTY", ""}};
                // Windows' names of variables know no letter case.
                std::string upper = name;
                for (auto& c : upper)
                    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                const auto found = variables.find(upper);
                return found == variables.end() ? std::nullopt : std::optional(found->second);
            }};
#else
    return {"/home/ann", "/work/here", [](const std::string& name) -> std::optional<std::string> {
                return name == "HOME" ? std::optional<std::string>("/home/ann") : std::nullopt;
            }};
#endif
}

// What a run takes from a path text as typed or pasted: the path, or the reason it names none, and where
// the separator that a run adds goes in the text.
TEST(UserPath, ATypedPathIsTakenAsItIsPastedAndResolvedAgainstItsSurroundings)
{
    struct Case
    {
        const char* typed;
        const char* path;    // "" where the text names none
        const char* problem; // "" where it names one
        std::size_t pathEnd;
    };
    const std::string noLineBreak = "a path cannot hold a line break, and this one holds one";
    const std::string onlyBlanks = "it holds no path, only line breaks or tabs";
    const Case cases[] = {
#ifdef _WIN32
        // "Copy as path": one pair of double quotes around the whole, always.
        {"\"C:\\Users\\me\\Documents\\Discs\"", "C:\\Users\\me\\Documents\\Discs", "", 28},
        {"\"C:\\x\"\r\n", "C:\\x", "", 5},
        {"\"\"C:\\x\"\"", "D:\\work\\here\\\"C:\\x\"", "", 7}, // one pair only
        {"\"C:\\x", "D:\\work\\here\\\"C:\\x", "", 5},
        {"'C:\\x'", "D:\\work\\here\\'C:\\x'", "", 6}, // a single quote may be part of a name
        // Environment variables as Explorer expands them; an unknown one stays as typed.
        {"%USERPROFILE%\\Documents", "C:\\Users\\ann\\Documents", "", 23},
        {"%films%\\Out", "E:\\Films \xC3\xA9\\Out", "", 11},
        {"\"%FILMS%\\Out\"", "E:\\Films \xC3\xA9\\Out", "", 12},
        {"%NOSUCH%\\x", "D:\\work\\here\\%NOSUCH%\\x", "", 10},
        {"C:\\a%%b\\%EMPTY%c", "C:\\a%%b\\c", "", 16},
        {"C:\\100%\\x", "C:\\100%\\x", "", 9},
        {"C:\\%NOSUCH%FILMS%", "C:\\%NOSUCH%FILMS%", "", 17},
        // Relative paths: in the working folder; one on a drive that the system chooses stays.
        {"out", "D:\\work\\here\\out", "", 3},
        {"\\out", "\\out", "", 4},
        {"C:out", "C:out", "", 5},
        {"file://server/share/x", "\\\\server\\share\\x", "", 21},
        {"~\\x", "C:\\Users\\ann\\x", "", 3},
        {" x ", "D:\\work\\here\\ x ", "", 3}, // blanks stay
        {"\n\t/x\r\n", "/x", "", 4},
#else
        // A name may hold quotes: here the text as typed leads to nothing, so one pair goes.
        {"'/media/My Films'", "/media/My Films", "", 16},
        {"\"/media/My Films\"\n", "/media/My Films", "", 16},
        {"'~/x'", "/home/ann/x", "", 4},
        {"'/media/x\"", "/work/here/'/media/x\"", "", 10},
        {"'/taken'", "/work/here/'/taken'", "", 8}, // leads to something as typed: stays
        {"%HOME%/x", "/work/here/%HOME%/x", "", 8}, // no variables here
        {"out", "/work/here/out", "", 3},
        {"./out/", "/work/here/./out/", "", 6},
        {"/abs", "/abs", "", 4},
        {"~/x", "/home/ann/x", "", 3},
        {"file://otherhost/x", "",
         "the URL names another computer (\"otherhost\"), and no path on this one leads "
         "to its files",
         18},
        {"a\tb", "/work/here/a\tb", "", 3}, // a tab inside is a character of a name here
        {" x ", "/work/here/ x ", "", 3},   // blanks stay
        {"\n\t/x\r\n", "/x", "", 4},
#endif
        // Line breaks and tabs around the text are dropped (above); one inside is refused.
        {"/x\n/y", "", noLineBreak.c_str(), 5},
        {"/x\r/y", "", noLineBreak.c_str(), 5},
        {"\r\n", "", onlyBlanks.c_str(), 2},
        {"   ", "   ", "", 3}, // blanks alone: no working folder
    };
    const std::set<std::string> existing{
#ifndef _WIN32
        "/work/here/'/taken'",
#endif
    };
    for (const auto& c : cases) {
        const auto typed = resolveTypedPath(
            c.typed, testSurroundings(), [&](const std::string& path) { return existing.contains(path); },
            true);
        EXPECT_EQ(typed.path, c.path) << text::quoted(c.typed);
        EXPECT_EQ(typed.problem, c.problem) << text::quoted(c.typed);
        EXPECT_EQ(typed.pathEnd, c.pathEnd) << text::quoted(c.typed);
    }
}

// A text that leads to something as typed is never asked about again without its quotes, and one that
// is not quoted is never asked about at all.
TEST(UserPath, OnlyAQuotedTextIsLookedUpAsTyped)
{
    std::vector<std::string> asked;
    const auto lookUp = [&](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    resolveTypedPath("/plain", testSurroundings(), lookUp, true);
    EXPECT_TRUE(asked.empty());
    resolveTypedPath("'/q'", testSurroundings(), lookUp, false);
#ifdef _WIN32
    EXPECT_TRUE(asked.empty());
#else
    EXPECT_EQ(asked, std::vector<std::string>{"'/q'"});
#endif
}

} // namespace
} // namespace tarnwick
