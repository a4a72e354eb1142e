#include "console/console_window.h"

#include "conversion/conversion_run.h"
#include "conversion/text.h"
#include "conversion/translation.h"

#include <ostream>
#include <string>
#include <utility>

namespace tarnwick::console {

namespace {

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// A sentence as it follows the program's name: "Could not write ..." becomes "could not write ...". A
// word in capitals ("SIGINT") or a name in quotes stays as it is, and so does German, whose nouns
// begin with a capital wherever they stand.
std::string afterPrefix(std::string sentence)
{
    if (i18n::currentLanguage() == "de")
        return sentence;
    if (sentence.size() >= 2 && isAsciiUpper(sentence[0]) && isAsciiLower(sentence[1]))
        sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
    return sentence;
}

} // namespace

std::string summaryJson(const RunSummary& summary)
{
    std::string json = "{";
    const auto add = [&](const char* key, std::size_t count) {
        if (json.size() > 1)
            json += ',';
        json += '"';
        json += key;
        json += "\":";
        json += std::to_string(count);
    };
    add("new", summary.created);
    add("updated", summary.replaced);
    add("up_to_date", summary.unchanged);
    // Sides whose own name was held by what no save replaces went under a numbered name too.
    add("numbered", summary.numbered + summary.takenSides);
    add("repeated", summary.repeated);
    add("passed_over", summary.passedOver);
    add("titles", summary.titles);
    add("titles_sharing_a_name", summary.titlesSharingAName);
    add("titles_without_discs", summary.titlesWithoutDiscs);
    add("sides_without_identifier", summary.sidesWithoutIdentifier);
    json += '}';
    return json;
}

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

void ConsoleWindow::ShowWaiting(const std::string&)
{
    if (settings_.quiet)
        return;
    endProgressLine();
    // A terminal's line has room for what the window's progress label says shorter.
    say(afterPrefix(std::string(i18n::tr("Waiting for another run into this folder..."))));
}

MessageAnswer ConsoleWindow::ShowMessage(const Message& message)
{
    endProgressLine();
    switch (message.id) {
    case MessageId::CreateExportFolder:
        if (settings_.createMissingFolder)
            return MessageAnswer::Yes;
        // Translators: %1 is the export folder's path, in quotes.
        say(i18n::format(i18n::tr("%1: no such folder (--create-folder creates it)"),
                         {message.detail.empty() ? text::quoted(settings_.exportFolder) : message.detail}));
        return MessageAnswer::No;
    case MessageId::Finished:
        // Standard output keeps the one line that scripts look for; what the run did (the counts that
        // the window shows under it) is for a person, on standard error.
        // The prompt is in the user's language: scripts get the English one in every language.
        out_ << (settings_.jsonSummary ? summaryJson(message.summary) : std::string(messages::kFinished))
             << '\n'
             << std::flush;
        if (!settings_.quiet && !message.detail.empty()) {
            if (settings_.dryRun)
                say(std::string(i18n::tr("dry run: nothing was written; a run would have done this:")));
            say(message.detail);
        }
        return MessageAnswer::Ok;
    case MessageId::EnterExportPath:
        // The detail names a path that gives no folder and why ("a file, not a folder").
        say(message.detail.empty() ? std::string(i18n::tr("no export folder given: its path is empty"))
                                   : message.detail);
        return MessageAnswer::Ok;
    case MessageId::EnterCollectionPath:
        // The detail names the path and what is wrong with it ("no such file", "a folder, not a file").
        say(message.detail.empty() ? std::string(i18n::tr("no collection file given: its path is empty"))
                                   : message.detail);
        return MessageAnswer::Ok;
    case MessageId::InvalidCollection:
        // Translators: %1 is the collection file's path, in quotes, and why it was refused.
        say(i18n::format(i18n::tr("invalid collection file %1"), {message.detail}));
        return MessageAnswer::Ok;
    case MessageId::RunFailed:
    case MessageId::PathsNotStored:
        break;
    }
    // The message says why the run stopped, and its detail where. Nobody is there to answer a question:
    // No is the answer that changes nothing.
    say(afterPrefix(message.prompt));
    if (!message.detail.empty())
        say(afterPrefix(message.detail));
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

void ConsoleWindow::say(const std::string& text)
{
    std::size_t start = 0;
    do {
        const auto end = text.find('\n', start);
        const auto line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        err_ << kMessagePrefix << line << '\n';
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    } while (start <= text.size());
    err_ << std::flush;
}

} // namespace tarnwick::console
