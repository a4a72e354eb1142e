#pragma once

#include "conversion/window_services.h"

#include <windows.h>

namespace tarnwick::win32 {

// The Win32 window's modal message box: MessageBoxW with no icon, the title "Tarnwick", OK or Yes and
// No, the first button the default. It only draws; the window asks the message seam first.
class SystemMessageBox
{
public:
    static MessageAnswer show(HWND owner, const Message& message);

    // Ends every message box of this thread that is open, as if it were answered No (or OK).
    static void dismissOpenBoxes();
};

} // namespace tarnwick::win32
