#include "console_window.h"

#include "conversion_run.h"
#include "text.h"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwick::console {

namespace {
// "Finished!" is the one message of a run that reports success; every other message box of a run
// says why it stopped.
bool isErrorMessage(std::string_view prompt)
{
    return prompt != messages::kFinished;
}

void print(std::ostream& stream, const std::string& prompt, const std::string& detail)
{
    stream << prompt << '\n';
    if (!detail.empty())
        stream << detail << '\n';
    stream << std::flush;
}
} // namespace

ConsoleWindow::ConsoleWindow(Settings settings, std::ostream& out, std::ostream& err)
    : settings_(std::move(settings)), out_(out), err_(err)
{}

ConsoleWindow::~ConsoleWindow()
{
    endProgressLine();
}

std::string ConsoleWindow::GetText(TextBox box)
{
    return box == TextBox::textExportFolder ? settings_.exportFolder : settings_.collectionPath;
}

void ConsoleWindow::SetText(TextBox box, const std::string& text)
{
    (box == TextBox::textExportFolder ? settings_.exportFolder : settings_.collectionPath) = text;
}

void ConsoleWindow::SetCaption(const std::string& text)
{
    if (!settings_.showProgress)
        return;
    // Carriage return and "erase to end of line" rewrite the line in place.
    err_ << '\r' << text << "\x1b[K" << std::flush;
    progressLineOpen_ = true;
}

MessageAnswer ConsoleWindow::ShowMessage(const std::string& prompt, MessageButtons buttons,
                                         const std::string& detail)
{
    endProgressLine();
    if (buttons == MessageButtons::YesNo && prompt == messages::kCreateExportFolder) {
        if (settings_.createMissingFolder)
            return MessageAnswer::Yes;
        err_ << "Export folder does not exist: " << text::quoted(settings_.exportFolder)
             << " (--create-folder creates it)\n"
             << std::flush;
        return MessageAnswer::No;
    }
    // Nobody is there to answer any other question: it is shown, and No is the answer that changes
    // nothing. What "Finished!" adds (how many files, and where) is for the window; standard output
    // keeps the one line that scripts look for.
    const bool isError = buttons == MessageButtons::YesNo || isErrorMessage(prompt);
    print(isError ? err_ : out_, prompt, isError ? detail : std::string());
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

bool ConsoleWindow::ProcessPendingEvents()
{
    return true;
}

void ConsoleWindow::endProgressLine()
{
    if (!progressLineOpen_)
        return;
    err_ << '\n' << std::flush;
    progressLineOpen_ = false;
}

} // namespace tarnwick::console
