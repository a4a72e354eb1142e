// tarnwick-convert: the conversion run of the window program, driven from the command line.

#include "console/checked_output.h"
#include "console/command_line.h"
#include "console/console_window.h"
#include "console/dry_run_file_system.h"
#include "console/stoppable_file_system.h"
#include "console/terminal.h"
#include "conversion/conversion_run.h"
#include "conversion/local_file_system.h"
#include "conversion/translation.h"
#include "version.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::console;

namespace {

int convert(int argc, char** argv)
{
    markRunning();
    prepareStandardStreams();
    // Standard error speaks the user's language; standard output stays as scripts read it.
    i18n::useSystemLanguage();
    reportBrokenPipes();
    const auto commandLine = parseCommandLine(programArguments(argc, argv));
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        std::cout << usageText();
        return static_cast<int>(ExitStatus::Finished);
    case CommandLine::Action::ShowVersion:
        std::cout << "tarnwick-convert " TARNWICK_DISPLAY_VERSION "\n";
        return static_cast<int>(ExitStatus::Finished);
    case CommandLine::Action::UsageError:
        std::cerr << kMessagePrefix << commandLine.problem << '\n' << tryHelp() << '\n';
        return static_cast<int>(ExitStatus::UsageError);
    case CommandLine::Action::Convert:
        break;
    }

    try {
        ConsoleWindow window({.collectionPath = commandLine.collectionPath,
                              .exportFolder = commandLine.exportFolder,
                              .createMissingFolder = commandLine.createFolder,
                              .showProgress = !commandLine.quiet && standardErrorIsTerminal(),
                              .quiet = commandLine.quiet,
                              .jsonSummary = commandLine.summary == CommandLine::Summary::Json,
                              .dryRun = commandLine.dryRun},
                             std::cout, std::cerr);
        LocalFileSystem localFileSystem;
        DryRunFileSystem dryRun(localFileSystem, std::cout);
        StoppableFileSystem fileSystem(commandLine.dryRun ? static_cast<FileSystem&>(dryRun)
                                                          : localFileSystem);
        watchStopRequests();
        const auto end = runConversion(window, fileSystem);
        // As a shell reports a program that a signal ended, though this one ended on its own terms.
        if (const int signal = stopRequest(); signal != 0 && end != RunEnd::Finished)
            return 128 + signal;
        return static_cast<int>(exitStatusFor(end));
    } catch (const std::exception& error) {
        // The run reports its own failures; this catches what happens outside it.
        std::cerr << kMessagePrefix << error.what() << '\n';
        return static_cast<int>(ExitStatus::Failed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    CheckedStandardStreams standardStreams;
    return standardStreams.finish(convert(argc, argv));
}
