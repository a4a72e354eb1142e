// Prints what the visible top-level windows whose title begins with TITLE show, as a person reads them: each
// window's title, then the class and the text of each of its visible controls, one a line, in UTF-8. The
// installer's tests read the pages of a setup with it.
//   window_texts TITLE
#include "conversion/windows_text.h"

#include <string>
#include <windows.h>

namespace {

std::wstring textOf(HWND window)
{
    // WM_GETTEXT reaches the controls of another process too.
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                                      reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::string lines;

void add(const std::wstring& kind, const std::wstring& text)
{
    auto line = tarnwick::windows::fromWide(kind + L": " + text);
    for (auto& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    lines += line + "\n";
}

BOOL CALLBACK addControl(HWND control, LPARAM)
{
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    add(className, textOf(control));
    return TRUE;
}

BOOL CALLBACK addWindowTitled(HWND window, LPARAM title)
{
    if (IsWindowVisible(window) && textOf(window).starts_with(reinterpret_cast<const wchar_t*>(title))) {
        add(L"window", textOf(window));
        EnumChildWindows(window, addControl, 0);
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    EnumWindows(addWindowTitled, reinterpret_cast<LPARAM>(argv[1]));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), lines.data(), static_cast<DWORD>(lines.size()), &written,
              nullptr);
    return lines.empty() ? 1 : 0;
}
