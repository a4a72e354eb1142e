/*
 * Turns the program's arguments into a CommandLine, and holds the help text and the mapping from a
 * run's end to an exit status. Parsing is one pass from left to right: options set fields,
 * anything else is collected as a path, and help, version or a complaint ends the pass at once.
 * Only a pass that reaches the end with exactly two paths yields Action::Convert. Nothing is
 * printed and no path is looked up here; the caller acts on the returned action.
 */
#include "console/command_line.h"

#include "conversion/text.h"
#include "conversion/translation.h"

#include <string_view>

namespace tarnwick::console {

namespace {

using Action = CommandLine::Action;

// Ends the parse with a complaint about the arguments.
CommandLine refused(CommandLine commandLine, std::string problem)
{
    // Options read before the mistake stay set in the result, so "-q --bad" comes back as a usage
    // error with quiet still true.
    commandLine.action = Action::UsageError;
    commandLine.problem = std::move(problem);
    return commandLine;
}

std::string unknownOption(std::string_view option)
{
    return i18n::format(i18n::tr("unknown option %1"), {text::quoted(option)});
}

// Takes one short option's letter; false for a letter that names none.
bool takeShortOption(char letter, CommandLine& commandLine)
{
    // Help and version change the action, which tells the caller's loop to stop; the other letters
    // only set a flag, so more letters may follow.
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
    // The action starts as UsageError, and the short-option loop below relies on that to mean
    // "nothing decided yet".
    CommandLine commandLine;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        // An empty argument and a lone "-" count as paths. The size test must come before
        // argument[0], which an empty view does not have.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // "/?" has no leading "-", so it has to be caught here before it is stored as a path.
            // After "--" it is a path like any other.
            if (style == PathStyle::Windows && !optionsEnded && argument == "/?") {
                commandLine.action = Action::ShowHelp;
                return commandLine;
            }
            paths.emplace_back(argument);
        } else if (argument == "--") {
            // The marker itself is not stored, but a second "--" is: "-- a --" gives the paths "a"
            // and "--".
            optionsEnded = true;
        } else if (argument == "--help" || (style == PathStyle::Windows && argument == "-?")) {
            // Arguments after this one are not examined, so "--help --bad" shows the help, while
            // "--bad --help" has already been refused.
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
            // With nothing after "=", the format is empty and is refused as unknown. When the
            // option is repeated, the last valid format wins.
            const auto format = argument.substr(std::string_view("--summary=").size());
            if (format == "json")
                commandLine.summary = CommandLine::Summary::Json;
            else if (format == "text")
                commandLine.summary = CommandLine::Summary::Text;
            else
                return refused(commandLine,
                               i18n::format(i18n::tr("unknown summary %1 (--summary=json or --summary=text)"),
                                            {text::quoted(format)}));
        } else if (argument == "--summary") {
            return refused(commandLine, std::string(i18n::tr(
                                            "the option \"--summary\" needs its format: --summary=json")));
        } else if (argument.starts_with("--")) {
            // This catch-all must stay below the known long options, and above the short ones,
            // which would otherwise read "--bad" letter by letter starting with "-".
            return refused(commandLine, unknownOption(argument));
        } else {
            // Short options, one or several behind one "-" ("-qn").
            for (const char letter : argument.substr(1)) {
                // The complaint names the one letter at fault: "-qx" is refused as "-x", not as
                // "-qx".
                if (!takeShortOption(letter, commandLine))
                    return refused(commandLine, unknownOption(std::string{'-', letter}));
                // Only "h" and "V" move the action away from UsageError, so "-nh" ends here with
                // the help and "-qn" runs through both letters.
                if (commandLine.action != Action::UsageError)
                    return commandLine;
            }
        }
    }
    // The paths are counted after the whole pass, so options may stand before, between or after
    // them, and an unknown option is reported ahead of a missing path. paths[2] is read only when
    // there are at least three.
    if (paths.size() != 2) {
        return refused(
            commandLine,
            paths.size() < 2
                ? std::string(i18n::tr("expected a collection file and an export folder"))
                : i18n::format(i18n::tr("too many arguments: %1 is a third path"), {text::quoted(paths[2])}));
    }
    commandLine.action = Action::Convert;
    commandLine.collectionPath = std::move(paths[0]);
    commandLine.exportFolder = std::move(paths[1]);
    return commandLine;
}

std::string usageText(PathStyle style)
{
    // The style changes two parts of the text: the help option's line, which gains "/?", and the
    // exit statuses for a stopped run.
    const bool windows = style == PathStyle::Windows;
    // Each option is a text of its own, so that a translator keeps the option's names and lines up its
    // description with the others.
    std::string text(
        // Translators: keep the program's name; OPTION, COLLECTION and EXPORT_FOLDER may be translated,
        // as long as the next lines use the same words.
        i18n::tr("Usage: tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER\n"
                 "Writes one disc-ID file (.dvdid.xml) into EXPORT_FOLDER for every disc side with a\n"
                 "16-character disc identifier in the DVD Profiler collection export COLLECTION.\n"));
    text += '\n';
    // Translators: the option texts: keep the options' names and the column where the descriptions
    // start; a description may take more lines, each starting in that column.
    text += i18n::tr("      --create-folder  create EXPORT_FOLDER (and missing folders above it) if it does\n"
                     "                       not exist\n");
    text += i18n::tr("  -n, --dry-run        say for every file whether it would be new, updated or up to\n"
                     "                       date; write nothing and create no folder\n");
    text += i18n::tr("  -q, --quiet          print nothing on standard error but what went wrong\n");
    text += i18n::tr("      --summary=json   print the counts of \"Finished!\" as one JSON object instead\n");
    text += windows ? i18n::tr("  -h, --help, /?       show this text\n")
                    : i18n::tr("  -h, --help           show this text\n");
    text += i18n::tr("  -V, --version        show the version\n");
    text += i18n::tr("      --               end the options: a path after it may begin with \"-\"\n");
    text += '\n';
    // Statuses 0 to 3 repeat the values of ExitStatus and must change together with them. The ones
    // for an interrupted run have no enumerator there; on other systems they follow from the
    // signal's number, so SIGINT, which is 2, gives 130.
    text +=
        windows
            ? i18n::tr(
                  "Exit status: 0 finished, 1 the run stopped at a check (a path is missing or the file is "
                  "no\n"
                  "collection), 2 wrong arguments, 3 a failure during the run (output that cannot be "
                  "written\n"
                  "included), 130 Ctrl+C, 149 Ctrl+Break, 143 the console closed or the user logged off:\n"
                  "these stop the run between two files.\n")
            : i18n::tr("Exit status: 0 finished, 1 the run stopped at a check (a path is missing or the file "
                       "is no\n"
                       "collection), 2 wrong arguments, 3 a failure during the run (output that cannot be "
                       "written\n"
                       "included), 128 + the signal when Ctrl-C, SIGTERM or SIGHUP stopped it between two "
                       "files.\n");
    return text;
}

std::string tryHelp()
{
    // kTryHelp holds the English text, and the lookup happens at each call, so the result follows
    // the language in use at that moment.
    return std::string(i18n::tr(kTryHelp));
}

ExitStatus exitStatusFor(RunEnd end)
{
    // There is no default label, so a compiler that checks enum switches can point out a RunEnd
    // value added later. Until it gets a case, such a value falls through to Failed and never
    // passes for success.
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
