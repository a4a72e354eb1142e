#pragma once

#include "conversion/local_file_system.h"
#include "frontend/form_behaviour.h"
#include "frontend/form_layout.h"
#include "win32/owned_handles.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

struct IAccPropServices;

namespace tarnwick::win32 {

// The font that the window draws in at a DPI: the system's message font, or in a test another one.
// False when there is none (the controls then keep the system font).
using FontSource = std::function<bool(UINT dpi, LOGFONTW& font)>;

// The system's message font at `dpi`.
bool systemMessageFont(UINT dpi, LOGFONTW& font);

// The program's only window in Win32: the two path boxes with their "..." choosers, "Go!" and the
// progress label, in the system's message font at the window's DPI, laid out from that font's
// measures (frontend/form_layout). It can be made wider. What it does is FormBehaviour's; this class
// draws it and pumps the thread's messages.
//
// A close (or the end of the session) while a run waits at an event point hides the window and
// stores the paths at once; the window itself is destroyed when the last run has ended.
class frmMain : public frontend::FormBehaviour
{
public:
    // Creates the window hidden and fills the path boxes from `store` (Form_Load).
    explicit frmMain(std::unique_ptr<frontend::PathStore> store, FileSystem& fileSystem = localFileSystem(),
                     FontSource fontSource = systemMessageFont);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;

    // Shows the window with the focus in textProfilerXML.
    void show(int showCommand = SW_SHOWNORMAL);

    // Handles messages until the window is gone; returns the exit code that WM_QUIT carries.
    int runEventLoop();

    // Null once the window has been destroyed.
    HWND handle() const { return window_.get(); }
    HWND control(frontend::Control which) const;
    HWND control(frontend::Chooser which) const;
    UINT dpi() const { return dpi_; }
    // The client area's least size, for the font and the DPI that the window has now.
    SIZE minimumClientSize() const { return {geometry_.minimum.width, geometry_.minimum.height}; }

    // The folder that a chooser's dialog opens in for a box that holds `boxText`: the folder the text
    // names, else the folder of the file it names, else the user's Documents folder.
    static std::wstring startFolderFor(const std::wstring& boxText);

    // Opens the system's dialog (IFileOpenDialog) for the box of `chooser`; a pick replaces the box's
    // text with the path, Cancel changes nothing.
    void choose(frontend::Chooser chooser);

    // Whether `text` fits into the control in the control's font, as GetTextExtentPoint32W measures it.
    bool fits(frontend::Control which, const std::wstring& text) const;
    // The size of `text` in the control's font, in pixels.
    SIZE extentOf(frontend::Control which, const std::wstring& text) const;
    // The names of the controls (the choosers too) whose current text does not fit (a text box: whose
    // line does not); labelProgress also with every text a run gives it.
    std::vector<std::string> controlsWhoseTextDoesNotFit() const;

protected:
    MessageAnswer showMessageBox(const Message& message) override;
    void pumpEvents() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void dispatch(MSG& message);
    // Takes the font at `dpi`, lays the window out from its measures and gives the window its least
    // size (or keeps a larger width).
    void layOut(UINT dpi);
    // Places the controls for a client area `clientWidth` pixels wide.
    void place(int clientWidth);
    frontend::FormNeeds measuredNeeds() const;
    SIZE extentIn(HWND control, const std::wstring& text) const;
    bool fitsIn(HWND control, frontend::ControlKind kind, const std::wstring& text) const;
    void closeWindow();
    void destroyOnceNoRunIsLeft();
    void drawProgressNow();
    // A file or folder dropped from Explorer on `box`, which takes what fits it.
    void takeDrop(HWND box, HDROP drop);

    // One frame of a 60 Hz display: the progress label is redrawn at most this often.
    static constexpr ULONGLONG kFrameMilliseconds = 16;
    static constexpr UINT_PTR kProgressRedrawTimer = 1;

    UINT dpi_ = 96;
    HWND focusBeforeDeactivation_ = nullptr;
    ULONGLONG progressDrawnAt_ = 0; // GetTickCount64 when the progress label was last allowed to draw
    bool progressRedrawWaiting_ = false;
    std::array<HWND, frontend::kControls.size()> controls_{}; // destroyed with the window
    std::array<HWND, frontend::kChoosers.size()> choosers_{};
    FontSource fontSource_;
    frontend::FormGeometry geometry_;
    SIZE frame_{}; // what the window's frame adds to the client area
    // The choosers' accessible names, given to the system's accessibility layer; cleared before the
    // window goes.
    IAccPropServices* accessibleNames_ = nullptr;
    // Declared in this order so that the window goes first, then its font, then the apartment that
    // the completion objects of its boxes live in.
    ComApartment com_;
    OwnedFont font_;
    OwnedWindow window_;
};

} // namespace tarnwick::win32
