/*
 * Runs parseCommandLine over tables of argument lists, then checks the help texts of usageText and
 * tryHelp for both path styles and in several languages. Each case struct has its own
 * parameterised suite: one compares the action and the paths, one the flags, one the exact problem
 * text, so a new case is mostly a new row in the right table. Outside the translation test the
 * expected words are English. The language set through i18n::useLanguage stays in force after the
 * call, so the test that switches it has to put English back for the tests that follow.
 */
#include "console/command_line.h"
#include "conversion/translation.h"

#include <gtest/gtest.h>

namespace tarnwick::console {
namespace {

using Action = CommandLine::Action;

// One argument list, without the program's name, and what parsing has to make of it. In a
// UsageError row the two paths and createFolder are fillers that the test body does not compare.
struct CommandLineCase
{
    // Ends up in the name of the generated test, so it has to be unique in its table and hold
    // letters, digits and underscores alone; GoogleTest refuses other names.
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::string collectionPath;
    std::string exportFolder;
    bool createFolder;
};

// GoogleTest finds this overload through the argument's namespace when it describes a parameter.
// Without it, the struct would be printed as raw bytes, so it has to stay in the namespace of the
// struct.
void PrintTo(const CommandLineCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase>
{};

TEST_P(CommandLineParsing, GivesTheActionAndThePathsAsTyped)
{
    const auto& expected = GetParam();
    const auto parsed = parseCommandLine(expected.arguments, PathStyle::Posix);
    EXPECT_EQ(parsed.action, expected.action);
    // For a usage error it is enough here that some problem is reported. The exact wording is
    // compared in CommandLineProblems, and the paths are left unchecked because a refused command
    // line has none to rely on.
    if (expected.action == Action::UsageError) {
        EXPECT_FALSE(parsed.problem.empty());
        return;
    }
    EXPECT_EQ(parsed.collectionPath, expected.collectionPath);
    EXPECT_EQ(parsed.exportFolder, expected.exportFolder);
    EXPECT_EQ(parsed.createFolder, expected.createFolder);
}

// The rows pin precedence as well as plain parsing. "c.xml" with "--help" shows the help although
// a path is lacking, but "--bogus" before "--help" is an error. After "--" nothing is an option
// any more: {"--", "--create-folder", "-out"} gives the collection path "--create-folder" and the
// export folder "-out", and createFolder stays false.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(
        CommandLineCase{"TwoPaths", {"c.xml", "out"}, Action::Convert, "c.xml", "out", false},
        CommandLineCase{
            "FlagAfterPaths", {"c.xml", "out", "--create-folder"}, Action::Convert, "c.xml", "out", true},
        CommandLineCase{
            "FlagBeforePaths", {"--create-folder", "c.xml", "out"}, Action::Convert, "c.xml", "out", true},
        // Paths reach the run untouched: blanks, empty texts and a lone "-" included.
        CommandLineCase{"BlanksKept", {" c.xml ", "my out\\"}, Action::Convert, " c.xml ", "my out\\", false},
        CommandLineCase{"EmptyPaths", {"", ""}, Action::Convert, "", "", false},
        CommandLineCase{"Dash", {"-", "out"}, Action::Convert, "-", "out", false},
        CommandLineCase{"PathsAfterDoubleDash",
                        {"--", "--create-folder", "-out"},
                        Action::Convert,
                        "--create-folder",
                        "-out",
                        false},
        CommandLineCase{"UnknownOptionBeforeHelp", {"--bogus", "--help"}, Action::UsageError, "", "", false},
        CommandLineCase{"Help", {"c.xml", "--help"}, Action::ShowHelp, "", "", false},
        CommandLineCase{"ShortHelp", {"-h"}, Action::ShowHelp, "", "", false},
        CommandLineCase{"Version", {"--version", "c.xml"}, Action::ShowVersion, "", "", false},
        CommandLineCase{"ShortVersion", {"-V"}, Action::ShowVersion, "", "", false},
        CommandLineCase{
            "DashNamedCollection", {"--", "-x.xml", "out"}, Action::Convert, "-x.xml", "out", false},
        CommandLineCase{
            "HelpAfterDoubleDashIsAPath", {"--", "--help", "out"}, Action::Convert, "--help", "out", false},
        // Help on Windows only: on Linux it is a path like any other.
        CommandLineCase{"SlashQuestionMarkOnLinux", {"/?", "out"}, Action::Convert, "/?", "out", false},
        CommandLineCase{"Nothing", {}, Action::UsageError, "", "", false},
        CommandLineCase{"OnePath", {"c.xml", "--create-folder"}, Action::UsageError, "", "", false},
        CommandLineCase{"ThreePaths", {"a", "b", "c"}, Action::UsageError, "", "", false},
        CommandLineCase{"UnknownOption", {"c.xml", "out", "--create"}, Action::UsageError, "", "", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One way to set the flags. The paths are not part of the row because the test body expects
// "c.xml" and "out" each time, so a new row has to pass exactly these two.
struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool quiet;
    bool dryRun;
    CommandLine::Summary summary;
};

void PrintTo(const OptionCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CommandLineOptions : public ::testing::TestWithParam<OptionCase>
{};

TEST_P(CommandLineOptions, SetTheirFlagsAndKeepThePaths)
{
    const auto parsed = parseCommandLine(GetParam().arguments, PathStyle::Posix);
    // An assertion that ends the test: after another action the paths and flags say nothing, and
    // the parser's own problem text tells why the row was refused.
    ASSERT_EQ(parsed.action, Action::Convert) << parsed.problem;
    EXPECT_EQ(parsed.collectionPath, "c.xml");
    EXPECT_EQ(parsed.exportFolder, "out");
    EXPECT_EQ(parsed.quiet, GetParam().quiet);
    EXPECT_EQ(parsed.dryRun, GetParam().dryRun);
    EXPECT_EQ(parsed.summary, GetParam().summary);
}

using Summary = CommandLine::Summary;

// Options may stand before, between or after the paths. "-qn" counts as "-q" and "-n" together,
// and when a summary format is given twice the later one wins: json, then text, ends as
// Summary::Text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptions,
    ::testing::Values(
        OptionCase{"None", {"c.xml", "out"}, false, false, Summary::Text},
        OptionCase{"Quiet", {"-q", "c.xml", "out"}, true, false, Summary::Text},
        OptionCase{"LongQuiet", {"c.xml", "--quiet", "out"}, true, false, Summary::Text},
        OptionCase{"DryRun", {"c.xml", "out", "-n"}, false, true, Summary::Text},
        OptionCase{"LongDryRun", {"--dry-run", "c.xml", "out"}, false, true, Summary::Text},
        OptionCase{"Json", {"--summary=json", "c.xml", "out"}, false, false, Summary::Json},
        OptionCase{"LastSummaryCounts",
                   {"--summary=json", "c.xml", "out", "--summary=text"},
                   false,
                   false,
                   Summary::Text},
        OptionCase{"Bundled", {"-qn", "c.xml", "out"}, true, true, Summary::Text},
        OptionCase{"All", {"-n", "--quiet", "--summary=json", "c.xml", "out"}, true, true, Summary::Json}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Arguments that are refused, with the whole English message. The text is compared for equality,
// so a change of wording in the parser needs the same change here.
struct ProblemCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;
};

void PrintTo(const ProblemCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CommandLineProblems : public ::testing::TestWithParam<ProblemCase>
{};

// What the arguments came with is quoted as every message quotes a text: a terminal never gets an
// argument's control characters as they are.
TEST_P(CommandLineProblems, SayWhatIsWrongWithTheArgumentsQuoted)
{
    const auto parsed = parseCommandLine(GetParam().arguments, PathStyle::Posix);
    EXPECT_EQ(parsed.action, Action::UsageError);
    EXPECT_EQ(parsed.problem, GetParam().problem);
}

// Control characters come out as readable escapes: the byte 0x1B becomes the four characters \x1B
// and the bell becomes \x07. After a single dash each character is an option of its own, so the
// message names just the one that failed: "-qx" complains about "-x", and the short escape case
// stops at "-\x1B" without quoting the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineProblems,
    ::testing::Values(
        ProblemCase{"UnknownLong", {"--force", "c.xml", "out"}, "unknown option \"--force\""},
        ProblemCase{"TitleEscape", {"--\x1b]0;PWNED\a", "x"}, "unknown option \"--\\x1B]0;PWNED\\x07\""},
        ProblemCase{"ShortEscape", {"-\x1b]0;PWNED\a", "x"}, "unknown option \"-\\x1B\""},
        ProblemCase{"UnknownInBundle", {"-qx", "c.xml", "out"}, "unknown option \"-x\""},
        ProblemCase{"QuestionMarkOnLinux", {"-?"}, "unknown option \"-?\""},
        ProblemCase{
            "ThirdPathEscape", {"a", "b", "\x1b[2J"}, "too many arguments: \"\\x1B[2J\" is a third path"},
        ProblemCase{"SummaryWithoutFormat",
                    {"--summary", "json", "c.xml", "out"},
                    "the option \"--summary\" needs its format: --summary=json"},
        ProblemCase{"UnknownSummary",
                    {"--summary=xml", "c.xml", "out"},
                    "unknown summary \"xml\" (--summary=json or --summary=text)"},
        ProblemCase{"OnePath", {"c.xml"}, "expected a collection file and an export folder"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Both spellings mean help under PathStyle::Windows, whereas under PathStyle::Posix "/?" is a path
// and "-?" an unknown option, as the tables above expect.
TEST(CommandLineOnWindows, SlashOrDashQuestionMarkAsksForHelp)
{
    for (const auto* help : {"/?", "-?"}) {
        // A single path would be a usage error, so this also shows that the request for help goes
        // before the count of paths.
        EXPECT_EQ(parseCommandLine({"c.xml", help}, PathStyle::Windows).action, Action::ShowHelp) << help;
        // After "--" it is a path, as every other argument is.
        EXPECT_EQ(parseCommandLine({"--", help, "out"}, PathStyle::Windows).action, Action::Convert) << help;
    }
    // The Windows style adds spellings without taking the ordinary options away.
    EXPECT_EQ(parseCommandLine({"-q", "c.xml", "out"}, PathStyle::Windows).quiet, true);
}

// Windows stops a console program with keys and the closing console, not with signals: each help says
// what stops the run where it runs.
TEST(UsageText, NamesTheStopsOfItsPlatform)
{
    const auto windows = usageText(PathStyle::Windows);
    const auto linux = usageText(PathStyle::Posix);
    for (const auto* words : {"Ctrl+C", "Ctrl+Break", "console closed", "/?"})
        EXPECT_NE(windows.find(words), std::string::npos) << words;
    // The spelling matters: "Ctrl-C" with a hyphen belongs to the Posix help and "Ctrl+C" with a
    // plus to the Windows one, so a sentence copied from one help to the other is caught.
    for (const auto* words : {"SIGTERM", "SIGHUP", "SIGINT", "Ctrl-C"})
        EXPECT_EQ(windows.find(words), std::string::npos) << words;
    for (const auto* words : {"SIGTERM", "SIGHUP", "Ctrl-C"})
        EXPECT_NE(linux.find(words), std::string::npos) << words;
    // On Posix "/?" is taken as a path, so the help must not offer it.
    EXPECT_EQ(linux.find("/?"), std::string::npos);
    for (const auto* option :
         {"--create-folder", "--dry-run", "--quiet", "--summary=json", "--help", "--version"})
        EXPECT_NE(linux.find(option), std::string::npos) << option;
}

// A translated help names every option of the English one and each platform's own stops, and the
// complaints about arguments keep the argument that they quote.
TEST(UsageText, EachLanguageKeepsEveryOptionAndStop)
{
    // The expected words of one language. The complaints are compared whole, the help text just by
    // its start.
    struct Translated
    {
        const char* language;
        const char* usageStart;
        std::string unknownOption;
        std::string thirdPath;
        const char* tryHelp;
    };
    const Translated languages[] = {
        {"de", "Aufruf: tarnwick-convert", "unbekannte Option \"--x\"",
         "zu viele Argumente: \"c\" ist ein dritter Pfad",
         "„tarnwick-convert --help“ liefert weitere Informationen."},
        {"fr", "Usage\u00a0: tarnwick-convert", "option inconnue \"--x\"",
         "trop d’arguments\u00a0: \"c\" est un troisième chemin",
         "Saisissez «\u00a0tarnwick-convert --help\u00a0» pour plus d’informations."},
    };
    // English again after the test, also when a check fails on the way.
    struct EnglishAfter
    {
        // The destructor runs on each way out of the test, an exception included, so later tests
        // that expect English text do not meet German or French.
        ~EnglishAfter() { i18n::useLanguage("en"); }
    } englishAfter;
    // Both English texts are taken before the first switch of language. They serve twice: a
    // translation has to differ from them, which shows a silent fallback to English, and the Posix
    // one has to come back unchanged at the end.
    const auto englishWindows = usageText(PathStyle::Windows);
    const auto englishPosix = usageText(PathStyle::Posix);
    for (const auto& translated : languages) {
        // The same checks run once per language, so a failure needs the language beside it to be
        // of use.
        SCOPED_TRACE(translated.language);
        i18n::useLanguage(translated.language);
        const auto windows = usageText(PathStyle::Windows);
        const auto posix = usageText(PathStyle::Posix);
        EXPECT_TRUE(windows.starts_with(translated.usageStart)) << windows;
        EXPECT_TRUE(posix.starts_with(translated.usageStart)) << posix;
        EXPECT_NE(windows, englishWindows);
        EXPECT_NE(posix, englishPosix);
        // Some of these strings include the blanks around an option, such as the six before "--"
        // and the two after it, so a translation that shifts the columns of the option list fails
        // too.
        for (const auto* option : {"--create-folder", "-n, --dry-run", "-q, --quiet", "--summary=json",
                                   "-V, --version", "      --  ", ".dvdid.xml", "130", "149", "143", "/?"})
            EXPECT_NE(windows.find(option), std::string::npos) << option;
        for (const auto* option : {"--create-folder", "-n, --dry-run", "-q, --quiet", "--summary=json",
                                   "-h, --help  ", "-V, --version", "      --  ", "128", "SIGTERM", "SIGHUP"})
            EXPECT_NE(posix.find(option), std::string::npos) << option;
        EXPECT_EQ(posix.find("/?"), std::string::npos);
        // No path style is passed, so the parser's default applies. The messages are built in the
        // language chosen above, while the quoted argument has to come through unchanged.
        EXPECT_EQ(parseCommandLine({"--x"}).problem, translated.unknownOption);
        EXPECT_EQ(parseCommandLine({"a", "b", "c"}).problem, translated.thirdPath);
        EXPECT_EQ(tryHelp(), translated.tryHelp);
    }
    // Switched back by hand although englishAfter would do it, because the two checks below need
    // English while the test is still running.
    i18n::useLanguage("en");
    EXPECT_EQ(usageText(PathStyle::Posix), englishPosix);
    EXPECT_EQ(tryHelp(), kTryHelp);
}

} // namespace
} // namespace tarnwick::console
