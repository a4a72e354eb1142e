/*
 * Turns the program's arguments into a CommandLine, and the way a run ended into the exit status
 * that scripts see. Parsing is one pass that sorts arguments into options and paths, followed by a
 * check that exactly two paths were given. A CommandLine starts out as a usage error, so a return
 * that sets only the problem text is a refusal.
 */
#include "console/command_line.h"

namespace tarnwick::console {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        // An empty argument and a lone "-" count as paths. After "--" everything does, so a folder
        // named "-x" can be given.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            commandLine.action = CommandLine::Action::ShowHelp;
            // Returns at once, so "--help" needs no paths and hides mistakes after it; an unknown
            // option before it is still refused.
            return commandLine;
        } else if (argument == "--version") {
            commandLine.action = CommandLine::Action::ShowVersion;
            return commandLine;
        } else if (argument == "--create-folder") {
            commandLine.createFolder = true;
        } else {
            commandLine.problem = "unknown option '" + argument + "'";
            return commandLine;
        }
    }
    // Counted only after the loop, so options may stand before, between or after the paths: "a
    // --create-folder b" gives two.
    if (paths.size() != 2) {
        commandLine.problem =
            paths.size() < 2 ? "expected a collection file and an export folder" : "too many arguments";
        return commandLine;
    }
    commandLine.action = CommandLine::Action::Convert;
    commandLine.collectionPath = std::move(paths[0]);
    commandLine.exportFolder = std::move(paths[1]);
    return commandLine;
}

std::string usageText()
{
    return "Usage: tarnwick-convert COLLECTION EXPORT_FOLDER [--create-folder]\n"
           "Writes one disc-ID file (.dvdid.xml) into EXPORT_FOLDER for every disc side with a\n"
           "16-character disc identifier in the DVD Profiler collection export COLLECTION.\n"
           "\n"
           "  --create-folder  create EXPORT_FOLDER (and missing folders above it) if it does not exist\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Exit status: 0 finished, 1 the run stopped at a check (a path is missing or the file is no\n"
           "collection), 2 wrong arguments, 3 a failure during the run (output that cannot be written\n"
           "included), 128 + the signal when Ctrl-C, SIGTERM or SIGHUP stopped it between two files.\n";
}

ExitStatus exitStatusFor(RunEnd end)
{
    // Without a default label, a compiler can warn when a new RunEnd value is not handled here.
    switch (end) {
    case RunEnd::Finished:
        return ExitStatus::Finished;
    case RunEnd::Refused:
    case RunEnd::Declined:
        return ExitStatus::Stopped;
    case RunEnd::Failed:
    // Leaves the switch for the return below, so these ends give status 3.
    case RunEnd::WindowClosed:
        break;
    }
    return ExitStatus::Failed;
}

} // namespace tarnwick::console
