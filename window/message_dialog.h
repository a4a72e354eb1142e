#pragma once

#include "window_services.h"

#include <QString>
#include <functional>

class QWidget;

namespace tarnwick::window {

// One message as the program asks it.
struct MessageRequest
{
    QString prompt;
    MessageButtons buttons = MessageButtons::Ok;
    QString detail;
};

// Every modal message of the Qt window goes through here, and from here through the seam that both
// windows share, so that a test can answer them without a person.
class MessageDialog
{
public:
    using Answerer = std::function<MessageAnswer(const MessageRequest&)>;

    // Shows the message modally over `parent` and returns the button pressed: a box with no icon, the
    // program name as title, the prompt, the detail as informative text, and OK or Yes and No with
    // the first button as default. While an answerer is set, no box appears: the answerer receives
    // the message and its answer is returned instead.
    static MessageAnswer show(QWidget* parent, const MessageRequest& request);

    // Installs (or, with an empty function, removes) the answerer.
    static void setAnswerer(Answerer answerer);

    // Closes every message box that is open, as if it were answered No (or OK).
    static void dismissOpenBoxes();
};

} // namespace tarnwick::window
