/*
 * Checks command-line parsing with a table of cases, each run as its own test through one shared
 * body. A case gives the arguments and the expected result, and the body compares the parsed
 * action first, then the paths and the flag. To cover another form of the command line, add a row
 * to the table.
 */
#include "console/command_line.h"

#include <gtest/gtest.h>

namespace tarnwick::console {
namespace {

using Action = CommandLine::Action;

struct CommandLineCase
{
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::string collectionPath;
    std::string exportFolder;
    bool createFolder;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its output
// instead of a dump of the struct's bytes.
void PrintTo(const CommandLineCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase>
{};

TEST_P(CommandLineParsing, GivesTheActionAndThePathsAsTyped)
{
    const auto& expected = GetParam();
    const auto parsed = parseCommandLine(expected.arguments);
    EXPECT_EQ(parsed.action, expected.action);
    // After a usage error only the presence of a message is checked, so its wording may change and
    // the paths in such rows are never compared.
    if (expected.action == Action::UsageError) {
        EXPECT_FALSE(parsed.problem.empty());
        return;
    }
    // Help and version cases get here too: "c.xml --help" must leave the collection path empty
    // although a path came first.
    EXPECT_EQ(parsed.collectionPath, expected.collectionPath);
    EXPECT_EQ(parsed.exportFolder, expected.exportFolder);
    EXPECT_EQ(parsed.createFolder, expected.createFolder);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. After "--" an option's text is a path: "--create-folder" then fills collectionPath
// and createFolder stays false.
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
        CommandLineCase{"Nothing", {}, Action::UsageError, "", "", false},
        CommandLineCase{"OnePath", {"c.xml", "--create-folder"}, Action::UsageError, "", "", false},
        CommandLineCase{"ThreePaths", {"a", "b", "c"}, Action::UsageError, "", "", false},
        CommandLineCase{"UnknownOption", {"c.xml", "out", "--create"}, Action::UsageError, "", "", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tarnwick::console
