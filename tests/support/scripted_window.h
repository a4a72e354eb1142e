#pragma once

#include "conversion/window_services.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick::test {

// A window double for conversion runs: it holds the two text boxes and the progress caption, answers
// Yes/No questions from a script, records every call in order, and lets a test act at each
// ProcessPendingEvents point (edit a box, start a nested run, close the window).
class ScriptedWindow : public WindowServices
{
public:
    std::string profilerXml;
    std::string exportFolder;
    std::string caption;

    // Answers for Yes/No questions, taken in order; a question with no answer left fails the test.
    std::deque<MessageAnswer> answers;
    // Called at the n-th ProcessPendingEvents (counted from 0); absent entries do nothing.
    std::vector<std::function<void()>> atEventPoint;
    // Once set, ProcessPendingEvents reports the window as closed.
    bool closed = false;

    // Every call as one line: "GetText export", "SetText export <text>", "Caption <text>",
    // "Message <prompt>", "Question <prompt>", "Events".
    std::vector<std::string> calls;
    // The identities and prompts of the messages shown, in order, questions included.
    std::vector<MessageId> ids;
    std::vector<std::string> messages;
    // The detail lines that accompanied them (empty where none was given).
    std::vector<std::string> details;
    // Every caption set, in order.
    std::vector<std::string> captions;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    MessageAnswer ShowMessage(const Message& message) override;
    bool ProcessPendingEvents() override;

private:
    std::size_t eventPoints_ = 0;
};

} // namespace tarnwick::test
