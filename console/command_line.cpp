#include "console/command_line.h"

#include "conversion/text.h"

#include <string_view>

namespace tarnwick::console {

namespace {

using Action = CommandLine::Action;

// Ends the parse with a complaint about the arguments.
CommandLine refused(CommandLine commandLine, std::string problem)
{
    commandLine.action = Action::UsageError;
    commandLine.problem = std::move(problem);
    return commandLine;
}

// Takes one short option's letter; false for a letter that names none.
bool takeShortOption(char letter, CommandLine& commandLine)
{
    switch (letter) {
    case 'h':
        commandLine.action = Action::ShowHelp;
        return true;
    case 'V':
        commandLine.action = Action::ShowVersion;
        return true;
    case 'q':
        commandLine.quiet = true;
        return true;
    case 'n':
        commandLine.dryRun = true;
        return true;
    default:
        return false;
    }
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, PathStyle style)
{
    CommandLine commandLine;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (style == PathStyle::Windows && !optionsEnded && argument == "/?") {
                commandLine.action = Action::ShowHelp;
                return commandLine;
            }
            paths.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || (style == PathStyle::Windows && argument == "-?")) {
            commandLine.action = Action::ShowHelp;
            return commandLine;
        } else if (argument == "--version") {
            commandLine.action = Action::ShowVersion;
            return commandLine;
        } else if (argument == "--create-folder") {
            commandLine.createFolder = true;
        } else if (argument == "--quiet") {
            commandLine.quiet = true;
        } else if (argument == "--dry-run") {
            commandLine.dryRun = true;
        } else if (argument.starts_with("--summary=")) {
            const auto format = argument.substr(std::string_view("--summary=").size());
            if (format == "json")
                commandLine.summary = CommandLine::Summary::Json;
            else if (format == "text")
                commandLine.summary = CommandLine::Summary::Text;
            else
                return refused(commandLine, "unknown summary " + text::quoted(format) +
                                                " (--summary=json or --summary=text)");
        } else if (argument == "--summary") {
            return refused(commandLine, "the option \"--summary\" needs its format: --summary=json");
        } else if (argument.starts_with("--")) {
            return refused(commandLine, "unknown option " + text::quoted(argument));
        } else {
            // Short options, one or several behind one "-" ("-qn").
            for (const char letter : argument.substr(1)) {
                if (!takeShortOption(letter, commandLine))
                    return refused(commandLine, "unknown option " + text::quoted(std::string{'-', letter}));
                if (commandLine.action != Action::UsageError)
                    return commandLine;
            }
        }
    }
    if (paths.size() != 2) {
        return refused(commandLine, paths.size() < 2 ? "expected a collection file and an export folder"
                                                     : "too many arguments: " + text::quoted(paths[2]) +
                                                           " is a third path");
    }
    commandLine.action = Action::Convert;
    commandLine.collectionPath = std::move(paths[0]);
    commandLine.exportFolder = std::move(paths[1]);
    return commandLine;
}

std::string usageText(PathStyle style)
{
    const bool windows = style == PathStyle::Windows;
    std::string text =
        "Usage: tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER\n"
        "Writes one disc-ID file (.dvdid.xml) into EXPORT_FOLDER for every disc side with a\n"
        "16-character disc identifier in the DVD Profiler collection export COLLECTION.\n"
        "\n"
        "      --create-folder  create EXPORT_FOLDER (and missing folders above it) if it does\n"
        "                       not exist\n"
        "  -n, --dry-run        say for every file whether it would be new, updated or up to\n"
        "                       date; write nothing and create no folder\n"
        "  -q, --quiet          print nothing on standard error but what went wrong\n"
        "      --summary=json   print the counts of \"Finished!\" as one JSON object instead\n";
    text += windows ? "  -h, --help, /?       show this text\n" : "  -h, --help           show this text\n";
    text += "  -V, --version        show the version\n"
            "      --               end the options: a path after it may begin with \"-\"\n"
            "\n"
            "Exit status: 0 finished, 1 the run stopped at a check (a path is missing or the file is no\n"
            "collection), 2 wrong arguments, 3 a failure during the run (output that cannot be written\n";
    text += windows
                ? "included), 130 Ctrl+C, 149 Ctrl+Break, 143 the console closed or the user logged off:\n"
                  "these stop the run between two files.\n"
                : "included), 128 + the signal when Ctrl-C, SIGTERM or SIGHUP stopped it between two "
                  "files.\n";
    return text;
}

ExitStatus exitStatusFor(RunEnd end)
{
    switch (end) {
    case RunEnd::Finished:
        return ExitStatus::Finished;
    case RunEnd::Refused:
    case RunEnd::Declined:
        return ExitStatus::Stopped;
    case RunEnd::Failed:
    case RunEnd::WindowClosed:
        break;
    }
    return ExitStatus::Failed;
}

} // namespace tarnwick::console
