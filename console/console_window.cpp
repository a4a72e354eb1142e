#include "console/console_window.h"

#include "conversion/conversion_run.h"
#include "conversion/text.h"

#include <ostream>
#include <string>
#include <utility>

namespace tarnwick::console {

namespace {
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

MessageAnswer ConsoleWindow::ShowMessage(const Message& message)
{
    endProgressLine();
    switch (message.id) {
    case MessageId::CreateExportFolder:
        if (settings_.createMissingFolder)
            return MessageAnswer::Yes;
        // The detail names the folder as the run resolved it (a relative path made absolute).
        err_ << "Export folder does not exist: "
             << (message.detail.empty() ? text::quoted(settings_.exportFolder) : message.detail)
             << " (--create-folder creates it)\n"
             << std::flush;
        return MessageAnswer::No;
    case MessageId::Finished:
        // Standard output keeps the one line that scripts look for; what the run did (the counts that
        // the window shows under it) is for a person, on standard error.
        print(out_, message.prompt, {});
        if (!message.detail.empty())
            err_ << message.detail << '\n' << std::flush;
        return MessageAnswer::Ok;
    case MessageId::EnterExportPath:
    case MessageId::EnterCollectionPath:
    case MessageId::InvalidCollection:
    case MessageId::RunFailed:
    case MessageId::PathsNotStored:
        break;
    }
    // Every other message says why the run stopped. Nobody is there to answer a question: No is the
    // answer that changes nothing.
    print(err_, message.prompt, message.detail);
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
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
