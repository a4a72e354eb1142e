#pragma once

#include "conversion/messages.h"

#include <string>

namespace tarnwick {

// The two path text boxes of the main window that the conversion reads and writes.
enum class TextBox
{
    textProfilerXML,
    textExportFolder,
};

// What a conversion run needs of the window it runs in.
//
// The run lives in the core and knows nothing of widgets; the window (or the console converter, or a
// test double) implements these five operations. All texts are UTF-8.
class WindowServices
{
public:
    virtual ~WindowServices() = default;

    // The box's current text, with the user's edits: read afresh at every use.
    virtual std::string GetText(TextBox box) = 0;
    virtual void SetText(TextBox box, const std::string& text) = 0;

    // Sets the caption of the progress label.
    virtual void SetCaption(const std::string& text) = 0;

    // Says that the run waits (for another run into its folder) until the next caption: in the progress
    // label, unless the window has a better place for it.
    virtual void ShowWaiting(const std::string& text) { SetCaption(text); }

    // Shows the message modally and returns the button pressed. After OK the answer is Ok; after Yes
    // and No anything but Yes counts as No.
    virtual MessageAnswer ShowMessage(const Message& message) = 0;

    // Handles every pending window event; a click there may run a nested conversion. Returns false
    // when the window has been closed, after which the run must neither write nor show anything more.
    [[nodiscard]] virtual bool ProcessPendingEvents() = 0;
};

} // namespace tarnwick
