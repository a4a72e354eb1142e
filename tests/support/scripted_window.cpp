/*
 * Plays the window for a conversion run: fields set by the test supply what its methods return,
 * and each call adds one entry to a shared log, so a test can check the order across different
 * kinds of call.
 */
#include "tests/support/scripted_window.h"

#include <gtest/gtest.h>

namespace tarnwick::test {

namespace {
const char* boxName(TextBox box)
{
    return box == TextBox::textExportFolder ? "export" : "profiler";
}
} // namespace

std::string ScriptedWindow::GetText(TextBox box)
{
    calls.push_back(std::string("GetText ") + boxName(box));
    return box == TextBox::textExportFolder ? exportFolder : profilerXml;
}

void ScriptedWindow::SetText(TextBox box, const std::string& text)
{
    calls.push_back(std::string("SetText ") + boxName(box) + " " + text);
    (box == TextBox::textExportFolder ? exportFolder : profilerXml) = text;
}

void ScriptedWindow::SetCaption(const std::string& text)
{
    calls.push_back("Caption " + text);
    caption = text;
    captions.push_back(text);
}

MessageAnswer ScriptedWindow::ShowMessage(const Message& message)
{
    const auto& prompt = message.prompt;
    ids.push_back(message.id);
    messages.push_back(prompt);
    details.push_back(message.detail);
    if (message.buttons == MessageButtons::Ok) {
        calls.push_back("Message " + prompt);
        return MessageAnswer::Ok;
    }
    calls.push_back("Question " + prompt);
    // ADD_FAILURE does not stop the test, so the run still needs an answer and gets No.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << prompt;
        return MessageAnswer::No;
    }
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedWindow::ProcessPendingEvents()
{
    calls.push_back("Events");
    // The index advances before the action runs: if action 0 starts a nested run, that run's first
    // event point is 1, not 0 again.
    const auto point = eventPoints_++;
    if (point < atEventPoint.size() && atEventPoint[point])
        atEventPoint[point]();
    // Read after the action, so one that closes the window takes effect at this same point.
    return !closed;
}

} // namespace tarnwick::test
