#pragma once

#include "conversion/conversion_run.h"
#include "conversion/folder_path.h"
#include "conversion/translation.h"

#include <string>
#include <vector>

namespace tarnwick::console {

// What tarnwick-convert has been asked to do.
struct CommandLine
{
    enum class Action
    {
        Convert,
        ShowHelp,
        ShowVersion,
        UsageError,
    };

    // What standard output gets at the end of a finished run.
    enum class Summary
    {
        Text, // "Finished!"
        Json, // the counts of "Finished!" as one JSON object
    };

    Action action = Action::UsageError;
    std::string collectionPath;
    std::string exportFolder;
    bool createFolder = false;
    // Nothing on standard error but what went wrong: no progress, no counts.
    bool quiet = false;
    // Says what the run would write and writes nothing.
    bool dryRun = false;
    Summary summary = Summary::Text;
    // Why the arguments were refused (Action::UsageError only); a text taken from the arguments is
    // quoted, so that no argument can put its own controls on the terminal.
    std::string problem;
};

// The arguments without the program name, as UTF-8 texts. On Windows "/?" and "-?" ask for the help
// too, as they do of every Windows command.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, PathStyle style = kNativePathStyle);

// The help text. Windows stops a console program with Ctrl+C, Ctrl+Break or the closing console, not
// with signals, so each platform's text names its own.
std::string usageText(PathStyle style = kNativePathStyle);

// The line that follows the complaint about wrong arguments, in English and in the language in use.
inline constexpr const char* kTryHelp =
    i18n::translatable("Try 'tarnwick-convert --help' for more information.");
std::string tryHelp();

// The exit statuses promised to scripts.
enum class ExitStatus : int
{
    Finished = 0,
    Stopped = 1, // a check of the run stopped it; its message says why
    UsageError = 2,
    Failed = 3, // a failure during the run; its message says what failed
};

ExitStatus exitStatusFor(RunEnd end);

} // namespace tarnwick::console
