#pragma once

#include "conversion/window_services.h"

class QWidget;

namespace tarnwick::window {

// The Qt window's modal message box. It only draws: the window asks the message seam first, so that
// a test answers there and no box appears.
class MessageDialog
{
public:
    // Shows the message modally over `parent` and returns the button pressed: a box with no icon, the
    // program name as title, the prompt, the detail as informative text, and OK or Yes and No with
    // the first button as default.
    static MessageAnswer show(QWidget* parent, const Message& message);

    // Closes every message box that is open, as if it were answered No (or OK).
    static void dismissOpenBoxes();
};

} // namespace tarnwick::window
