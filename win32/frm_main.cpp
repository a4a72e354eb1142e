#include "win32/frm_main.h"

#include "conversion/service_error.h"
#include "conversion/translation.h"
#include "conversion/user_path.h"
#include "conversion/windows_text.h"
#include "win32/dpi.h"
#include "win32/path_completion.h"
#include "win32/system_message_box.h"
#include "win32/taskbar_progress.h"

#include <algorithm>
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

namespace tarnwick::win32 {

namespace {

using frontend::Control;
using frontend::ControlKind;

constexpr const wchar_t* kWindowClass = L"TarnwickMainWindow";
// Resizable: the width goes to the labels and the boxes; the height is the font's (WM_GETMINMAXINFO).
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
// Control ids start above IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Esc: cbStart
// is neither the default nor the cancel button.
constexpr int kFirstControlId = 100;
constexpr int kFirstChooserId = 120;

int idOf(Control control)
{
    return kFirstControlId + static_cast<int>(control);
}

int idOf(frontend::Chooser chooser)
{
    return kFirstChooserId + static_cast<int>(chooser);
}

// Releases a COM interface when it goes.
template <typename Interface>
struct Released
{
    Interface* pointer = nullptr;
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released()
    {
        if (pointer != nullptr)
            pointer->Release();
    }
    Interface* operator->() const { return pointer; }
    Interface** out() { return &pointer; }
};

bool isFolder(const std::wstring& path)
{
    const auto attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring documentsFolder()
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

int scaled(int pixelsAt96Dpi, UINT dpi)
{
    return MulDiv(pixelsAt96Dpi, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

// The text of a failed call, `pattern` with %1 for the system's reason of it and %2 for `name`.
[[noreturn]] void failWithSystemReason(std::string_view pattern, std::string_view name = {})
{
    const auto reason = windows::systemReason(GetLastError());
    throw ServiceError(i18n::format(i18n::tr(pattern), {reason, name}));
}

// Translators: %2 is the name of a control in the code ("labelProfilerXML"), %1 the system's reason.
constexpr std::string_view kCouldNotCreateControl = i18n::translatable("Could not create the control %2: %1");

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
        failWithSystemReason(i18n::translatable("Could not register the window class: %1"));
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

// The texts that a run gives labelProgress, in the language in use.
std::vector<std::wstring> progressTexts()
{
    std::vector<std::wstring> texts;
    for (const auto& sample : frontend::kProgressSamples)
        texts.push_back(windows::toWide(sample));
    return texts;
}

// What a push button's edge and focus rectangle take from each side of its text, at 96 DPI.
constexpr int kButtonMarginX = 4;
constexpr int kButtonMarginY = 2;

// The room that a control's own drawing leaves for its text, in pixels at `dpi`.
SIZE roomForText(HWND control, ControlKind kind, UINT dpi)
{
    RECT client{};
    GetClientRect(control, &client);
    SIZE room{client.right - client.left, client.bottom - client.top};
    if (kind == ControlKind::Button) {
        // The button's edge, and beside the text its focus rectangle.
        room.cx -= 2 * scaled(kButtonMarginX, dpi);
        room.cy -= 2 * scaled(kButtonMarginY, dpi);
    } else if (kind == ControlKind::TextBox) {
        // The caret's margin on either side; the text box's line is what must fit.
        room.cx -= 2 * scaled(1, dpi);
    }
    return room;
}

} // namespace

bool systemMessageFont(UINT dpi, LOGFONTW& font)
{
    NONCLIENTMETRICSW metrics{};
    if (!nonClientMetricsAt(dpi, metrics))
        return false;
    font = metrics.lfMessageFont;
    return true;
}

frmMain::frmMain(std::unique_ptr<frontend::PathStore> store, FileSystem& fileSystem, FontSource fontSource)
    : FormBehaviour(std::move(store), fileSystem), fontSource_(std::move(fontSource))
{
    const auto instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX commonControls{sizeof(commonControls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&commonControls);
    registerWindowClass(instance, windowProcedure);

    // The window procedure takes the handle into window_ as the window is made.
    CreateWindowExW(0, kWindowClass, L"Tarnwick", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    frontend::kClientWidth, frontend::kClientHeight, nullptr, nullptr, instance, this);
    if (!window_)
        failWithSystemReason(i18n::translatable("Could not create the window: %1"));

    for (const auto& layout : frontend::kControls) {
        const auto kind = nativeKindOf(layout.kind);
        const auto text =
            windows::toWide(layout.control == Control::labelCopyright ? frontend::creditText()
                                                                      : std::string(i18n::tr(layout.text)));
        auto* control = CreateWindowExW(kind.extendedStyle, kind.className, text.c_str(),
                                        WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_.get(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(layout.control))),
                                        instance, nullptr);
        if (control == nullptr)
            failWithSystemReason(kCouldNotCreateControl, layout.name);
        controls_[static_cast<std::size_t>(layout.control)] = control;
        // A text box sets no length limit of its own (an edit control's default is 30,000 characters).
        if (layout.kind == ControlKind::TextBox)
            SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    }
    // The choosers come after every control of the design, so they follow cbStart in the tab order.
    for (const auto& layout : frontend::kChoosers) {
        auto* button = CreateWindowExW(
            0, L"BUTTON", windows::toWide(std::string(layout.text)).c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, window_.get(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(layout.chooser))), instance, nullptr);
        if (button == nullptr)
            failWithSystemReason(kCouldNotCreateControl, layout.name);
        choosers_[static_cast<std::size_t>(layout.chooser)] = button;
    }
    // "..." says nothing to a screen reader: each chooser gets its name through the accessibility
    // layer's annotation (the button's own text stays what it shows). Without it the name is "...".
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&accessibleNames_)))) {
        for (const auto& layout : frontend::kChoosers) {
            accessibleNames_->SetHwndPropStr(control(layout.chooser), static_cast<DWORD>(OBJID_CLIENT),
                                             CHILDID_SELF, PROPID_ACC_NAME,
                                             windows::toWide(i18n::tr(layout.accessibleName)).c_str());
        }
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
    setTaskProgress(std::make_unique<TaskbarProgress>(window_.get()));
    Form_Load();
}

frmMain::~frmMain()
{
    // The taskbar's list lives in the window's COM apartment, which ends before the behaviour does.
    setTaskProgress(nullptr);
    if (accessibleNames_ != nullptr) {
        if (window_) {
            const MSAAPROPID name = PROPID_ACC_NAME;
            for (auto* chooser : choosers_)
                accessibleNames_->ClearHwndProps(chooser, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                 &name, 1);
        }
        accessibleNames_->Release();
    }
}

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

HWND frmMain::control(frontend::Chooser which) const
{
    return choosers_[static_cast<std::size_t>(which)];
}

void frmMain::layOut(UINT dpi)
{
    dpi_ = dpi;
    LOGFONTW wanted{};
    // Without a font of its own every control draws in the bold system font, and the labels wrap.
    auto* font = fontSource_ && fontSource_(dpi, wanted) ? CreateFontIndirectW(&wanted) : nullptr;
    if (font != nullptr) {
        for (auto* control : controls_)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (auto* chooser : choosers_)
            SendMessageW(chooser, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        font_.reset(font);
    }
    // The frame as the window has it now: the system scales the title bar and borders itself (or, as
    // Wine does, keeps them), so the client area comes out exact either way.
    RECT outer{};
    RECT client{};
    GetWindowRect(window_.get(), &outer);
    GetClientRect(window_.get(), &client);
    frame_ = {(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
    // Laid out at the least width first, so that what the font needs decides the least size.
    geometry_ = frontend::layOutForm(measuredNeeds(), static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI);
    const auto width = IsZoomed(window_.get()) ? client.right : geometry_.minimum.width;
    place(width);
    SetWindowPos(window_.get(), nullptr, 0, 0, width + frame_.cx, geometry_.minimum.height + frame_.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    InvalidateRect(window_.get(), nullptr, TRUE);
}

void frmMain::place(int clientWidth)
{
    const auto geometry = frontend::layOutForm(
        measuredNeeds(), static_cast<double>(dpi_) / USER_DEFAULT_SCREEN_DPI, clientWidth);
    const auto move = [](HWND control, const frontend::Rect& rect) {
        SetWindowPos(control, nullptr, rect.left, rect.top, rect.width, rect.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (const auto& layout : frontend::kControls)
        move(control(layout.control), geometry.of(layout.control));
    for (const auto& layout : frontend::kChoosers)
        move(control(layout.chooser), geometry.of(layout.chooser));
}

frontend::FormNeeds frmMain::measuredNeeds() const
{
    frontend::FormNeeds needs;
    // A line as high as the tallest letters.
    const std::wstring tallest = L"\u00c4gjy";
    const auto buttonNeed = [&](HWND button) {
        const auto extent = extentIn(button, textOf(button));
        return frontend::Size{static_cast<int>(extent.cx) + 2 * scaled(kButtonMarginX, dpi_),
                              static_cast<int>(extentIn(button, tallest).cy) +
                                  2 * scaled(kButtonMarginY, dpi_)};
    };
    for (const auto& layout : frontend::kControls) {
        auto* control = this->control(layout.control);
        auto& need = needs.controls[static_cast<std::size_t>(layout.control)];
        switch (layout.kind) {
        case ControlKind::Label: {
            auto extent = extentIn(control, textOf(control));
            if (layout.control == Control::labelProgress) {
                for (const auto& sample : progressTexts())
                    extent.cx = std::max(extent.cx, extentIn(control, sample).cx);
            }
            need = {static_cast<int>(extent.cx), static_cast<int>(extentIn(control, tallest).cy)};
            break;
        }
        case ControlKind::TextBox: {
            // The box's edge, as the control draws it.
            RECT outer{};
            RECT inner{};
            GetWindowRect(control, &outer);
            GetClientRect(control, &inner);
            const auto edge = (outer.bottom - outer.top) - inner.bottom;
            need = {0, static_cast<int>(extentIn(control, tallest).cy + edge)};
            break;
        }
        case ControlKind::Button:
            need = buttonNeed(control);
            break;
        }
    }
    for (const auto& layout : frontend::kChoosers)
        needs.choosers[static_cast<std::size_t>(layout.chooser)] = buttonNeed(control(layout.chooser));
    return needs;
}

SIZE frmMain::extentIn(HWND control, const std::wstring& text) const
{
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

SIZE frmMain::extentOf(Control which, const std::wstring& text) const
{
    return extentIn(control(which), text);
}

bool frmMain::fitsIn(HWND control, ControlKind kind, const std::wstring& text) const
{
    const auto room = roomForText(control, kind, dpi_);
    // A text box's line is as high as its tallest letters; an empty label still needs one line.
    const auto extent = extentIn(
        control, text.empty() || kind == ControlKind::TextBox ? std::wstring(L"\u00c4gjy") + text : text);
    if (kind == ControlKind::TextBox)
        return extent.cy <= room.cy;
    return extent.cx <= room.cx && extent.cy <= room.cy;
}

bool frmMain::fits(Control which, const std::wstring& text) const
{
    return fitsIn(control(which), frontend::layoutOf(which).kind, text);
}

std::vector<std::string> frmMain::controlsWhoseTextDoesNotFit() const
{
    std::vector<std::string> names;
    for (const auto& layout : frontend::kControls) {
        std::vector<std::wstring> texts{
            layout.kind == ControlKind::TextBox ? std::wstring() : textOf(control(layout.control))};
        if (layout.control == Control::labelProgress) {
            const auto samples = progressTexts();
            texts.insert(texts.end(), samples.begin(), samples.end());
        }
        if (!std::all_of(texts.begin(), texts.end(),
                         [&](const auto& text) { return fits(layout.control, text); }))
            names.emplace_back(layout.name);
    }
    for (const auto& layout : frontend::kChoosers) {
        if (!fitsIn(control(layout.chooser), ControlKind::Button, textOf(control(layout.chooser))))
            names.emplace_back(layout.name);
    }
    return names;
}

std::wstring frmMain::startFolderFor(const std::wstring& boxText)
{
    std::wstring path;
    try {
        // As a run takes the text: quotes of "Copy as path", %VARIABLES%, a relative path in the
        // working folder.
        path = windows::toWide(resolveTypedPath(
                                   windows::fromWide(boxText), currentPathSurroundings(),
                                   [](const std::string& name) {
                                       return GetFileAttributesW(windows::toWide(name).c_str()) !=
                                              INVALID_FILE_ATTRIBUTES;
                                   },
                                   true)
                                   .path);
    } catch (const std::exception&) {
        // A "~" without a home folder, or a text that is no path: nothing usable.
    }
    if (!path.empty() && !PathIsRelativeW(path.c_str())) {
        if (isFolder(path))
            return path;
        const auto separator = path.find_last_of(L"\\/");
        if (separator != std::wstring::npos) {
            auto parent = path.substr(0, separator);
            if (parent.size() == 2 && parent[1] == L':')
                parent += L'\\'; // "C:" alone is the drive's current folder
            if (isFolder(parent))
                return parent;
        }
    }
    return documentsFolder();
}

void frmMain::choose(frontend::Chooser which)
{
    const auto& layout = frontend::layoutOf(which);
    const bool pickFolder = which == frontend::Chooser::chooseExportFolder;
    auto* box = control(layout.box);
    const auto text = textOf(box);
    Released<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.out()))))
        return;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    options |= pickFolder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    dialog->SetTitle(windows::toWide(i18n::tr(layout.accessibleName)).c_str());
    if (!pickFolder) {
        const auto xmlFiles = windows::toWide(i18n::tr("XML files (*.xml)"));
        const auto allFiles = windows::toWide(i18n::tr("All files (*.*)"));
        const COMDLG_FILTERSPEC types[] = {{xmlFiles.c_str(), L"*.xml"}, {allFiles.c_str(), L"*.*"}};
        dialog->SetFileTypes(static_cast<UINT>(std::size(types)), types);
        dialog->SetFileTypeIndex(1);
        dialog->SetDefaultExtension(L"xml");
    }
    const auto folder = startFolderFor(text);
    Released<IShellItem> start;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(start.out()))))
        dialog->SetFolder(start.pointer);
    // The file that the box names is the one chosen when the dialog opens.
    if (!pickFolder && !text.empty() && !isFolder(text)) {
        const auto separator = text.find_last_of(L"\\/");
        dialog->SetFileName((separator == std::wstring::npos ? text : text.substr(separator + 1)).c_str());
    }
    if (dialog->Show(window_.get()) != S_OK)
        return; // Cancel, or no dialog: the box keeps its text
    Released<IShellItem> picked;
    PWSTR path = nullptr;
    if (SUCCEEDED(dialog->GetResult(picked.out())) &&
        SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        SetWindowTextW(box, path);
        SetFocus(box);
    }
    CoTaskMemFree(path);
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
        for (const auto& layout : frontend::kChoosers) {
            if (LOWORD(wParam) == idOf(layout.chooser) && HIWORD(wParam) == BN_CLICKED)
                choose(layout.chooser);
        }
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && geometry_.minimum.width > 0)
            place(LOWORD(lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        if (geometry_.minimum.width == 0) // still being made
            return DefWindowProcW(window_.get(), message, wParam, lParam);
        // As narrow as the font allows, as wide as the user likes, as high as the font needs.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const auto height = geometry_.minimum.height + frame_.cy;
        limits->ptMinTrackSize = {geometry_.minimum.width + frame_.cx, height};
        limits->ptMaxTrackSize.y = height;
        limits->ptMaxSize.y = height;
        return 0;
    }
    case WM_SETTINGCHANGE:
        // A new message font (a larger text size chosen in the settings): every text must still fit.
        if (wParam == SPI_SETNONCLIENTMETRICS)
            layOut(dpi_);
        return DefWindowProcW(window_.get(), message, wParam, lParam);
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
        // The system suggests where the window goes; its size is the least at the new DPI, which
        // layOut has just set.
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
