#include "win32/frm_main.h"

#include "conversion/service_error.h"
#include "conversion/windows_text.h"
#include "win32/dpi.h"
#include "win32/path_completion.h"
#include "win32/system_message_box.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

namespace tarnwick::win32 {

namespace {

using frontend::Control;
using frontend::ControlKind;

constexpr const wchar_t* kWindowClass = L"TarnwickMainWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Control ids start above IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Esc: cbStart
// is neither the default nor the cancel button.
constexpr int kFirstControlId = 100;

int idOf(Control control)
{
    return kFirstControlId + static_cast<int>(control);
}

int scaled(int pixelsAt96Dpi, UINT dpi)
{
    return MulDiv(pixelsAt96Dpi, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

[[noreturn]] void failWithSystemReason(const std::string& what)
{
    throw ServiceError(what + ": " + windows::systemReason(GetLastError()));
}

void registerWindowClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kWindowClass, &windowClass))
        return;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0)
        failWithSystemReason("Could not register the window class");
}

struct NativeKind
{
    const wchar_t* className;
    DWORD style;
    DWORD extendedStyle;
};

NativeKind nativeKindOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::TextBox:
        return {L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::Label:
        break;
    }
    return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
}

std::wstring textOf(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The room that a control's own drawing leaves for its text, in pixels at `dpi`.
SIZE roomForText(HWND control, ControlKind kind, UINT dpi)
{
    RECT client{};
    GetClientRect(control, &client);
    SIZE room{client.right - client.left, client.bottom - client.top};
    if (kind == ControlKind::Button) {
        // The button's edge and its focus rectangle.
        room.cx -= 2 * scaled(4, dpi);
        room.cy -= 2 * scaled(4, dpi);
    } else if (kind == ControlKind::TextBox) {
        // The caret's margin on either side; the text box's line is what must fit.
        room.cx -= 2 * scaled(1, dpi);
    }
    return room;
}

} // namespace

frmMain::frmMain(std::unique_ptr<frontend::PathStore> store, FileSystem& fileSystem)
    : FormBehaviour(std::move(store), fileSystem)
{
    const auto instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX commonControls{sizeof(commonControls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&commonControls);
    registerWindowClass(instance, windowProcedure);

    // The window procedure takes the handle into window_ as the window is made.
    CreateWindowExW(0, kWindowClass, L"Tarnwick", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    frontend::kClientWidth, frontend::kClientHeight, nullptr, nullptr, instance, this);
    if (!window_)
        failWithSystemReason("Could not create the window");

    for (const auto& layout : frontend::kControls) {
        const auto kind = nativeKindOf(layout.kind);
        const auto text = windows::toWide(
            layout.control == Control::labelCopyright ? frontend::creditText() : std::string(layout.text));
        auto* control = CreateWindowExW(kind.extendedStyle, kind.className, text.c_str(),
                                        WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_.get(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(layout.control))),
                                        instance, nullptr);
        if (control == nullptr)
            failWithSystemReason("Could not create the control " + std::string(layout.name));
        controls_[static_cast<std::size_t>(layout.control)] = control;
        // A text box sets no length limit of its own (an edit control's default is 30,000 characters).
        if (layout.kind == ControlKind::TextBox)
            SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    }
    // The shell makes its completion list after every control, so each label still directly
    // precedes its box in the window order that assistive technology reads.
    attachPathCompletion(control(Control::textProfilerXML), PathEntries::FilesAndFolders);
    attachPathCompletion(control(Control::textExportFolder), PathEntries::FoldersOnly);
    // Only the boxes take files and folders dropped from Explorer: elsewhere the system refuses the
    // drop.
    DragAcceptFiles(control(Control::textProfilerXML), TRUE);
    DragAcceptFiles(control(Control::textExportFolder), TRUE);
    layOut(dpiOfWindow(window_.get()));
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::show(int showCommand)
{
    ShowWindow(window_.get(), showCommand);
    UpdateWindow(window_.get());
    SetFocus(control(Control::textProfilerXML));
}

HWND frmMain::control(Control which) const
{
    return controls_[static_cast<std::size_t>(which)];
}

void frmMain::layOut(UINT dpi)
{
    dpi_ = dpi;
    NONCLIENTMETRICSW metrics{};
    // Without a font of its own every control draws in the bold system font, and the labels wrap.
    auto* font = nonClientMetricsAt(dpi, metrics) ? CreateFontIndirectW(&metrics.lfMessageFont) : nullptr;
    for (const auto& layout : frontend::kControls) {
        auto* control = this->control(layout.control);
        SetWindowPos(control, nullptr, scaled(layout.left, dpi), scaled(layout.top, dpi),
                     scaled(layout.width, dpi), scaled(layout.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        if (font != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font != nullptr)
        font_.reset(font);
    // The frame as the window has it now: the system scales the title bar and borders itself (or, as
    // Wine does, keeps them), so the client area comes out exact either way.
    RECT outer{};
    RECT client{};
    GetWindowRect(window_.get(), &outer);
    GetClientRect(window_.get(), &client);
    const auto frameWidth = (outer.right - outer.left) - client.right;
    const auto frameHeight = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_.get(), nullptr, 0, 0, scaled(frontend::kClientWidth, dpi) + frameWidth,
                 scaled(frontend::kClientHeight, dpi) + frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

SIZE frmMain::extentOf(Control which, const std::wstring& text) const
{
    auto* control = this->control(which);
    auto* context = GetDC(control);
    auto* previousFont =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    if (!GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent))
        extent = {LONG_MAX, LONG_MAX};
    SelectObject(context, previousFont);
    ReleaseDC(control, context);
    return extent;
}

bool frmMain::fits(Control which, const std::wstring& text) const
{
    const auto kind = frontend::layoutOf(which).kind;
    const auto room = roomForText(control(which), kind, dpi_);
    // A text box's line is as high as its tallest letters; an empty label still needs one line.
    const auto extent = extentOf(
        which, text.empty() || kind == ControlKind::TextBox ? std::wstring(L"\u00c4gjy") + text : text);
    if (kind == ControlKind::TextBox)
        return extent.cy <= room.cy;
    return extent.cx <= room.cx && extent.cy <= room.cy;
}

std::vector<std::string> frmMain::controlsWhoseTextDoesNotFit() const
{
    std::vector<std::string> names;
    for (const auto& layout : frontend::kControls) {
        const auto text =
            layout.kind == ControlKind::TextBox ? std::wstring() : textOf(control(layout.control));
        if (!fits(layout.control, text))
            names.emplace_back(layout.name);
    }
    return names;
}

std::string frmMain::GetText(TextBox box)
{
    return windows::fromWide(textOf(
        control(box == TextBox::textExportFolder ? Control::textExportFolder : Control::textProfilerXML)));
}

void frmMain::SetText(TextBox box, const std::string& text)
{
    SetWindowTextW(
        control(box == TextBox::textExportFolder ? Control::textExportFolder : Control::textProfilerXML),
        windows::toWide(text).c_str());
}

void frmMain::SetCaption(const std::string& text)
{
    // A redraw of the label costs more than converting a title (under Wine a round trip to the X
    // server), so the label takes each text at once but is redrawn at most once a frame, and the last
    // text of a burst is drawn when its frame is over.
    auto* label = control(Control::labelProgress);
    const auto sinceLastDrawn = GetTickCount64() - progressDrawnAt_;
    if (sinceLastDrawn >= kFrameMilliseconds) {
        SetWindowTextW(label, windows::toWide(text).c_str());
        drawProgressNow();
        return;
    }
    if (!progressRedrawWaiting_) {
        SendMessageW(label, WM_SETREDRAW, FALSE, 0);
        SetTimer(window_.get(), kProgressRedrawTimer, static_cast<UINT>(kFrameMilliseconds - sinceLastDrawn),
                 nullptr);
        progressRedrawWaiting_ = true;
    }
    SetWindowTextW(label, windows::toWide(text).c_str());
}

void frmMain::drawProgressNow()
{
    auto* label = control(Control::labelProgress);
    if (progressRedrawWaiting_) {
        KillTimer(window_.get(), kProgressRedrawTimer);
        SendMessageW(label, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(label, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
        progressRedrawWaiting_ = false;
    }
    progressDrawnAt_ = GetTickCount64();
}

MessageAnswer frmMain::showMessageBox(const Message& message)
{
    return SystemMessageBox::show(window_.get(), message);
}

void frmMain::takeDrop(HWND box, HDROP drop)
{
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    }
    DragFinish(drop);
    // One file on the collection box or one folder on the export box; every other drop changes
    // nothing.
    if (path.empty())
        return;
    const auto attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder == (box == control(Control::textExportFolder))) {
        SetWindowTextW(box, path.c_str());
        SetFocus(box);
    }
}

void frmMain::dispatch(MSG& message)
{
    // Explorer posts a drop to the box it lands on, an edit control that would ignore it.
    if (message.message == WM_DROPFILES) {
        auto* drop = reinterpret_cast<HDROP>(message.wParam);
        if (message.hwnd == control(Control::textProfilerXML) ||
            message.hwnd == control(Control::textExportFolder))
            takeDrop(message.hwnd, drop);
        else
            DragFinish(drop);
        return;
    }
    // Escape in a box belongs to the box, where the shell's completion list closes on it; the dialog
    // handling would take it for a cancel button that the window does not have.
    const bool escape =
        (message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR) &&
        message.wParam == VK_ESCAPE;
    const bool inABox = message.hwnd == control(Control::textProfilerXML) ||
                        message.hwnd == control(Control::textExportFolder);
    // Tab and Shift+Tab move between the boxes and the button as in a dialog.
    if (window_ && !(escape && inABox) && IsDialogMessageW(window_.get(), &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void frmMain::pumpEvents()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For the event loop that waits below the run.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

int frmMain::runEventLoop()
{
    MSG message;
    while (window_) {
        const auto got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got < 0)
            return 1;
        dispatch(message);
    }
    return 0;
}

void frmMain::closeWindow()
{
    unload();
    destroyOnceNoRunIsLeft();
}

void frmMain::destroyOnceNoRunIsLeft()
{
    if (!isUnloaded())
        return;
    if (runInProgress())
        ShowWindow(window_.get(), SW_HIDE);
    else
        DestroyWindow(window_.get());
}

LRESULT CALLBACK frmMain::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<frmMain*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<frmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT frmMain::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == idOf(Control::cbStart) && HIWORD(wParam) == BN_CLICKED) {
            cbStart_Click();
            destroyOnceNoRunIsLeft();
        }
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it, at first textProfilerXML.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (auto* focus = GetFocus(); focus != nullptr && IsChild(window_.get(), focus))
                focusBeforeDeactivation_ = focus;
        } else {
            SetFocus(focusBeforeDeactivation_ != nullptr ? focusBeforeDeactivation_
                                                         : control(Control::textProfilerXML));
        }
        return 0;
    case WM_DPICHANGED: {
        // The system suggests where the window goes; its size is the client area's at the new DPI,
        // which layOut has just set.
        layOut(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_.get(), nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kProgressRedrawTimer)
            drawProgressNow();
        return 0;
    case WM_CLOSE:
        closeWindow();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The process may end as soon as this returns: the paths are stored now, an open question
        // counts as No and every run in progress ends at its next step.
        if (wParam != FALSE) {
            stopRequested();
            SystemMessageBox::dismissOpenBoxes();
            closeWindow();
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // The system is destroying the window: the owner lets go of it.
        SetWindowLongPtrW(window_.release(), GWLP_USERDATA, 0);
        return 0;
    default:
        return DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

} // namespace tarnwick::win32
