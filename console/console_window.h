#pragma once

#include "conversion/window_services.h"

#include <iosfwd>
#include <string>

namespace tarnwick::console {

// The name that starts every message on standard error, so that a message in a script's log or a
// cron mail says which program speaks.
inline constexpr const char* kMessagePrefix = "tarnwick-convert: ";

// A conversion run's window on a terminal: the two path boxes are the paths given on the command line,
// messages are printed in a terminal's words (chosen by their identity: the window's texts ask for
// boxes that a terminal does not have), and the create question is answered in advance by a
// command-line flag; any other Yes/No question is printed and answered No.
class ConsoleWindow final : public WindowServices
{
public:
    struct Settings
    {
        std::string collectionPath;
        std::string exportFolder;
        // The answer to "Export folder does not exist. Create it?".
        bool createMissingFolder = false;
        // Progress is shown as one line that rewrites itself, so only a terminal gets it.
        bool showProgress = false;
        // Standard error gets what went wrong and nothing else: no counts of a finished run.
        bool quiet = false;
        // Standard output gets the counts of "Finished!" as one JSON object instead of "Finished!".
        bool jsonSummary = false;
        // The run writes nothing: the counts of "Finished!" are what a run would have done.
        bool dryRun = false;
    };

    ConsoleWindow(Settings settings, std::ostream& out, std::ostream& err);
    ~ConsoleWindow() override;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    // A wait is said on standard error even where progress is not shown (unless quiet): a run that
    // seems to hang would leave a scheduled job's log without a word.
    void ShowWaiting(const std::string& text) override;
    MessageAnswer ShowMessage(const Message& message) override;
    bool ProcessPendingEvents() override;

private:
    // Ends the progress line so that the next output starts on a line of its own.
    void endProgressLine();
    // Prints each line of `text` on standard error behind the program's name.
    void say(const std::string& text);

    Settings settings_;
    std::ostream& out_;
    std::ostream& err_;
    bool progressLineOpen_ = false;
};

// The counts of a finished run as one line of JSON, with the keys that the README lists.
std::string summaryJson(const RunSummary& summary);

} // namespace tarnwick::console
