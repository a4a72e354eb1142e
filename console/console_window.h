#pragma once

#include "conversion/window_services.h"

#include <iosfwd>
#include <string>

namespace tarnwick::console {

// A conversion run's window on a terminal: the two path boxes are the paths given on the command line,
// messages are printed, and the create question is answered in advance by a command-line flag; any
// other Yes/No question is printed and answered No.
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
    };

    ConsoleWindow(Settings settings, std::ostream& out, std::ostream& err);
    ~ConsoleWindow() override;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    // A wait is said on standard error even where progress is not shown: a run that seems to hang
    // would leave a scheduled job's log without a word.
    void ShowWaiting(const std::string& text) override;
    MessageAnswer ShowMessage(const Message& message) override;
    bool ProcessPendingEvents() override;

private:
    // Ends the progress line so that the next output starts on a line of its own.
    void endProgressLine();

    Settings settings_;
    std::ostream& out_;
    std::ostream& err_;
    bool progressLineOpen_ = false;
};

} // namespace tarnwick::console
