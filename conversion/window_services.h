#pragma once

#include <string>

namespace tarnwick {

// The two path text boxes of the main window that the conversion reads and writes.
enum class TextBox
{
    textProfilerXML,
    textExportFolder,
};

enum class MessageButtons
{
    Ok,
    YesNo,
};

enum class MessageAnswer
{
    Ok,
    Yes,
    No,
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

    // A modal message: the prompt and its buttons, no icon, the program name as title, the first
    // button as default. `detail` is an optional second line that explains the prompt (for instance
    // the reason why a collection file was refused); it never replaces the prompt.
    virtual MessageAnswer ShowMessage(const std::string& prompt, MessageButtons buttons,
                                      const std::string& detail = {}) = 0;

    // Handles every pending window event; a click there may run a nested conversion. Returns false
    // when the window has been closed, after which the run must neither write nor show anything more.
    [[nodiscard]] virtual bool ProcessPendingEvents() = 0;
};

} // namespace tarnwick
