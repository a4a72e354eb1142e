#pragma once

#include "conversion/conversion_run.h"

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

    Action action = Action::UsageError;
    std::string collectionPath;
    std::string exportFolder;
    bool createFolder = false;
    // Why the arguments were refused (Action::UsageError only).
    std::string problem;
};

// The arguments without the program name, as UTF-8 texts.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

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
