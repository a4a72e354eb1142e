#include "win32/system_message_box.h"

#include "conversion/windows_text.h"

namespace tarnwick::win32 {

namespace {

// The window class of every dialog box, the system's message boxes included.
constexpr const wchar_t* kDialogClass = L"#32770";

BOOL CALLBACK dismissIfMessageBox(HWND window, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    if (std::wstring_view(className) == kDialogClass && IsWindowVisible(window)) {
        // A box with Yes and No ends with No; a box with only OK takes any button as its answer.
        SendMessageW(window, WM_COMMAND,
                     MAKEWPARAM(GetDlgItem(window, IDNO) != nullptr ? IDNO : IDOK, BN_CLICKED), 0);
    }
    return TRUE;
}

} // namespace

MessageAnswer SystemMessageBox::show(HWND owner, const Message& message)
{
    auto text = message.prompt;
    if (!message.detail.empty())
        text += "\n\n" + message.detail;
    const UINT buttons = message.buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    const auto pressed = MessageBoxW(owner, windows::toWide(text).c_str(), L"Tarnwick",
                                     buttons | MB_DEFBUTTON1 | MB_APPLMODAL | MB_SETFOREGROUND);
    return pressed == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
}

void SystemMessageBox::dismissOpenBoxes()
{
    EnumThreadWindows(GetCurrentThreadId(), dismissIfMessageBox, 0);
}

} // namespace tarnwick::win32
